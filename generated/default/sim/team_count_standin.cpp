/*
 * Returns 0 without reading the team, which therefore stays unchanged.
 */
#include "generated/default/sim/team_count_standin.h"

namespace title {

int32_t CountTeamPlayersMatching(Guest&, GuestPtr<Team>) { return 0; }
TITLE_FUNCTION_SYNTHETIC(CountTeamPlayersMatching);

}  // namespace title
