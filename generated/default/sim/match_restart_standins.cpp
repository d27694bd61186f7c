// Least forms of the team and ball operations the match's events, momentum and
// lineups call, until the simulation's own bodies land.

#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/team_record.h"

namespace title {

void SetTeamFlag276(Guest&, GuestPtr<Team> team) { team->flag276 = 1; }
TITLE_FUNCTION(0x8209b770, SetTeamFlag276);

void ReleaseBallOnCountdown(Guest&, GuestPtr<Ball>, int32_t) {}
TITLE_FUNCTION(0x8209c6b0, ReleaseBallOnCountdown);

void ScoreBasketWithCues(Guest&, GuestPtr<Ball>) {}
TITLE_FUNCTION(0x8209e278, ScoreBasketWithCues);

}  // namespace title
