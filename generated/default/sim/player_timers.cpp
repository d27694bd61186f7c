// The rule clocks and the sprint meter a player step keeps, and the pickup of
// a loose ball within reach.

#include <cmath>

#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/controller_entries.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/player_step.h"
#include "generated/default/sim/player_step_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

namespace psd = player_step_data;

constexpr int32_t kPickupPhase = 3;
constexpr uint32_t kPickupCueCode = 1;

float TimerOrigin() { return LoadF32(psd::kFloatOrigin); }
// Loaded from the image at each call, so every clock here advances by the same step.
float StepTime() { return LoadF32(psd::kStepTime); }
// Read afresh at each use: the same float for the players of both sides.
float TimersAttackDirection() { return GuestPtr<Match>(RunningMatch())->attack_direction; }
GuestPtr<PlayState> TimersPlayState() {
    return GuestPtr<PlayState>(GuestPtr<Match>(RunningMatch())->play_state);
}
bool TeamHasBall(GuestPtr<Player> player) { return GuestPtr<Team>(player->team)->has_possession != 0; }

// Keeps byte130, which lets the lane timer run. It is set while the player's team has possession
// and somebody holds the ball. With no holder, as during a pass, it keeps its last value unless
// the clock is stopped. The clearing tests come after the setting one and so win over it.
void UpdateLaneClockFlag(Guest& g, GuestPtr<Player> player) {
    const uint32_t holder = GetBallHolder(g, GuestPtr<Ball>(SessionBall()));
    if (TeamHasBall(player) && holder != 0) player->byte130 = 1;
    if (holder != 0) {
        // This is the holder's controller, not that of the player being updated: what the holder
        // does clears the flag for each player stepped.
        const GuestPtr<PlayerController> c(GuestPtr<Player>(holder)->controller);
        if (IsControllerStateTimerPositive(g, c) == 1 || IsControllerFloat180Positive(g, c) == 1)
            player->byte130 = 0;
    }
    if (TimersPlayState()->clock_running == 0) player->byte130 = 0;
}

void UpdateLaneTimer(GuestPtr<Player> player, GuestPtr<be<float>> p) {
    // Multiplying x by the attack direction lets one comparison serve both ends of the court: with
    // a direction of -1, an x of -11 counts as 11. All the bounds are strict, so a player exactly
    // on a line is outside.
    const bool in_lane = player->byte130 != 0 && TeamHasBall(player) &&
                         float(p[0]) * TimersAttackDirection() > LoadF32(psd::kLaneDepth) &&
                         float(p[1]) < LoadF32(psd::kLaneYMax) && float(p[1]) > LoadF32(psd::kLaneYMin);
    be<float>& lane = player->float64[1];
    // One step outside, or without possession, drops the whole time. A computer player's lane time
    // grows by the step time multiplied by a factor, a pad player's by the plain step time.
    if (!in_lane)
        lane = TimerOrigin();
    else if (int32_t(player->pad) >= 0)
        lane = float(lane) + StepTime();
    else
        lane = MulAdd(StepTime(), LoadF32(psd::kConst15A8), float(lane));
}

// Counts how long a holder beyond the lane depth in the attacking half stays turned away from the
// basket.
void UpdateFacingTimer(Guest& g, GuestPtr<Player> player, GuestPtr<be<float>> p) {
    be<float>& facing = player->float76;
    if (player->holds_ball != 0 && float(p[0]) * TimersAttackDirection() > LoadF32(psd::kLaneDepth)) {
        // Room for two vectors of three floats: v, towards the basket, at +0 and d, the
        // controller's direction, at +12.
        StackBuffer buffer(g, 24);
        const GuestPtr<be<float>> v = buffer.As<be<float>>();
        const GuestPtr<be<float>> d(buffer.address() + 12);
        v[0] = LoadF32(psd::kBasketX) * TimersAttackDirection() - float(p[0]);
        v[1] = -float(p[1]);
        v[2] = -float(p[2]);
        const float vx = v[0];
        const float py = p[1];
        const float flat = SumOfProducts(vx, vx, py, py);
        // Directly at the basket's spot the flat vector has no length and cannot be normalized, so
        // this case falls through to the reset.
        if (flat != TimerOrigin()) {
            sim_calls::NormalizeFlatVector(g, v.address());
            GetControllerDirection(g, d, GuestPtr<PlayerController>(player->controller));
            // The dot product shrinks as the player turns from the basket; below the threshold he
            // counts as facing away.
            if (SumOfProducts(float(d[1]), float(v[1]), float(d[0]), float(v[0])) <
                LoadF32(psd::kConst10C4)) {
                facing = float(facing) + StepTime();
                return;
            }
        }
    }
    // Every case but facing away ends here, so the timer measures one unbroken stretch.
    facing = TimerOrigin();
}

void UpdateSprintMeter(Guest& g, GuestPtr<Player> player) {
    // Between a roster change and the team step that attaches the new records
    // the player has no stats record: the meter waits for it.
    const GuestPtr<SharedRecord28> stats(player->foul_record);
    if (!stats) return;
    const float rate = LoadF32(psd::kConst10C4);
    const GuestPtr<PlayerController> c(player->controller);
    if (IsControllerSprinting(g, c) == 0) {
        // Not sprinting refills value0 at the rate at which sprinting drains it. The refill level
        // is tested before the value is cut to the cap in value4, and passing it arms byte128 for
        // the next drop of the cap.
        float value = MulAdd(StepTime(), rate, float(stats->value0));
        if (value > LoadF32(psd::kSprintRefillLevel)) player->byte128 = 1;
        if (value > float(stats->value4)) value = float(stats->value4);
        stats->value0 = value;
        return;
    }
    float value = MulAdd(-StepTime(), rate, float(stats->value0));
    if (value < TimerOrigin()) value = TimerOrigin();
    stats->value0 = value;
    // A meter refilled above the refill level and sprinted empty again lowers
    // its cap once, never under the floor.
    if (value < rate && player->byte128 != 0 && Load8(kOptionByteB) != 0) {
        float cap = float(stats->value4) - LoadF32(psd::kConst15A8);
        if (cap < LoadF32(psd::kConst15C0)) cap = LoadF32(psd::kConst15C0);
        stats->value4 = cap;
        player->byte128 = 0;
    }
}

}  // namespace

void UpdatePlayerTimers(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<PlayerController> c(player->controller);
    const GuestPtr<be<float>> p(player->position);

    be<float>& hold = player->float172[1];
    // Hold time is not a sum over the match: one step out of state 3 with the ball starts it
    // afresh.
    hold = IsControllerState3WithBall(g, c) == 1 ? float(hold) + StepTime() : TimerOrigin();

    // On the step that takes word116 from 1 to 0 the controller is reset to the player's current
    // position. Zero or a negative count means nothing is pending.
    const int32_t jump = player->word116;
    if (jump > 0) {
        player->word116 = jump - 1;
        if (jump - 1 == 0) ResetControllerToPosition(g, c, p, 0);
    }

    // The flag must be brought up to date before the lane timer, which reads it in the same step.
    UpdateLaneClockFlag(g, player);
    UpdateLaneTimer(player, p);

    be<float>& back_court = player->float64[2];
    // A product below the origin puts the holder in the half his side does not attack. Crossing
    // over or losing the ball resets the timer.
    if (player->holds_ball != 0 && TimerOrigin() > float(p[0]) * TimersAttackDirection())
        back_court = float(back_court) + StepTime();
    else
        back_court = TimerOrigin();

    UpdateFacingTimer(g, player, p);
    UpdateSprintMeter(g, player);
}
TITLE_FUNCTION(0x820988c0, UpdatePlayerTimers);

void TryPickUpLooseBall(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<Ball> ball(SessionBall());
    const GuestPtr<PlayerController> c(player->controller);
    // Only a ball marked as thrown can be picked up, and neither by a player already holding one
    // nor while his controller's state timer runs.
    if (player->holds_ball != 0 || ball->thrown == 0 || IsControllerStateTimerPositive(g, c) == 1) return;
    const GuestPtr<BallState> b(ball->position_record);
    const GuestPtr<be<float>> p(player->position);
    const float dx = float(b->position[0]) - float(p[0]);
    const float dy = float(b->position[1]) - float(p[1]);
    const float dh = float(b->position[2]) - float(p[2]);

    float band = LoadF32(psd::kGroundPickupReach);
    // Feet above the floor switch to the air band, which is allowed in phase 3 only. With the
    // values of player_step_data.cpp, a standing player takes a ball 1.1 above his feet but not
    // one at 1.2, while a jumping one reaches to just under 2.0.
    if (float(p[2]) > TimerOrigin()) {
        band = LoadF32(psd::kAirPickupReach);
        if (TimersPlayState()->phase != kPickupPhase) return;
    }
    // Both tests are strict: a ball exactly at the reach stays where it is.
    if (!(SumOfProducts(dx, dx, dy, dy) < LoadF32(psd::kConst10C4))) return;
    // The absolute value makes the band count downwards too, so a ball below a jumping player's
    // feet can be taken.
    if (!(std::fabs(dh) < band)) return;

    sim_calls::UpdatePlayerTarget(g, RunningMatch(), player.address(), 1);
    if (player->holds_ball != 1) player->holds_ball = 1;
    // Player and controller each keep a ball flag, and both must be set here to agree.
    SetControllerBallFlag(g, c, player->holds_ball);
    // The band also serves as the mark of a floor pickup, which alone enters state 13. The two
    // band constants must therefore differ, or a pickup in the air would enter it too.
    if (band == LoadF32(psd::kGroundPickupReach)) EnterControllerState13(g, c);
    sim_calls::FirePlayerMatchCue(g, kPickupCueCode, player->presentation_id);
}
TITLE_FUNCTION(0x82098c70, TryPickUpLooseBall);

}  // namespace title
