/*
 * Maps the ball's holder slot through the application's slot pointer table to that slot's player
 * address, giving 0 for an out-of-range index or a null slot.
 */
#include "generated/default/sim/ball_holder.h"

#include "generated/default/match/match_record.h"

namespace title {

uint32_t GetBallHolder(Guest&, GuestPtr<Ball> ball) {
    const int32_t slot_index = ball->holder_slot;
    if (slot_index < 0 || slot_index >= kPlayerSlotCount) return 0;
    const GuestPtr<PlayerSlot> slot(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot_index)));
    return slot ? uint32_t(slot->player) : 0;
}
TITLE_FUNCTION(0x8209c300, GetBallHolder);

}  // namespace title
