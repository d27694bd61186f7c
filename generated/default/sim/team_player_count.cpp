#include "generated/default/sim/team_player_count.h"

namespace title {

// Which test the walk puts each player to, and whether passing it changes
// anything, is not known; only the count is, and its one caller drops it.
// Counting no player is the least that keeps that caller's view right: the
// team, its players and the match are left as they were.
int32_t CountTeamPlayersMatching(Guest&, GuestPtr<Team>) { return 0; }
TITLE_FUNCTION_SYNTHETIC(CountTeamPlayersMatching);

}  // namespace title
