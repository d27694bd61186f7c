#pragma once
// Steps that the selection's buttons and its pad keys both take.

#include <cstdint>

#include "generated/default/menus/menu_scene06.h"
#include "generated/default/title_function.h"

namespace title::selection {

// Writes both sides' control words, marks the press handled and opens the
// match options scene with its creation value, by the selection's state.
void AdvanceToMatchOptions(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t handled);
// Offline, the second player's side goes to the computer: clash released,
// the second player's focus cleared, both sides unconfirmed, side B no
// longer browsing, side A's record from its code, and the focus of the
// scene's user on the fixed element.
void EnterSecondJoined(Guest& g, GuestPtr<MenuScene06Object> s);
// Back from it: both sides unconfirmed and released, side B's record from its
// code, side B's item refreshed for the second player and the focus of the
// scene's user on side A's item. The two items through `item_a`, `item_b`.
void ResetTwoPlayers(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t handled, uint32_t* item_a,
                     uint32_t* item_b);
// The second player's cursor to side B's item, or a clash when both sides
// hold one item.
void FocusSecondPlayerOrClash(Guest& g, uint32_t item_a, uint32_t item_b);
// The aux scene's byte when side A has left browsing.
uint8_t AuxValueTwoPlayers(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t user);
// The aux scene opened with a one-byte init block, for `user`.
void OpenAuxScene(Guest& g, GuestPtr<MenuScene06Object> s, uint8_t value, uint32_t user);

}  // namespace title::selection
