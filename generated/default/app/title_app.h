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

void ConstructTitleApp(Guest& g, uint32_t app);
void DestroyTitleApp(Guest& g, uint32_t app);
// The base class's deleting destructor (slot 0 of its table): back to the base
// table, freed when bit 0 of `flags` is set. Gives the object.
uint32_t DeleteTitleAppBase(Guest& g, uint32_t object, uint32_t flags);

}  // namespace title
