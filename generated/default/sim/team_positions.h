#pragma once
// The five court spots of a team for a placement of the players.

#include <cstdint>

#include "generated/default/sim/team_record.h"
#include "generated/default/title_function.h"

namespace title {

// Fills the team's five spots for placement `mode` (0 tip-off, 1 restart
// mirrored toward the reference point, 2 shifted by the match point) and its
// chosen member (-1 unless `flag`); reads the reference and leaves it as it is.
void ComputeTeamPositions(Guest& g, GuestPtr<Team> team, int32_t mode, uint32_t flag, uint32_t reference);

}  // namespace title
