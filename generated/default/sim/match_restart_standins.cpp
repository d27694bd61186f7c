// Least forms of the team and ball operations the match's events, momentum,
// lineups and rule checks call, until the simulation's own bodies land.

#include "generated/default/sim/ball_record.h"

namespace title {

void ReleaseBallOnCountdown(Guest&, GuestPtr<Ball>, int32_t) {}
TITLE_FUNCTION(0x8209c6b0, ReleaseBallOnCountdown);

void ScoreBasketWithCues(Guest&, GuestPtr<Ball>) {}
TITLE_FUNCTION(0x8209e278, ScoreBasketWithCues);

// The ball never counts as out until the boundary tests land.
uint32_t IsBallOutOverSideline(Guest&, GuestPtr<Ball>) { return 0; }
TITLE_FUNCTION(0x8209e1b0, IsBallOutOverSideline);

uint32_t IsBallOutOverEndLine(Guest&, GuestPtr<Ball>) { return 0; }
TITLE_FUNCTION(0x8209e208, IsBallOutOverEndLine);

}  // namespace title
