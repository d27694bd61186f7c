/*
 * Tears down a player's action state through its own operation table, then frees the controller.
 */
#include "generated/default/sim/player_parts.h"

#include "generated/default/core/alloc.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/record_data.h"

namespace title {

void ReleasePlayerParts(Guest& g, uint32_t player_address) {
    GuestPtr<Player> player(player_address);
    if (const uint32_t state = player->action) {
        CallGuest(g, Load32(GuestPtr<PlayerActionState>(state)->table + 4 * record_data::kDestroyAction),
                  state, 1u);
        // Cleared so that a second call skips the destroy operation.
        player->action = 0;
    }
    // Runs even when the controller field is already 0.
    CallGuest(g, GuestAddressOf<&FreeTracked>(), uint32_t(player->controller));
    player->controller = 0;
}
TITLE_FUNCTION_SYNTHETIC(ReleasePlayerParts);

}  // namespace title
