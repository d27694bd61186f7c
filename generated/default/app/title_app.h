#pragma once
// The static application object, as far as the title's static set-up and exit
// reach it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kTitleApp = 0x822c4fa0;
constexpr uint32_t kTitleAppVtable = 0x8200ddd4;
constexpr uint32_t kTitleAppBaseVtable = 0x8200d66c;
constexpr uint32_t kTitleAppPlayerSlots = kTitleApp + 0x34;  // ten words
// Per side (0, 1): the changed byte, then five starter words (the roster slot
// playing at each court position).
constexpr uint32_t TitleAppChangedByte(uint32_t side) { return kTitleApp + (side == 0 ? 0x04 : 0x1c); }
constexpr uint32_t TitleAppStarterWord(uint32_t side, uint32_t k) {
    return TitleAppChangedByte(side) + 4 + 4 * k;
}

void ConstructTitleApp(Guest& g, uint32_t app);
void DestroyTitleApp(Guest& g, uint32_t app);
// The base class's deleting destructor (slot 0 of its table): back to the base
// table, freed when bit 0 of `flags` is set. Gives the object.
uint32_t DeleteTitleAppBase(Guest& g, uint32_t object, uint32_t flags);

}  // namespace title
