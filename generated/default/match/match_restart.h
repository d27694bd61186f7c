#pragma once
// Where play begins again: the restart of the whole match in place, the
// lighter reset before a new opening, the opening possession and the start of
// every later period.

#include <cstdint>

#include "generated/default/match/match_record.h"

namespace title {

void RestartMatch(Guest& g, GuestPtr<Match> match);
void ResetPlayersForRestart(Guest& g, GuestPtr<Match> match);
void StartOpeningPossession(Guest& g, GuestPtr<Match> match);
// `period` 1 is the second period; the first starts with the opening.
void StartPeriod(Guest& g, GuestPtr<Match> match, int32_t period);

}  // namespace title
