#pragma once
// The per-step method of the action state that moves a computer player
// without the ball: it picks the marked opponent, reacts to it, reads its
// motion, sorts the court situation into one of eleven routine modes and runs
// that mode's play routine.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

struct PlayRoutineChoice {
    int32_t mode;        // 0 to 10
    uint32_t reference;  // the Player the routine follows, 0 for none
};

// Everything of the step but the routine itself: the marking, the reaction,
// the owner's routine timer, motion sector and lead-run flags, and the choice.
// `direction` receives the reference player's direction of motion (zero when
// it stands still or there is none).
PlayRoutineChoice ChoosePlayRoutine(Guest& g, GuestPtr<PlayerActionState> state,
                                    GuestPtr<be<float>> direction);
// Runs the play routine of `mode`.
void RunPlayRoutine(Guest& g, GuestPtr<PlayerActionState> state, PlayRoutineChoice choice,
                    GuestPtr<be<float>> direction);
// The action state's step without pad input: the choice, then its routine.
void RunPlayRoutineStep(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
