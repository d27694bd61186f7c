#pragma once
// Presentation controllers made by class name, as far as the player slots
// need them today: the player figure's controller, a zeroed record with its
// render data handle at +4 and the figure's second handle at +100. The other
// classes come with the presentation controllers' own work.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kFigureControllerSize = 104;
// Our own table: slot 0 deletes (bit 0 of the flags frees), slot 1 updates.
inline constexpr uint32_t kFigureControllerVtable = 0x840DB800;

// A new controller of the named class, or 0 for a name no class has (or when
// the allocation failed). `owner` is the object the controller presents.
uint32_t CreatePresentationControllerByName(Guest& g, GuestPtr<char> name, uint32_t owner);

}  // namespace title
