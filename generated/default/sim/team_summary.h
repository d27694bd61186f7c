#pragma once
// The team word the play-state summary shows.

#include <cstdint>

#include "generated/default/sim/team_record.h"
#include "generated/default/title_function.h"

namespace title {

// The team's fouls of the current period.
int32_t GetTeamSummaryWord(Guest& g, GuestPtr<Team> team);

}  // namespace title
