#pragma once
// Brings a shown team record's player order in line with the five players
// the running match has on court: the on-court players first, in court
// position order, then the bench in roster-slot order. Shared by the team
// roster and the substitution scenes.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

enum class LineupSync : uint32_t {
    kSynced,         // players moved, synced byte and starter words written
    kUnchanged,      // the match already plays slots 0 to 4 in order
    kBadOnCourt,     // the on-court words are not five distinct slots 0 to 9 (reported)
    kNothingToCopy,  // no match, no team entry, or the copy could not be made
};

// `side_flag` 0 syncs match team 1 into the side-1 records, any other value
// match team 0 into the side-0 records. The shown record's player pointers stay;
// only their contents move.
LineupSync SyncLineup(Guest& g, uint32_t team_record, uint32_t side_flag);

}  // namespace title
