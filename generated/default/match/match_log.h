#pragma once
// Progress lines of a running match for the game's log: possession changes,
// fouls, restarts, points and periods, each with the step it happens on, so a
// match can be followed (and counted) from the log alone. Steps simulated
// again after a rollback are not logged a second time.

#include <string_view>

#include "generated/default/match/match_record.h"

namespace title {

void LogMatchMoment(GuestPtr<Match> match, std::string_view what);

}  // namespace title
