/*
 * Runs the rules of one simulation step in a fixed order: ball and player tests, possession clock,
 * warning cues, clock expiry, back-half timer, player timers, backcourt. Each failed rule goes to
 * StopPlayForViolation with its code, and the checks then carry on, reading the phase afresh from
 * the play state. The clocks and the running flag live in the match record and carry over from
 * step to step, so the order of the blocks decides which values a later rule sees.
 */
#include "generated/default/match/rule_checks.h"

#include "generated/default/match/court_geometry.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/play_stops.h"
#include "generated/default/match/possession.h"
#include "generated/default/match/possession_calls.h"
#include "generated/default/match/rule_calls.h"
#include "generated/default/match/rule_check_data.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

constexpr int32_t kRuleLivePhase = 3;
constexpr int32_t kRuleTimerPhase = 5;
constexpr int32_t kClockOverlayKind = 9;

// The numbers are passed as they stand to StopPlayForViolation, so they must keep their values.
// FindBallOrPlayerViolation returns only some of them; codes 2, 4, 5 and 8 are raised by the later
// checks of the step. The value -1 is filtered out before any stop.
enum ViolationCode : int32_t {
    kBallOverSideline = 0,
    kBallOverEndLine = 1,
    kPlayerTimer64 = 2,
    kPlayerTimer68 = 3,
    kBackHalf = 4,
    kBackcourt = 5,
    kHolderController = 6,
    kPlayerFloat76 = 7,
    kClockExpired = 8,
    kNoViolation = -1,
};

// At most one of the ball and player codes per step: the first test that holds.
int32_t FindBallOrPlayerViolation(Guest& g, uint32_t ball) {
    if (rule_calls::IsBallOutOverSideline(g, ball)) return kBallOverSideline;
    if (rule_calls::IsBallOutOverEndLine(g, ball)) return kBallOverEndLine;
    // All three tests run on one slot before the next slot is looked at, so a float test that
    // holds for slot 0 wins over a timer test that holds for slot 1.
    for (int32_t slot = 0; slot < kPlayerSlotCount; ++slot) {
        const uint32_t player = PlayerOfSlot(slot);
        if (player == 0) continue;
        if (rule_calls::IsPlayerTimer68Over(g, player)) return kPlayerTimer68;
        if (rule_calls::IsHolderControllerByte53Set(g, player)) return kHolderController;
        if (rule_calls::IsFloat76Above(g, player)) return kPlayerFloat76;
    }
    return kNoViolation;
}

// Strictly inside: a holder on a bound does not start the clock.
bool InsideCourtBox(GuestPtr<be<float>> position) {
    const float x = position[0];
    const float y = position[1];
    return x > LoadF32(match_data::kEndLineNegative) && x < LoadF32(match_data::kEndLinePositive) &&
           y > LoadF32(match_data::kSidelineNegative) && y < LoadF32(match_data::kSidelinePositive);
}

// Both ends are excluded: a clock at exactly 5.0 seconds does not warn yet, and one at rest no
// longer does.
bool InWarningBand(float value, float rest) {
    return rest < value && value < LoadF32(rule_check_data::kClockWarning);
}

}  // namespace

void CheckPlayViolations(Guest& g, GuestPtr<Match> match) {
    const float rest = LoadF32(match_data::kTimerRest);
    const float step = LoadF32(match_data::kStepLength);
    const uint32_t play_state = match->play_state;
    const GuestPtr<PlayState> state(play_state);
    const uint32_t ball = RunningMatchBall().address();

    if (match->possession_change_cued) match->since_possession_change = match->since_possession_change + step;

    // Stops raised below change the play state but never end the checks: the
    // later ones only see the new phase.
    if (int32_t(state->phase) == kRuleLivePhase && possession_calls::GetTimedValue(g, play_state) > rest) {
        const int32_t code = FindBallOrPlayerViolation(g, ball);
        if (code != kNoViolation) StopPlayForViolation(g, match, code);
        // The holder is asked for after a possible stop. A loose ball leaves the running flag as
        // it is, so a clock once started keeps counting through a pass or shot while play stays
        // live.
        const uint32_t holder = match_calls::GetBallHolder(g, ball);
        if (holder != 0 && InsideCourtBox(GuestPtr<be<float>>(GuestPtr<Player>(holder)->position)))
            match->possession_clock_running = 1;
    } else {
        match->possession_clock_running = 0;
    }

    // Taken once here: the warning and expiry tests below use this copy, even if a stop raised in
    // between changes the flag in the match.
    const bool running = match->possession_clock_running != 0;
    if (!running) {
        // A held ball whose clock ran out gets a full clock for the next run.
        if (match_calls::GetBallHolder(g, ball) != 0 && !(float(match->possession_clock) > rest))
            match->possession_clock = LoadF32(possession_data::kClockFull);
        if (float(match->possession_clock) < rest) match->possession_clock = rest;
        possession_calls::UpdatePresentationFromMatch(g, match->possession_clock_shown,
                                                      match->possession_clock);
    } else {
        // Compares the clock on both sides of the subtraction to catch the one step in which it
        // runs out. With a rest value of 0 and a step of 0.5, a clock of 0.3 becomes -0.2, so the
        // overlays spawn. In the next step it starts at 0, both tests are false and nothing spawns
        // again.
        const bool before = float(match->possession_clock) > rest;
        match->possession_clock = float(match->possession_clock) - step;
        const bool after = float(match->possession_clock) > rest;
        possession_calls::UpdatePresentationFromMatch(g, match->possession_clock_shown,
                                                      match->possession_clock);
        if (before != after) {
            const float one = LoadF32(match_data::kFloatOne);
            rule_calls::SpawnPresentationOverlay(g, kClockOverlayKind, 0, rest, rest, rest, one, 0);
            rule_calls::SpawnPresentationOverlay(g, kClockOverlayKind, 1, rest, rest, rest, one, 0);
        }
        // Puts the clock at exactly the rest value, which the equality test for expiry below
        // depends on.
        if (float(match->possession_clock) < rest) match->possession_clock = rest;
    }

    // The period clock is tried first and the possession clock only if it does not warn, so one
    // step fires this cue once at most.
    if (uint8_t(match_event_calls::GetObjectByte4(g, play_state)) != 0 &&
        InWarningBand(possession_calls::GetTimedValue(g, play_state), rest)) {
        rule_calls::FireLiveCue3(g);
    } else if (running && InWarningBand(match->possession_clock, rest)) {
        rule_calls::FireLiveCue3(g);
    }

    // Expiry needs a holder. If the ball is loose when the clock runs out, the clock waits at
    // rest, and the stop comes in the first step that finds a holder with the clock still running.
    if (float(match->possession_clock) == rest && match_calls::GetBallHolder(g, ball) != 0 && running) {
        rule_calls::FireMatchCue06(g);
        StopPlayForViolation(g, match, kClockExpired);
    }

    const float ball_x = GuestPtr<be<float>>(GuestPtr<Ball>(ball)->position_record)[0];
    // Multiplying by the attacking direction makes one test serve both ends: with direction -1 and
    // a rest value of 0, a ball at x = 10 gives -10 and is in the back half.
    if (int32_t(state->phase) == kRuleLivePhase && ball_x * float(match->attack_direction) < rest) {
        match->back_half_timer = float(match->back_half_timer) + step;
        if (float(match->back_half_timer) > LoadF32(rule_check_data::kBackHalfLimit))
            StopPlayForViolation(g, match, kBackHalf);
    } else {
        // Any step in the front half or outside the live phase starts the count over, so the 8
        // seconds must be unbroken.
        match->back_half_timer = rest;
    }

    if (int32_t(state->phase) == kRuleTimerPhase) {
        // The test also puts an expired timer back, so it must be called once per player. The loop
        // does not end at the first stop.
        for (int32_t slot = 0; slot < kPlayerSlotCount; ++slot) {
            const uint32_t player = PlayerOfSlot(slot);
            if (player != 0 && rule_calls::ExpirePlayerTimer64(g, player))
                StopPlayForViolation(g, match, kPlayerTimer64);
        }
    }

    // CheckBackcourt stands first so that it runs in every step; with the operands swapped it
    // would be skipped outside the live phase.
    if (CheckBackcourt(g, match) && int32_t(state->phase) == kRuleLivePhase)
        StopPlayForViolation(g, match, kBackcourt);
}
TITLE_FUNCTION(0x82094790, CheckPlayViolations);

// Tests neither phase nor clock: the caller has already decided that play stops.
void StopPlayWithCode1(Guest& g, GuestPtr<Match> match) { StopPlayForViolation(g, match, kBallOverEndLine); }
TITLE_FUNCTION(0x82095758, StopPlayWithCode1);

}  // namespace title
