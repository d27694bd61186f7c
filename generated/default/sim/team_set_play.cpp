/*
 * Drives a team through a timed setup and then its set play, by giving action codes to the
 * players. BeginTeamSetup arms the state kept in the team record: the started byte, the timer, the
 * toggle and a random variant. RunTeamSetPlayStep counts the timer down, asks IsTeamSetupDone
 * whether the setup is over, and afterwards starts plays and releases players into finishing
 * actions. Random choices draw from the match generator, so the order and number of draws matter.
 */
#include "generated/default/sim/team_set_play.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_step_data.h"

namespace title {
namespace {

namespace td = team_step_data;

constexpr int32_t kResetAction = 0;
constexpr int32_t kHolderAction = 6;
constexpr int32_t kLastHolderAction = 14;
constexpr int32_t kLeadAction = 15;
constexpr int32_t kSetupAction = 16;
constexpr int32_t kPlayAction = 17;
constexpr int32_t kNearFinish = 18;
constexpr int32_t kMidFinish = 19;
constexpr int32_t kFarFinish = 20;
constexpr int32_t kRepeatedPlay = 1;
constexpr uint32_t kCoinPercent = 50;
// The limits are cumulative over a draw of 0 to 99: 0 to 69 gives action 18, 70 to 84 gives 19 and
// 85 to 99 gives 20, so a draw of 72 is a mid finish.
constexpr uint32_t kNearPercent = 70;
constexpr uint32_t kMidPercent = 85;
constexpr int32_t kReleasePasses = 2;
constexpr int32_t kTriesPerPass = 20;

// Empty slots are skipped, but the index passed on is still the slot number, which
// RunTeamAdvanceStep compares with its lead slot.
template <class Visit>
void ForEachMember(GuestPtr<Team> team, Visit visit) {
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        if (const uint32_t p = team->players[i]) visit(i, GuestPtr<Player>(p));
    }
}

// Null when there is no ball, so callers test the result before reading it.
GuestPtr<be<float>> SetPlayBallPosition() {
    const GuestPtr<Ball> ball(SessionBall());
    return GuestPtr<be<float>>(ball ? uint32_t(ball->position_record) : 0u);
}

// The ball's x times the attacking direction; 0 without a ball.
float BallAlongAttack(Guest& g, GuestPtr<Team> team) {
    const GuestPtr<be<float>> ball = SetPlayBallPosition();
    const float x = ball ? float(ball[0]) : 0.0f;
    return x * sim_calls::GetFloat52(g, team->match);
}

}  // namespace

void BeginTeamSetup(Guest& g, GuestPtr<Team> team) {
    team->setup_started = 1;
    team->setup_toggle = 0;
    team->setup_timer = LoadF32(td::kConst1590);
    // Uses one match draw on each call: a remainder of 49 sets the variant, 50 clears it.
    team->setup_variant = sim_calls::NextMatchRandom(g) % 100 < kCoinPercent ? 1 : 0;
    ForEachMember(team, [&](int32_t, GuestPtr<Player> p) { SetPlayerAction(g, p, kSetupAction, 1); });
}
TITLE_FUNCTION(0x8209b4c8, BeginTeamSetup);

void RunTeamAdvanceStep(Guest& g, GuestPtr<Team> team) {
    BeginTeamSetup(g, team);
    const GuestPtr<Ball> ball(SessionBall());
    const uint32_t holder = ball ? GetPlayerAt12(g, ball) : 0u;
    // The lead is slot 0, or slot 1 when slot 0 holds the ball, so the lead and holder codes go to
    // different slots. With the holder in slot 0 the codes are 14, 15, 16, 16, 16.
    const int32_t lead = uint32_t(team->players[0]) != holder ? 0 : 1;
    ForEachMember(team, [&](int32_t i, GuestPtr<Player> p) {
        int32_t code = kSetupAction;
        if (i == lead) {
            code = kLeadAction;
        } else if (holder != 0 && p.address() == holder) {
            code = kLastHolderAction;
        }
        SetPlayerAction(g, p, code, 1);
    });
    // BeginTeamSetup has just reloaded the timer, so it leaves here either full or one step short.
    if (BallAlongAttack(g, team) > LoadF32(td::kFloatOrigin))
        team->setup_timer = float(team->setup_timer) - LoadF32(td::kStepTime);
}
TITLE_FUNCTION(0x8209b838, RunTeamAdvanceStep);

uint32_t IsTeamSetupDone(Guest& g, GuestPtr<Team> team) {
    if (float(team->setup_timer) < LoadF32(td::kFloatOrigin)) return 1;
    if (BallAlongAttack(g, team) > LoadF32(td::kSetupLine)) return 1;
    // Neither the time nor the ball has ended the setup, so one present player failing the action
    // test keeps it open; empty slots do not.
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> p(team->players[i]);
        if (p && TestActionCodes6To17(g, p) == 0) return 0;
    }
    return 1;
}
TITLE_FUNCTION(0x8209b550, IsTeamSetupDone);

void RunTeamSetPlayStep(Guest& g, GuestPtr<Team> team) {
    ForEachMember(team, [&](int32_t, GuestPtr<Player> p) {
        if (p->holds_ball) SetPlayerAction(g, p, kHolderAction, 1);
        if (IsActionCode14Or15(g, p)) SetPlayerAction(g, p, kSetupAction, 1);
    });
    team->setup_timer = float(team->setup_timer) - LoadF32(td::kStepTime);
    if (team->setup_started && IsTeamSetupDone(g, team) == 1) {
        // A timer at the origin no longer holds back the play section below, so play can start on
        // this same step unless a repeated setup reloads it.
        team->setup_timer = LoadF32(td::kFloatOrigin);
        team->setup_started = 0;
        team->setup_toggle = team->setup_toggle == 0 ? 1 : 0;
    }
    if (team->setup_started) return;
    // BeginTeamSetup left the toggle at 0, so the first finish makes it 1 and starts a second
    // setup; the second finish makes it 0 and the play goes on.
    if (team->setup_toggle && int32_t(team->team_play) == kRepeatedPlay) {
        ForEachMember(team, [&](int32_t, GuestPtr<Player> p) {
            SetPlayerAction(g, p, kResetAction, 1);
            SetPlayerAction(g, p, kSetupAction, 1);
        });
        team->setup_started = 1;
        team->setup_timer = LoadF32(td::kConst1590);
    }
    // Becomes true at the first present player whose query for codes 17 to 20 returns 0.
    bool busy = false;
    for (int32_t i = 0; i < kTeamPlayers && !busy; ++i) {
        const GuestPtr<Player> p(team->players[i]);
        busy = p && QueryActionCodes17To20(g, p) == 0;
    }
    const GuestPtr<be<float>> ball = SetPlayBallPosition();
    const float bx = ball ? float(ball[0]) : 0.0f;
    const float by = ball ? float(ball[1]) : 0.0f;
    // This runs before the wait below, so a player close to the ball can finish even while the
    // others are held back.
    ForEachMember(team, [&](int32_t, GuestPtr<Player> p) {
        if (!IsActionCode17(g, p)) return;
        const GuestPtr<be<float>> at(p->position);
        const float dx = bx - float(at[0]);
        const float dy = by - float(at[1]);
        if (MulAdd(dx, dx, dy * dy) < LoadF32(td::kSetPlayReachSquared))
            SetPlayerAction(g, p, kNearFinish, 1);
    });
    // Waiting takes both conditions: an expired timer goes ahead despite a busy player, and with
    // nobody busy the remaining time is ignored.
    if (float(team->setup_timer) > LoadF32(td::kFloatOrigin) && busy) return;
    ForEachMember(team, [&](int32_t, GuestPtr<Player> p) {
        if (QueryActionOfPlayer(g, p) == 1) SetPlayerAction(g, p, kPlayAction, 1);
    });
    team->setup_timer = LoadF32(td::kPlayResetTime);
    // The number of draws is part of a replay: one per failed try, two per success.
    for (int32_t pass = 0; pass < kReleasePasses; ++pass) {
        // Each pass releases at most one player. An empty slot or unfit player uses up a try, and
        // the cap of 20 ends a pass in which nobody qualifies.
        for (int32_t t = 0; t < kTriesPerPass; ++t) {
            const GuestPtr<Player> p(team->players[sim_calls::NextMatchRandom(g) % kTeamPlayers]);
            if (!p || !IsActionCode17(g, p) || TestPlayerZone(g, p) != 0) continue;
            const uint32_t r = sim_calls::NextMatchRandom(g) % 100;
            SetPlayerAction(g, p,
                            r < kNearPercent  ? kNearFinish
                            : r < kMidPercent ? kMidFinish
                                              : kFarFinish,
                            1);
            break;
        }
    }
}
TITLE_FUNCTION(0x8209ba28, RunTeamSetPlayStep);

}  // namespace title
