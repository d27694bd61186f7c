/*
 * Serves the play-state summary by returning the team record's period_fouls unchanged.
 */
#include "generated/default/sim/team_summary.h"

namespace title {

int32_t GetTeamSummaryWord(Guest&, GuestPtr<Team> team) { return team->period_fouls; }

}  // namespace title
