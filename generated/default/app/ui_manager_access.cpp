/*
 * Finds the controller index of a player, but only while that player's side word matches the side
 * asked for.
 */
#include "generated/default/app/ui_manager_access.h"

namespace title {

using namespace ui_manager_access;

uint32_t AppGetUiManager(Guest& g) { return CallGuest<uint32_t>(g, kGetUiManagerEntry); }

int32_t AppUiSideWord(uint32_t ui, uint32_t player) {
    if (ui == 0 || player > 1) return -1;
    const uint32_t word = Load32(ui + kSideWordPointerOffset[player]);
    // The manager holds a pointer to the word, hence the second load; the -1 for a null pointer
    // matches neither accepted side.
    return word != 0 ? int32_t(Load32(word)) : -1;
}

int32_t AppUiControllerForSide(Guest& g, int32_t side, int32_t player) {
    if (side != 0 && side != 1) return -1;
    if (player != 0 && player != 1) return -1;
    const uint32_t ui = AppGetUiManager(g);
    if (AppUiSideWord(ui, uint32_t(player)) != side) return -1;
    return int32_t(Load32(ui + kControllerOffset[player]));
}

}  // namespace title
