#pragma once
// Where the computer ball handler goes when it neither passes nor shoots: one
// of four random spots handed to its controller, with the flagged target on
// the whole seconds of the period clock that fall on the cadence.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

// 1 when the period clock's whole seconds are a multiple of the cadence
// interval. The state is not read.
uint32_t IsClockOnCadence(Guest& g, GuestPtr<PlayerActionState> state);

// Each draws two values of the match's random source and sets one target.
// The better rated of two shot spots ahead of the inner line.
void RepositionToShotSpot(Guest& g, GuestPtr<PlayerActionState> state);
// Random spots between the inner line and the deep line: the band on one side,
void RepositionToSpotA(Guest& g, GuestPtr<PlayerActionState> state);
// the mirrored band on the other,
void RepositionToSpotB(Guest& g, GuestPtr<PlayerActionState> state);
// and the middle.
void RepositionToSpotC(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
