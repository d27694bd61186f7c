#pragma once
// The ball's presentation: carries the ball forward to the presentation time,
// keeps its last three render points, places the ball model, aims the scene
// focus by ball state, keeps the ball's second slot current and feeds the
// ball trail effect.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

struct BallController {
    PresentationController base;
    be<uint32_t> court;       // +12: the ball's state record (BallState), owned by the match session
    be<float> ring[3][4];     // +16: render points (x, height, -y, 1) of the last three updates
    be<int32_t> ringIndex;    // +64: newest ring entry; -1 until the first update
    be<uint32_t> secondSlot;  // +68: the session's second render object, set by the owner
    be<float> trailTimer;     // -1 while the trail is off, 1 once switched on
    be<uint32_t> trail;       // TimedObject or 0
    be<float> trailTime;      // seconds of the last emitted sample
    be<float> trailLast[4];   // the last emitted sample point
    be<float> trailPrev[4];   // the render point of the previous update
    be<int32_t> trailDefA;    // timed-object definitions, by the record's trail kind
    be<int32_t> trailDefB;
};
static_assert(offsetof(BallController, ring) == 16);
static_assert(offsetof(BallController, ringIndex) == 64);
static_assert(offsetof(BallController, secondSlot) == 68);
static_assert(offsetof(BallController, trailLast) == 84);
static_assert(offsetof(BallController, trailDefB) == 120);
static_assert(sizeof(BallController) == 124);

using BallControllerPtr = GuestPtr<BallController>;

// `owner` is the match session; the controller keeps its ball state record.
BallControllerPtr ConstructBallController(Guest& g, BallControllerPtr c, uint32_t owner);
void UpdateBallController(Guest& g, BallControllerPtr c, float phase, float dt);
// The ring entry of the update before the newest.
uint32_t PreviousBallRingEntry(BallControllerPtr c);

}  // namespace title
