#pragma once
// Where a computer player faces: the per-step facing decision, the heading and
// offset to the attacked basket, and the routines that turn the controller
// toward the ball, hold the body's facing or send it on a carry.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// `default_heading`: the heading of this step's movement.
float ComputeControllerFacing(Guest& g, GuestPtr<PlayerController> controller, float default_heading);
float GetControllerBasketAngle(Guest& g, GuestPtr<PlayerController> controller);
// out = basket point minus body position, height at the origin.
void GetControllerBasketOffset(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> out);

// Only the low byte of `side` counts: nonzero turns the carry one step to the
// right of the basket heading, zero one step to the left.
void StartControllerCarry(Guest& g, GuestPtr<PlayerController> controller, uint32_t side);
void FaceControllerTowardBall(Guest& g, GuestPtr<PlayerController> controller);
void HoldControllerFacing(Guest& g, GuestPtr<PlayerController> controller);

}  // namespace title
