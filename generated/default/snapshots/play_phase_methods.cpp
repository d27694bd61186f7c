// Claim and hand-off through the lead-in, and the resume methods.

#include "generated/default/snapshots/play_phase_methods.h"

#include "generated/default/core/assert.h"
#include "generated/default/snapshots/target_method_calls.h"
#include "generated/default/snapshots/target_method_data.h"

namespace title {

namespace {

namespace tcalls = target_calls;
namespace tdata = target_method_data;
namespace towner = target_owner;

// The step methods test the shared play phase against these values to decide what the owner may
// do: claim the play, run the controller's sequence, or hand the ball on with an aim. The two
// resume methods wait instead for the ball's release or for open play, then give the owner an
// ordinary action.
inline constexpr int32_t kClaimPhase = 0;
inline constexpr int32_t kSequencePhase = 1;
inline constexpr int32_t kHandOffPhase = 2;  // open play is the shared kOpenPlayPhase

// Read afresh at every test: a call may have moved it on.
int32_t CurrentPhase() { return int32_t(GuestPtr<PlayState>(towner::Running()->play_state)->phase); }

// Counts the claim timer down; gives the timer's new value.
float RunClaimTimer(GuestPtr<Player> owner) {
    // The timer is not held at zero but keeps falling, and a value below zero is what both step
    // methods take as ready to claim. They call this before any phase test, so time counts in
    // every phase.
    towner::ClaimTimerOf(owner) = float(towner::ClaimTimerOf(owner)) - LoadF32(tdata::kStep);
    return towner::ClaimTimerOf(owner);
}

void ClaimPlay(Guest& g, GuestPtr<Player> owner) {
    tcalls::SetClaimSide(g, towner::Running().address(), towner::TeamOf(owner)->side);
    // The reload spaces claims out: another one must wait until the countdown has passed below
    // zero again.
    towner::ClaimTimerOf(owner) = LoadF32(tdata::kClaimDelay);
}

void ResumeOrdinaryAction(Guest& g, GuestPtr<Player> owner) {
    DebugPrintf(g, tdata::kResumeMessage);
    // Possession is read at the moment of resuming, so the code fits the team's state then: 1 with
    // the ball, 2 without it.
    const int32_t code = towner::TeamOf(owner)->has_possession != 0 ? 1 : 2;
    tcalls::SetPlayerAction(g, owner.address(), code, 1);
}

}  // namespace

void PlayPhaseStep(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    RunClaimTimer(owner);
    if (CurrentPhase() == kSequencePhase) {
        tcalls::RunControllerUnlessState2(g, owner.address());
        return;
    }
    if (CurrentPhase() == kClaimPhase) {
        // The draw comes before the timer test on purpose of order: putting it behind that test
        // would shift the random sequence for later draws. A draw of 119 leaves 19 and passes, 120
        // leaves 20 and does not.
        const uint32_t r = tcalls::NextMatchRandom(g) % 100;
        if (r < 20 && float(towner::ClaimTimerOf(owner)) < 0.0f) ClaimPlay(g, owner);
    }
    // The phase is tested again rather than in an else branch, so a claim that moves it on can be
    // followed by the hand-off in the same step.
    if (CurrentPhase() == kHandOffPhase && tcalls::IsPlayerTeamOnMatchSide(g, owner.address())) {
        const float step = LoadF32(tdata::kAimStep);
        // Two statements fix the order of the draws, which function arguments would leave open.
        // Draws of 13 and 5 give offsets of three steps and zero.
        const float ax = float(tcalls::NextMatchRandom(g) % 5) * step;
        const float ay = float(tcalls::NextMatchRandom(g) % 5) * step;
        tcalls::BeginPlayerActionFromHandler(g, owner.address(), ax, ay);
    }
}
TITLE_FUNCTION_SYNTHETIC(PlayPhaseStep);

void PlayPhasePadStep(Guest& g, GuestPtr<PlayerActionState> state, uint32_t pad_input) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    RunClaimTimer(owner);
    if (CurrentPhase() == kSequencePhase) {
        tcalls::RunControllerUnlessState2(g, owner.address());
        return;
    }
    if (CurrentPhase() == kClaimPhase) {
        const uint16_t buttons = Load16(pad_input + 2);
        if (float(towner::ClaimTimerOf(owner)) < 0.0f && buttons != 0) ClaimPlay(g, owner);
        // Unlike the computer's step, this one ends after the claim phase, so a hand-off waits for
        // a later call.
        return;
    }
    if (CurrentPhase() == kHandOffPhase && tcalls::IsPlayerTeamOnMatchSide(g, owner.address())) {
        // The bytes are signed, so 0xF6 becomes -10, and they are passed on without scaling by the
        // aim step.
        const float ax = float(int8_t(Load8(pad_input)));
        const float ay = float(int8_t(Load8(pad_input + 1)));
        tcalls::BeginPlayerActionFromHandler(g, owner.address(), ax, ay);
    }
}
TITLE_FUNCTION_SYNTHETIC(PlayPhasePadStep);

void ResumeOnBallRelease(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Ball> ball = towner::BallOfSession();
    if (ball->thrown == 0) return;
    // A nonzero word leaves the owner's action as it is, and a later call tests again.
    if (tcalls::GetResumeWord(g, towner::Running().address()) != 0) return;
    ResumeOrdinaryAction(g, towner::OwnerOf(state));
}
TITLE_FUNCTION_SYNTHETIC(ResumeOnBallRelease);

void ResumeOnOpenPlay(Guest& g, GuestPtr<PlayerActionState> state) {
    if (CurrentPhase() != kOpenPlayPhase) return;
    ResumeOrdinaryAction(g, towner::OwnerOf(state));
}
TITLE_FUNCTION_SYNTHETIC(ResumeOnOpenPlay);

}  // namespace title
