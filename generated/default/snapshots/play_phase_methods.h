#pragma once
// Action methods that follow the lead-in phases of the play state: claim the
// play for the owner's side, run the controller's sequence, hand the ball on
// with an aim offset; and the two that return the owner to code 1 or 2.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

// The computer: a claim by chance in phase 0 (one draw every such step), the
// controller in phase 1, a random aim (x drawn first) in phase 2.
void PlayPhaseStep(Guest& g, GuestPtr<PlayerActionState> state);
// The pad: a claim with any button down in phase 0, the pad's two signed
// bytes as the aim in phase 2.
void PlayPhasePadStep(Guest& g, GuestPtr<PlayerActionState> state, uint32_t pad_input);
// Once the ball is released and no attempt is left.
void ResumeOnBallRelease(Guest& g, GuestPtr<PlayerActionState> state);
// Once open play runs.
void ResumeOnOpenPlay(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
