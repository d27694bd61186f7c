// The player queries of the marking and the reaction, registered so that
// their callers reach them through their entries.

#include "generated/default/sim/marking_queries.h"

#include "generated/default/sim/player_tests.h"

namespace title {

uint32_t IsControllerInTimedState(Guest&, GuestPtr<Player> player) {
    const GuestPtr<PlayerController> controller(player->controller);
    const int32_t state = controller->state_word;
    if (state == 6) return float(controller->air_countdown) > 0.0f ? 1 : 0;
    if (state == 8) return float(controller->state8_countdown) > 0.0f ? 1 : 0;
    return 0;
}
TITLE_FUNCTION(0, IsControllerInTimedState);

uint32_t IsControllerHeldInMotion(Guest&, GuestPtr<Player> player) {
    const GuestPtr<PlayerController> controller(player->controller);
    return controller->holds_ball != 0 && float(controller->move_countdown) > 0.0f ? 1 : 0;
}
TITLE_FUNCTION(0, IsControllerHeldInMotion);

float GetPlayerMeasure(Guest& g, GuestPtr<Player> player) { return GetPlayerHoldTime(g, player); }
TITLE_FUNCTION(0, GetPlayerMeasure);

}  // namespace title
