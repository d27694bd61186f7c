// The player slots' constructor, as far as the match needs it: each slot gets
// its state record and its player. The slot's render objects and presentation
// controller come with the render and presentation subsystems.

#include "generated/default/app/player_slot_construct.h"

#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/player.h"

namespace title {

void ConstructPlayerSlot(Guest& g, GuestPtr<PlayerSlot> slot, int32_t index) {
    const float zero = LoadF32(match_data::kFloatZero);
    slot->slot_index = index;
    slot->render_object = 0;
    slot->controller_object = 0;
    slot->float24 = zero;
    slot->float28 = zero;
    slot->vtable = kPlayerSlotVtable;

    const uint32_t state = match_calls::Allocate(g, kPlayerSlotStateSize);
    if (state) {
        GuestPtr<PlayerSlotState> record(state);
        record->word36 = -1;
        record->word48 = 4;
        record->word28 = -1;
    }
    slot->state = state;

    const uint32_t player = match_calls::Allocate(g, kPlayerSize);
    if (player) ConstructPlayer(g, GuestPtr<Player>(player), slot);
    slot->player = player;
    slot->render_object2 = 0;
}
TITLE_FUNCTION(0x820c7418, ConstructPlayerSlot);

}  // namespace title
