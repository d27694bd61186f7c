#pragma once
// The three walks over the front end's element tree that the scenes use around
// the users who hold a controller: one asks whether a user has a place in the
// tree, the two others act per user and give no result.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint8_t kEveryTreeUser = 0xFF;

// Non-zero when the user's focus lies somewhere under the four layers;
// kEveryTreeUser asks for users 0 to 3 in turn.
uint32_t WalkUiTreeA(Guest& g, uint8_t user);
// user: 0 to 3, or kEveryTreeUser. No result.
void WalkUiTreeB(Guest& g, uint8_t user);
// Closes what belongs to the user. No result.
void WalkUiTreeC(Guest& g, uint8_t user);

}  // namespace title
