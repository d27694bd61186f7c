#pragma once
// The routines that put the controller into a new state with what that state
// needs: a stand target, a countdown, a jump, a facing or a turn.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

void EnterControllerState2(Guest& g, GuestPtr<PlayerController> controller);
// Keeps every other field, a running target sequence included.
void EnterControllerState3(Guest& g, GuestPtr<PlayerController> controller);
void StartControllerJumpToward(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> point);
void StartControllerJump(Guest& g, GuestPtr<PlayerController> controller);
// Already in state 8 only the action flag is cleared.
void EnterControllerState8(Guest& g, GuestPtr<PlayerController> controller);
void RestartControllerState8(Guest& g, GuestPtr<PlayerController> controller);
// A jump toward `point` in state 14 when the low byte of `flag` is set, else 10.
void ResetControllerToPosition(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> point,
                               uint32_t flag);
void EnterControllerState11(Guest& g, GuestPtr<PlayerController> controller, int32_t mode);
// Turns toward direction sector `spot`, or its opposite when it lies three or
// more sectors away or the low byte of `flag` is set.
void StartControllerTurn(Guest& g, GuestPtr<PlayerController> controller, int32_t spot, uint32_t flag);

}  // namespace title
