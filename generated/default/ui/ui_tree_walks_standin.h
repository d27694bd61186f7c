#pragma once
// Least forms of the three walks over the front end's element tree that the
// scenes use around a second player joining, until their bodies are known:
// the query answers from the focus under the layers (the framework does not
// say whose focus it is when several users share an element, so every user
// gets the same answer), the two others change nothing.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Non-zero when an element under the four layers has a user's focus.
uint32_t WalkUiTreeA(Guest& g, uint8_t user);
// user: 0 to 3, or 255 for every user. No result.
void WalkUiTreeB(Guest& g, uint8_t user);
void WalkUiTreeC(Guest& g, uint8_t user);

}  // namespace title
