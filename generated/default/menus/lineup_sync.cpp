/*
 * Rearranges the players of a shown team record to follow the line-up of the running match. It
 * reads the five on-court slots, derives the bench from the slots left over, and copies player
 * contents out of a temporary clone of the team's table entry. Afterwards it marks the side as
 * synced and stores its starter words. Each early return comes before the first write to the shown
 * record, so any result but kSynced leaves it unchanged.
 */
#include "generated/default/menus/lineup_sync.h"

#include <array>
#include <cstring>

#include "generated/default/app/app_data.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/menus/menus_texts.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sim/team.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {

constexpr uint32_t kOnCourt = 5;

// Overwrites the contents of one player in place. If either address is 0 the pair is skipped and
// the target keeps its old contents.
void CopyPlayer(uint32_t to, uint32_t from) {
    if (to != 0 && from != 0) std::memcpy(GuestToHost(to), GuestToHost(from), sizeof(RosterPlayer));
}

}  // namespace

LineupSync SyncLineup(Guest& g, uint32_t team_record, uint32_t side_flag) {
    const int32_t match_side = side_flag == 0 ? 1 : 0;
    const uint32_t match = Load32(kTitleApp + app_data::kTitleAppMatch);
    if (match == 0 || team_record == 0) return LineupSync::kNothingToCopy;
    const uint32_t team = GetMatchTeam(g, GuestPtr<Match>(match), match_side);
    if (team == 0) return LineupSync::kNothingToCopy;

    std::array<int32_t, kOnCourt> on_court{};
    bool changed = false;
    for (uint32_t k = 0; k < kOnCourt; ++k) {
        on_court[k] = GetTeamWord212(g, GuestPtr<Team>(team), int32_t(k));
        // Slots 0, 1, 2, 3, 4 in that order count as unchanged; the same five in another order do
        // not.
        changed |= on_court[k] != int32_t(k);
    }
    if (!changed) return LineupSync::kUnchanged;

    // Repeated or out-of-range words would leave more than five on the bench
    // and index past the ten players: such a lineup is reported, not synced.
    bool taken[kTeamPlayerCount] = {};
    for (int32_t word : on_court) {
        // The range tests must stay ahead of taken[word], which they keep inside the array.
        if (word < 0 || word >= int32_t(kTeamPlayerCount) || taken[word]) {
            AssertMsg(g, 0, MenuTextAddress(MenuText::kLineupBadOnCourt), on_court[0], on_court[1],
                      on_court[2], on_court[3], on_court[4]);
            return LineupSync::kBadOnCourt;
        }
        taken[word] = true;
    }
    std::array<int32_t, kOnCourt> bench{};
    uint32_t benched = 0;
    // With 0, 1, 2, 3, 7 on court the bench becomes 4, 5, 6, 8, 9.
    for (int32_t slot = 0; slot < int32_t(kTeamPlayerCount); ++slot) {
        if (taken[slot]) continue;
        AssertMsg(g, benched < kOnCourt, MenuTextAddress(MenuText::kLineupBenchFull));
        bench[benched++] = slot;
    }

    GuestPtr<RosterTeam> shown(team_record);
    const int32_t id = shown->id;
    const uint32_t entry =
        id >= 0 && id < int32_t(kRosterTeamCount) ? Load32(kGroupRecordTable + 4 * uint32_t(id)) : 0;
    if (entry == 0) return LineupSync::kNothingToCopy;
    const uint32_t copy = AllocTracked(g, sizeof(RosterTeam));
    if (copy == 0) return LineupSync::kNothingToCopy;
    GuestPtr<RosterTeam> source(copy);
    // Reading from a clone keeps the source fixed while the shown players are overwritten, even
    // where both records lead to the same players.
    CloneRosterTeam(g, source, GuestPtr<RosterTeam>(entry));
    for (uint32_t k = 0; k < kOnCourt; ++k) {
        CopyPlayer(shown->players[k], source->players[uint32_t(on_court[k])]);
        CopyPlayer(shown->players[kOnCourt + k], source->players[uint32_t(bench[k])]);
    }
    // The clone's inner list is released first, because it is reached through the block freed
    // next.
    FreeRecordList10(g, source);
    FreeTracked(g, copy);

    const uint32_t side = side_flag != 0 ? 0 : 1;
    if (GuestPtr<UiManager> manager = GetUiManager(g)) SideSyncedByte(*manager, side) = 1;
    for (uint32_t k = 0; k < kOnCourt; ++k) {
        // Read after the copy, so the ids are those of the new starters; an id of 127 gives
        // starter word 7.
        const uint32_t player = shown->players[k];
        if (player == 0) continue;
        // The remainder of a division truncated toward zero: a negative id gives a negative slot.
        Store32(TitleAppStarterWord(side, k), uint32_t(int32_t(GuestPtr<RosterPlayer>(player)->id) % 10));
    }
    return LineupSync::kSynced;
}

}  // namespace title
