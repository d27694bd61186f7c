#pragma once
// The score award: the end of the score delay, and the award itself with its
// restart, presentation and momentum.

#include <cstdint>

#include "generated/default/match/match_record.h"

namespace title {

void CompleteScoreDelay(Guest& g, GuestPtr<Match> match);
void AwardScoreToSide(Guest& g, GuestPtr<Match> match, int32_t side);

}  // namespace title
