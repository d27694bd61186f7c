#pragma once
// The set-up and set play of the team in possession while the ball is in play.

#include <cstdint>

#include "generated/default/sim/team_record.h"
#include "generated/default/title_function.h"

namespace title {

void BeginTeamSetup(Guest& g, GuestPtr<Team> team);
// Restarts the set-up and sends the team up the court (ball short of the advance line).
void RunTeamAdvanceStep(Guest& g, GuestPtr<Team> team);
// Counts the set-up down and, once it is done, releases the play.
void RunTeamSetPlayStep(Guest& g, GuestPtr<Team> team);
uint32_t IsTeamSetupDone(Guest& g, GuestPtr<Team> team);

}  // namespace title
