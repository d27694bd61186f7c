/*
 * Keeps one signed momentum value for both sides: below rest it favours side 0, above rest side 1.
 * UpdateSideFloats moves it by a step per event code until it meets a bound, which starts a hold
 * timer; StepMomentum runs that timer down and then returns both values to rest. The comparison
 * queries answer 0 unless the hold is running, so a mere lead does not count.
 */
#include "generated/default/match/momentum.h"

#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_events_data.h"

namespace title {
namespace {

namespace calls = match_event_calls;

constexpr int32_t kMomentumResetCode = 5;
// Codes 0 to 2 turn a running hold over to the other side.
constexpr int32_t kLastFlippingCode = 2;

float MomentumRest() { return LoadF32(match_data::kTimerRest); }

}  // namespace

// Gives 1 only if this team is the one being favoured during a hold. A side other than 0 or 1 gets
// 0.
uint32_t CompareSideFloats(Guest&, GuestPtr<Match> match, GuestPtr<Team> team) {
    const float rest = MomentumRest();
    if (!(float(match->momentum_hold_timer) > rest)) return 0;
    const float momentum = match->momentum;
    switch (int32_t(team->side)) {
        case 0:
            return momentum < rest ? 1 : 0;
        case 1:
            return momentum > rest ? 1 : 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION(0x82092430, CompareSideFloats);

// Names the favoured side by sign: -1 for side 0, 1 for side 1, and 0 when no hold is running.
int32_t CompareSideFloat188(Guest&, GuestPtr<Match> match) {
    const float rest = MomentumRest();
    if (!(float(match->momentum_hold_timer) > rest)) return 0;
    return float(match->momentum) < rest ? -1 : 1;
}
TITLE_FUNCTION(0x820924d8, CompareSideFloat188);

uint32_t IsSideFloatAbove(Guest&, GuestPtr<Match> match) {
    return float(match->momentum_hold_timer) > MomentumRest() ? 1 : 0;
}
TITLE_FUNCTION(0x82092410, IsSideFloatAbove);

float GetSideFloat184(Guest&, GuestPtr<Match> match) { return match->momentum; }
TITLE_FUNCTION(0x820925c0, GetSideFloat184);

float GetSideFloat188(Guest&, GuestPtr<Match> match) { return match->momentum_hold_timer; }
TITLE_FUNCTION(0x820925c8, GetSideFloat188);

void UpdateSideFloats(Guest& g, GuestPtr<Match> match, GuestPtr<Team> team, int32_t code) {
    const float rest = MomentumRest();
    if (code == kMomentumResetCode) {
        match->momentum = rest;
        match->momentum_hold_timer = rest;
        return;
    }
    if (float(match->momentum_hold_timer) > rest) {
        // A team already favoured gains nothing more until the hold ends.
        if (CompareSideFloats(g, match, team) == 1) return;
        if (code >= 0 && code <= kLastFlippingCode) {
            // Negating the value hands the hold to this team with the time that is left, as the
            // timer is not restarted.
            match->momentum = -float(match->momentum);
            return;
        }
    }
    // The code indexes a table of 4-byte floats without a range check, so callers must pass one
    // the table covers.
    float step = LoadF32(match_events_data::kMomentumStepTable + 4 * uint32_t(code));
    // The value is shared, so the same event has to push it the opposite way for side 0.
    if (int32_t(team->side) == 0) step = -step;
    const float momentum = float(match->momentum) + step;
    match->momentum = momentum;
    const float upper = LoadF32(match_data::kFloatOne);
    const float lower = LoadF32(match_data::kFlipFactor);
    float bound;
    int32_t flag;
    // Reaching a bound exactly counts as hitting it. Between the bounds the function returns with
    // the hold timer untouched.
    if (!(momentum < upper)) {
        bound = upper;
        flag = 1;
    } else if (momentum <= lower) {
        bound = lower;
        flag = 0;
    } else {
        return;
    }
    match->momentum = bound;
    match->momentum_hold_timer = LoadF32(match_events_data::kHoldLength);
    calls::HudOnMatchEvent(g, calls::GetUiManager(g), flag);
    calls::FireLevelCue(g);
    calls::FireLevelChangeCue(g, 3, 1, 0);
    calls::SetTeamFlag276(g, team.address());
}
TITLE_FUNCTION(0x820925d0, UpdateSideFloats);

void StepMomentum(Guest& g, GuestPtr<Match> match) {
    const float rest = MomentumRest();
    if (!(float(match->momentum_hold_timer) > rest)) return;
    // The hold does not run down while this byte of the play state is 0.
    if (uint8_t(calls::GetObjectByte4(g, match->play_state)) == 0) return;
    const float timer = float(match->momentum_hold_timer) - LoadF32(match_data::kStepLength);
    match->momentum_hold_timer = timer;
    if (timer <= rest) {
        // The last step may overshoot, so the timer is set to rest exactly; momentum goes with it
        // and the next event starts from neutral.
        match->momentum_hold_timer = rest;
        match->momentum = rest;
        calls::FireLevelCue(g);
    }
}
TITLE_FUNCTION(0x82092710, StepMomentum);

}  // namespace title
