#pragma once
// Choosing players of a team by where they stand relative to the ball: the
// teammate a pad switches to and the actions the team gets in phase 5.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/title_function.h"

namespace title {

// The computer teammate nearest the ball that does not hold it, leaving out
// `skip`; ties go to the later slot; 0 when none.
uint32_t FindSwitchTeammateNearBall(Guest& g, GuestPtr<Team> team, GuestPtr<Player> skip);
// The computer teammate nearest the pass target (or the ball), preferring
// those on the near side of it; 0 when none.
uint32_t ChooseSwitchTeammate(Guest& g, GuestPtr<Team> team, GuestPtr<Player> skip);
void AssignTeamPhase5Actions(Guest& g, GuestPtr<Team> team);

}  // namespace title
