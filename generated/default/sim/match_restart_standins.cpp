// Least forms of the team and ball operations the match's events, momentum and
// lineups call, until the simulation's own bodies land.

#include "generated/default/core/assert.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/team_record.h"

namespace title {

int32_t GetTeamWord212(Guest&, GuestPtr<Team> team, int32_t i) { return team->lineup[uint32_t(i)]; }
TITLE_FUNCTION(0x8209adc0, GetTeamWord212);

uint32_t GetTeamPlayer(Guest&, GuestPtr<Team> team, int32_t i) { return team->players[uint32_t(i)]; }
TITLE_FUNCTION(0x8209abf8, GetTeamPlayer);

void ValidateTeamEntry(Guest& g, GuestPtr<Team> team, int32_t i, int32_t value) {
    Assert(g, value >= 0 && value < 10 ? 1 : 0);
    team->lineup[uint32_t(i)] = value;
    team->roster_changed = 1;
}
TITLE_FUNCTION(0x8209add0, ValidateTeamEntry);

void SetTeamFlag276(Guest&, GuestPtr<Team> team) { Store8(team.address() + 276, 1); }
TITLE_FUNCTION(0x8209b770, SetTeamFlag276);

// The ball's last player (slot +12), null when none.
uint32_t GetPlayerAt12(Guest&, GuestPtr<Ball> ball) {
    const int32_t slot_index = ball->last_slot;
    if (slot_index < 0 || slot_index >= kPlayerSlotCount) return 0;
    const GuestPtr<PlayerSlot> slot(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot_index)));
    return slot ? uint32_t(slot->player) : 0;
}
TITLE_FUNCTION(0x8209c330, GetPlayerAt12);

void ReleaseBall(Guest&, GuestPtr<Ball>) {}
TITLE_FUNCTION(0x8209c3d0, ReleaseBall);

void ResetTeamPlayers(Guest&, GuestPtr<Team>) {}
TITLE_FUNCTION(0x8209a878, ResetTeamPlayers);

void ReleaseBallOnCountdown(Guest&, GuestPtr<Ball>, int32_t) {}
TITLE_FUNCTION(0x8209c6b0, ReleaseBallOnCountdown);

void ScoreBasketWithCues(Guest&, GuestPtr<Ball>) {}
TITLE_FUNCTION(0x8209e278, ScoreBasketWithCues);

}  // namespace title
