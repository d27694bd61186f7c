#pragma once
// Which of a team's ten roster entries should be on court.

#include "generated/default/sim/team_record.h"
#include "generated/default/title_function.h"

namespace title {

// Scores both players of every slot and hands the better line-up to the match
// (at most two changes by choice; a slot broken by foul-outs always changes),
// or the line-up the application has prepared.
void HandleTeamStop(Guest& g, GuestPtr<Team> team);

}  // namespace title
