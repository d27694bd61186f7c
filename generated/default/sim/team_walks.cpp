// The team's walks over its five players, in slot order, and the nearest-player search.

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"

namespace title {

namespace {

// Calls `visit` for each player the team has (a slot without a Player is skipped).
template <class Visit>
void ForEachTeamPlayer(GuestPtr<Team> team, Visit visit) {
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        if (const uint32_t player = team->players[i]) visit(GuestPtr<Player>(player));
    }
}

inline constexpr int32_t kTeamPlayAction = 7;
inline constexpr int32_t kSlotPlayerAction = 8;
inline constexpr int32_t kOtherPlayerAction = 9;
inline constexpr int32_t kLeadMemberAction = 12;
inline constexpr int32_t kOtherMemberAction = 13;
inline constexpr int32_t kLeadMember = 2;

}  // namespace

// UpdateTeamControllers calls this for both teams before it marks the new holder.
void ResetTeamPlayers(Guest& g, GuestPtr<Team> team) {
    ForEachTeamPlayer(team, [&](GuestPtr<Player> p) { ClearPlayerBallFlag(g, p); });
}
TITLE_FUNCTION(0x8209a878, ResetTeamPlayers);

void SetTeamPlayersAction7(Guest& g, GuestPtr<Team> team) {
    ForEachTeamPlayer(team, [&](GuestPtr<Player> p) { SetPlayerAction(g, p, kTeamPlayAction, 1); });
}
TITLE_FUNCTION(0x8209a8c0, SetTeamPlayersAction7);

void SetTeamSlotPlayerActions(Guest& g, GuestPtr<Team> team) {
    DebugPrintf(g, record_data::kSlotPlayerActionsFormat);
    // Looked up once before the walk, so the whole team is compared with the same player. If he is
    // not in this team, everyone here gets kOtherPlayerAction.
    const uint32_t slot_player = sim_calls::GetTeamSlotPlayer(g, team->match);
    ForEachTeamPlayer(team, [&](GuestPtr<Player> p) {
        SetPlayerAction(g, p, p.address() == slot_player ? kSlotPlayerAction : kOtherPlayerAction, 1);
    });
}
TITLE_FUNCTION(0x8209aaa0, SetTeamSlotPlayerActions);

void SetTeamActions12And13(Guest& g, GuestPtr<Team> team) {
    DebugPrintf(g, record_data::kActions12And13Format);
    // Marks phase 0 as handled even when the caller is not UpdateTeamStep, which stores the phase
    // itself afterwards.
    team->handled_phase = 0;
    ForEachTeamPlayer(team, [&](GuestPtr<Player> p) {
        // The lead is found by team_position, not by slot index, so a reordered players array
        // still gives the right one.
        if (int32_t(p->team_position) != kLeadMember) {
            SetPlayerAction(g, p, kOtherMemberAction, 1);
            return;
        }
        SetPlayerAction(g, p, kLeadMemberAction, 1);
        if (int32_t(team->pad_count) > 0) {
            // Runs only for a team with pads, and after the lead has his action; the last argument
            // is 1 when the first pad slot is negative.
            sim_calls::RunTeamPlayersFromPlayer(g, p.address(), int32_t(team->pad_slot[0]) < 0 ? 1 : 0);
        }
    });
}
TITLE_FUNCTION(0x8209ab00, SetTeamActions12And13);

// The first slot whose team_position matches wins, and 0 means none does, so callers must test the
// result.
uint32_t FindTeamPlayerByMemberIndex(Guest&, GuestPtr<Team> team, int32_t member) {
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> p(team->players[i]);
        if (p && int32_t(p->team_position) == member) return p.address();
    }
    return 0;
}
TITLE_FUNCTION(0x8209aba0, FindTeamPlayerByMemberIndex);

// Compares squared distances in x and y, which keeps the order without a square root; height is
// ignored. From point (0, 0), players at (3, 4) and (0, 5) both score 25.
uint32_t FindNearestTeamPlayer(Guest&, GuestPtr<Team> team, GuestPtr<be<float>> point) {
    // The start value is also a limit: a player at or beyond this squared distance is not found.
    float best = LoadF32(record_data::kFarDistanceSquared);
    uint32_t found = 0;
    const float px = point[0];
    const float py = point[1];
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> p(team->players[i]);
        if (!p) continue;
        const GuestPtr<be<float>> position(p->position);
        const float dx = float(position[0]) - px;
        const float dy = float(position[1]) - py;
        const float d = MulAdd(dx, dx, dy * dy);
        // The strict test leaves a tie with the earlier slot.
        if (best > d) {
            found = p.address();
            best = d;
        }
    }
    // With nobody in range the first slot is returned, which is 0 if that slot is empty.
    return found != 0 ? found : uint32_t(team->players[0]);
}
TITLE_FUNCTION(0x8209a928, FindNearestTeamPlayer);

uint32_t FindTeamPlayerNearestBall(Guest& g, GuestPtr<Team> team) {
    const GuestPtr<Ball> ball(SessionBall());
    // Without a ball there is nothing to be near: the first player, as with nobody near.
    if (!ball || ball->position_record == 0) return team->players[0];
    return FindNearestTeamPlayer(g, team, GuestPtr<be<float>>(ball->position_record));
}
TITLE_FUNCTION(0x8209a9b8, FindTeamPlayerNearestBall);

}  // namespace title
