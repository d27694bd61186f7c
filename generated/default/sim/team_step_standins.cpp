// Least form of the team-step test the shot launch asks, until the team step
// lands: no shot is a catch-up chance, so the shot posts no holder events.

#include "generated/default/sim/ball_record.h"

namespace title {

uint32_t IsCatchUpChance(Guest&, GuestPtr<Ball>, uint32_t, int32_t, float) { return 0; }
TITLE_FUNCTION(0x8209cb50, IsCatchUpChance);

}  // namespace title
