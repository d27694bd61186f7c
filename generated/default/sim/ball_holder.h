#pragma once
// Who holds the match ball.

#include <cstdint>

#include "generated/default/sim/ball_record.h"
#include "generated/default/title_function.h"

namespace title {

// The Player of the holder's slot, or 0 when nobody holds the ball.
uint32_t GetBallHolder(Guest& g, GuestPtr<Ball> ball);

}  // namespace title
