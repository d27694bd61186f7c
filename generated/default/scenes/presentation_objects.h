#pragma once
// The application's presentation objects besides the front end's: the match
// session's constructor, the player slot's destructor and the deleting
// destructors of the match session and the player slot.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kBallSize = 80;
constexpr int32_t kMatchSessionLayer = 4;
constexpr int32_t kMatchSessionSecondLayer = 6;

void DestructPlayerSlot(Guest& g, GuestPtr<PlayerSlot> slot);
// The destructor, then FreeTracked when bit 0 of flags is set; the object.
uint32_t DeletePlayerSlot(Guest& g, uint32_t object, uint32_t flags);
uint32_t DeleteMatchSession(Guest& g, uint32_t object, uint32_t flags);

}  // namespace title
