#pragma once
// The team walk that counts how many of its five players pass the per-player
// test; the play-state rules run it on the leading team when the last period
// runs out and use no result.

#include <cstdint>

#include "generated/default/sim/team_record.h"

namespace title {

int32_t CountTeamPlayersMatching(Guest& g, GuestPtr<Team> team);

}  // namespace title
