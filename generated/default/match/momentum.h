#pragma once
// Momentum: one value shared by both sides, held at a bound for a while once
// a side's scores push it there.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/team_record.h"

namespace title {

void UpdateSideFloats(Guest& g, GuestPtr<Match> match, GuestPtr<Team> team, int32_t code);
uint32_t CompareSideFloats(Guest& g, GuestPtr<Match> match, GuestPtr<Team> team);
int32_t CompareSideFloat188(Guest& g, GuestPtr<Match> match);
uint32_t IsSideFloatAbove(Guest& g, GuestPtr<Match> match);
float GetSideFloat184(Guest& g, GuestPtr<Match> match);
float GetSideFloat188(Guest& g, GuestPtr<Match> match);
void StepMomentum(Guest& g, GuestPtr<Match> match);

}  // namespace title
