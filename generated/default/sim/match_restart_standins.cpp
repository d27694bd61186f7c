// Least forms of the ball's boundary tests the match's rule checks call,
// until the simulation's own bodies land.

#include "generated/default/sim/ball_record.h"

namespace title {

// The ball never counts as out until the boundary tests land.
uint32_t IsBallOutOverSideline(Guest&, GuestPtr<Ball>) { return 0; }
TITLE_FUNCTION(0x8209e1b0, IsBallOutOverSideline);

uint32_t IsBallOutOverEndLine(Guest&, GuestPtr<Ball>) { return 0; }
TITLE_FUNCTION(0x8209e208, IsBallOutOverEndLine);

}  // namespace title
