#pragma once
// The play routines that place a computer player relative to the opponent it
// marks: one step toward a point chosen by the marked player's place on the
// court and its direction of motion, or a target sequence around a point
// between the ball and the marked player.

#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Modes 2 to 7: `reference` is never 0; `direction` holds the three floats of
// the reference player's motion direction (mode 5 does not read it).
void PlayRoutine2(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction);
void PlayRoutine3(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction);
void PlayRoutine4(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction);
void PlayRoutine5(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction);
void PlayRoutine6(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction);
void PlayRoutine7(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction);
// Mode 8: once the owner's routine timer has run out, reloads it and starts a
// controller sequence around the point one step short of the reference player
// on the line from the ball. Nothing without a reference player.
void PlayRoutine8(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction);

}  // namespace title
