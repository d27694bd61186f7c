// Claim and hand-off through the lead-in, and the resume methods.

#include "generated/default/snapshots/play_phase_methods.h"

#include "generated/default/core/assert.h"
#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/action_method_data.h"

namespace title {

namespace {

namespace mc = method_calls;
namespace amd = action_method_data;
namespace ao = action_owner;

inline constexpr int32_t kClaimPhase = 0;
inline constexpr int32_t kSequencePhase = 1;
inline constexpr int32_t kHandOffPhase = 2;  // open play is the shared kOpenPlayPhase

// Read afresh at every test: a call may have moved it on.
int32_t CurrentPhase() { return int32_t(GuestPtr<PlayState>(ao::Running()->play_state)->phase); }

// Counts the claim timer down; gives the timer's new value.
float RunClaimTimer(GuestPtr<Player> owner) {
    ao::ClaimTimerOf(owner) = float(ao::ClaimTimerOf(owner)) - LoadF32(amd::kStep);
    return ao::ClaimTimerOf(owner);
}

void ClaimPlay(Guest& g, GuestPtr<Player> owner) {
    mc::SetClaimSide(g, ao::Running().address(), ao::TeamOf(owner)->side);
    ao::ClaimTimerOf(owner) = LoadF32(amd::kClaimDelay);
}

void ResumeOrdinaryAction(Guest& g, GuestPtr<Player> owner) {
    DebugPrintf(g, amd::kResumeMessage);
    const int32_t code = ao::TeamOf(owner)->has_possession != 0 ? 1 : 2;
    mc::SetPlayerAction(g, owner.address(), code, 1);
}

}  // namespace

void PlayPhaseStep(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = ao::OwnerOf(state);
    RunClaimTimer(owner);
    if (CurrentPhase() == kSequencePhase) {
        mc::RunControllerUnlessState2(g, owner.address());
        return;
    }
    if (CurrentPhase() == kClaimPhase) {
        const uint32_t r = mc::NextMatchRandom(g) % 100;
        if (r < 20 && float(ao::ClaimTimerOf(owner)) < 0.0f) ClaimPlay(g, owner);
    }
    if (CurrentPhase() == kHandOffPhase && mc::IsPlayerTeamOnMatchSide(g, owner.address())) {
        const float step = LoadF32(amd::kAimStep);
        const float ax = float(mc::NextMatchRandom(g) % 5) * step;
        const float ay = float(mc::NextMatchRandom(g) % 5) * step;
        mc::BeginPlayerActionFromHandler(g, owner.address(), ax, ay);
    }
}
TITLE_FUNCTION_SYNTHETIC(PlayPhaseStep);

void PlayPhasePadStep(Guest& g, GuestPtr<PlayerActionState> state, uint32_t pad_input) {
    const GuestPtr<Player> owner = ao::OwnerOf(state);
    RunClaimTimer(owner);
    if (CurrentPhase() == kSequencePhase) {
        mc::RunControllerUnlessState2(g, owner.address());
        return;
    }
    if (CurrentPhase() == kClaimPhase) {
        const uint16_t buttons = Load16(pad_input + 2);
        if (float(ao::ClaimTimerOf(owner)) < 0.0f && buttons != 0) ClaimPlay(g, owner);
        return;
    }
    if (CurrentPhase() == kHandOffPhase && mc::IsPlayerTeamOnMatchSide(g, owner.address())) {
        const float ax = float(int8_t(Load8(pad_input)));
        const float ay = float(int8_t(Load8(pad_input + 1)));
        mc::BeginPlayerActionFromHandler(g, owner.address(), ax, ay);
    }
}
TITLE_FUNCTION_SYNTHETIC(PlayPhasePadStep);

void ResumeOnBallRelease(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Ball> ball = ao::BallOfSession();
    if (ball->thrown == 0) return;
    if (mc::GetResumeWord(g, ao::Running().address()) != 0) return;
    ResumeOrdinaryAction(g, ao::OwnerOf(state));
}
TITLE_FUNCTION_SYNTHETIC(ResumeOnBallRelease);

void ResumeOnOpenPlay(Guest& g, GuestPtr<PlayerActionState> state) {
    if (CurrentPhase() != kOpenPlayPhase) return;
    ResumeOrdinaryAction(g, ao::OwnerOf(state));
}
TITLE_FUNCTION_SYNTHETIC(ResumeOnOpenPlay);

}  // namespace title
