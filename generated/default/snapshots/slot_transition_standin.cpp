// Least form of the play-state gate the team step asks before forcing play
// forward late in a game, until the play-state rules that decide it land: no
// team may make the transition, so the forced advance never fires.

#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

uint32_t EvaluateSlotTransition(Guest&, GuestPtr<PlayState>, GuestPtr<Team>) { return 0; }
TITLE_FUNCTION(0x8209fca8, EvaluateSlotTransition);

}  // namespace title
