#pragma once
// Least form of the team walk that counts the players passing the per-player
// test, until the simulation's own body lands: the play-state rules call it
// on the leading team when the last period runs out and use no result.

#include <cstdint>

#include "generated/default/sim/team_record.h"

namespace title {

int32_t CountTeamPlayersMatching(Guest& g, GuestPtr<Team> team);

}  // namespace title
