#pragma once
// A team of the roster database, as far as the front end frees its copies.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct RosterTeam {
    be<int32_t> index;           // +0: its slot in the team table
    be<uint16_t> short_name[4];  // +4: wide, at most 3 characters and a terminator
    be<uint16_t> name[26];       // +12: wide
    be<uint32_t> words[3];       // +64
    be<uint32_t> players[10];    // +76: the team's own player records (184 bytes each), or 0
};
static_assert(sizeof(RosterTeam) == 116);
static_assert(offsetof(RosterTeam, name) == 12 && offsetof(RosterTeam, words) == 64 &&
              offsetof(RosterTeam, players) == 76);

// Frees the team's ten player records in slot order and clears every slot; the
// caller frees the team.
void FreeRecordList10(Guest& g, GuestPtr<RosterTeam> team);

}  // namespace title
