#pragma once
// The rule checks of a running step: the possession clock, the back-half
// timer, the warning cues, and the stop for each rule test that fails.

#include <cstdint>

#include "generated/default/match/match_record.h"

namespace title {

void CheckPlayViolations(Guest& g, GuestPtr<Match> match);
// The ball update's stop when the ball leaves over an end line.
void StopPlayWithCode1(Guest& g, GuestPtr<Match> match);

}  // namespace title
