/*
 * Allocates, copies and frees the player records a team owns, and looks up its group flag. Slots
 * hold guest addresses, with 0 for a failed allocation, so each use of a slot tests for 0 first.
 * Cloning overwrites the destination's slots without reading them, so records still held there
 * would leak unless FreeRecordList10 ran before.
 */
#include "generated/default/app/roster_team.h"

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/crt/crt_string.h"

namespace title {

namespace {

// Indexed by team id, not by table row: id 5 gives 1, id 7 gives 0.
constexpr uint32_t kRosterTeamGroupTable[kRosterTeamCount] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0,
                                                              1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 1};

// Copies a wide text into a field of `capacity` characters, cut to fit and
// always terminated.
void CopyWideField(uint32_t dest, uint32_t src, uint32_t capacity) {
    uint32_t n = 0;
    // The last place is kept for the terminator: with capacity 4, at most three characters are
    // copied and the 0 lands at index 3 or earlier.
    for (; n + 1 < capacity; ++n) {
        const uint16_t c = Load16(src + 2 * n);
        if (c == 0) break;
        Store16(dest + 2 * n, c);
    }
    Store16(dest + 2 * n, 0);
}

}  // namespace

uint32_t AllocateRosterPlayer(Guest& g) {
    const uint32_t record = AllocTracked(g, sizeof(RosterPlayer));
    // The record stays as allocated until a file line fills it; make that zeros.
    if (record != 0) crt::Memset(record, 0, sizeof(RosterPlayer));
    return record;
}

GuestPtr<RosterTeam> AllocateRosterTeamPlayers(Guest& g, GuestPtr<RosterTeam> team) {
    for (auto& player : team->players) player = AllocateRosterPlayer(g);
    return team;
}

void CloneRosterTeam(Guest& g, GuestPtr<RosterTeam> destination, GuestPtr<RosterTeam> source) {
    destination->id = int32_t(source->id);
    CopyWideField(destination.At(&RosterTeam::short_name).address(),
                  source.At(&RosterTeam::short_name).address(), 4);
    CopyWideField(destination.At(&RosterTeam::name).address(), source.At(&RosterTeam::name).address(), 26);
    destination->group_flag = uint32_t(source->group_flag);
    destination->values[0] = int32_t(source->values[0]);
    destination->values[1] = int32_t(source->values[1]);
    for (uint32_t slot = 0; slot < kTeamPlayerCount; ++slot) {
        const uint32_t copy = AllocateRosterPlayer(g);
        destination->players[slot] = copy;
        const uint32_t original = source->players[slot];
        // Names and ratings lie inside the record, so a byte copy shares nothing with the source.
        // An empty source slot still leaves a zero-filled record here.
        if (copy != 0 && original != 0) crt::Memcpy(copy, original, sizeof(RosterPlayer));
    }
}

void FreeRecordList10(Guest& g, GuestPtr<RosterTeam> team) {
    for (auto& player : team->players) {
        // A player record's destructor does nothing; freeing it is all.
        if (player != 0u) FreeTracked(g, player);
        // A cleared slot makes a second call skip it instead of freeing the record twice.
        player = 0;
    }
}

void SetRosterTeamGroupFlag(Guest&, uint32_t teams, uint32_t id, uint32_t index) {
    // The id comes in unsigned, so a negative one such as -1 becomes 0xFFFFFFFF and is refused
    // here too.
    if (id >= kRosterTeamCount || index >= kRosterTeamCount) return;
    GuestPtr<RosterTeam> team(Load32(teams + 4 * index));
    if (team) team->group_flag = kRosterTeamGroupTable[id];
}

}  // namespace title
