#include "generated/default/sim/team_positions.h"

namespace title {

// The formations come with the team simulation; until then the players stay
// where they are and the restart goes on from there.
void ComputeTeamPositions(Guest&, GuestPtr<Team>, int32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION(0x8209a698, ComputeTeamPositions);

}  // namespace title
