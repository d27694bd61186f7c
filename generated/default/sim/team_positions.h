#pragma once
// Restart formations of a team.

#include <cstdint>

#include "generated/default/sim/team_record.h"
#include "generated/default/title_function.h"

namespace title {

// Places the team's five players for a restart of `kind` around the spot;
// reads the spot and leaves it as it is.
void ComputeTeamPositions(Guest& g, GuestPtr<Team> team, int32_t kind, uint32_t is_restart_side,
                          uint32_t spot);

}  // namespace title
