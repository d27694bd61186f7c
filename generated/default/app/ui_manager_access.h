#pragma once
// What the application core reads of the front end's UI manager: the manager
// itself through its entry, and the two players' side words and controllers
// by their offsets, all in this one place.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

namespace ui_manager_access {
inline constexpr uint32_t kGetUiManagerEntry = 0x820a7fb8;
// Addresses of the side words of player one and player two (0 or 1; 2: none).
inline constexpr uint32_t kSideWordPointerOffset[2] = {252, 256};
// Controller (user) index of player one and player two; 99: none.
inline constexpr uint32_t kControllerOffset[2] = {276, 280};
}  // namespace ui_manager_access

// The UI manager, created on first use; 0 only when it could not be allocated.
uint32_t AppGetUiManager(Guest& g);
// The side word of player 0 or 1, or -1 when there is no manager or no word.
int32_t AppUiSideWord(uint32_t ui, uint32_t player);
// The controller of that player when the player's side word equals `side`
// (0 or 1), else -1; -1 too for a player other than 0 and 1.
int32_t AppUiControllerForSide(Guest& g, int32_t side, int32_t player);

}  // namespace title
