// The shot release sequence. Its order is fixed: the launch reads the roll.

#include "generated/default/sim/shot_release.h"

#include <cstdio>
#include <string>

#include "generated/default/sim/attack_tests.h"
#include "generated/default/sim/ball_launches.h"
#include "generated/default/sim/ball_throws.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"
#include "generated/default/match/match_log.h"
#include "generated/default/snapshots/play_state_transitions.h"

namespace title {

namespace pd = play_data;

namespace {

// Room for the shot evaluation record the evaluation fills and the chance reads.
constexpr uint32_t kShotEvaluationRoom = 16;

// Gathers the shooter's position, word88, boost and the team's pad test into one evaluation. The
// caller owns the record, which must have kShotEvaluationRoom bytes of guest memory and stay alive
// until the chance is computed from it.
void EvaluateShooter(Guest& g, GuestPtr<Player> shooter, uint32_t record) {
    const uint32_t pads = IsCountPositive(g, GuestPtr<Team>(shooter->team));
    const uint32_t boosted = IsPlayerBoosted(g, shooter);
    sim_calls::EvaluatePlayerRecord(g, record, shooter->position, uint32_t(int32_t(shooter->word88)), boosted,
                                    pads);
}

// LaunchShot finds the shooter through the ball's holder, not through this parameter, so the ball
// must still be held by the shooter on entry. The launch then clears the holder slot.
void RollAndLaunch(Guest& g, GuestPtr<Player> shooter, float chance) {
    const GuestPtr<Ball> ball(SessionBall());
    RollShotSuccess(g, ball, chance);
    LaunchShot(g, ball);
    // The log names the shooter's side, pad and spot, so a person's shot can be
    // told from the computer's, and the chance the roll was made against.
    const GuestPtr<be<float>> at(shooter->position);
    char where[48];
    // Output is cut to the buffer size, so extreme coordinates shorten the log text instead of
    // overrunning it.
    std::snprintf(where, sizeof where, " from (%.1f, %.1f)", double(float(at[0])), double(float(at[1])));
    char odds[32];
    std::snprintf(odds, sizeof odds, ", chance %.2f", double(chance));
    LogMatchMoment(PlayStateMatch(), "side " + std::to_string(int32_t(shooter->side)) + " shoots" + where +
                                         ", slot " + std::to_string(int32_t(shooter->slot_index)) + ", pad " +
                                         std::to_string(int32_t(shooter->pad)) + odds);
    if (shooter->holds_ball != 0) shooter->holds_ball = 0;
    // The flag is 0 by now on either path, and the call is made even if it was clear before, so
    // the controller is told the same as the player record.
    SetControllerBallFlag(g, GuestPtr<PlayerController>(shooter->controller), shooter->holds_ball);
}

}  // namespace

// Without a positive state timer nothing happens: no evaluation, no roll, and the shooter keeps
// the ball.
void ReleaseShot(Guest& g, GuestPtr<Player> shooter) {
    const GuestPtr<PlayerController> controller(shooter->controller);
    if (IsControllerStateTimerPositive(g, controller) == 0) return;
    StackBuffer record(g, kShotEvaluationRoom);
    EvaluateShooter(g, shooter, record.address());
    const float scale = GetControllerStateFactor(g, controller);
    const float timing = GetControllerStateTimer(g, controller);
    // Timing goes in before scale, the reverse of the order in which they are fetched above.
    RollAndLaunch(g, shooter, sim_calls::ComputeScaledFloatDelta(g, record.address(), timing, scale));
}
TITLE_FUNCTION(0x82098740, ReleaseShot);

// There is no timer check here, so each call rolls and launches.
void ReleaseShotFixedTiming(Guest& g, GuestPtr<Player> shooter) {
    StackBuffer record(g, kShotEvaluationRoom);
    EvaluateShooter(g, shooter, record.address());
    const float fixed = LoadF32(pd::kConst15C0);
    // One constant serves as timing, as scale and as a factor on the resulting chance. If it were
    // 0.5 and the computed chance 0.8, the roll would be made against 0.4.
    RollAndLaunch(g, shooter, sim_calls::ComputeScaledFloatDelta(g, record.address(), fixed, fixed) * fixed);
}
TITLE_FUNCTION(0x82098690, ReleaseShotFixedTiming);

}  // namespace title
