#include "generated/default/app/roster_team.h"

#include "generated/default/core/alloc.h"

namespace title {

void FreeRecordList10(Guest& g, GuestPtr<RosterTeam> team) {
    for (auto& player : team->players) {
        // A player record's destructor does nothing; freeing it is all.
        if (player != 0u) FreeTracked(g, player);
        player = 0;
    }
}

}  // namespace title
