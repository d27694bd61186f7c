#pragma once
// The names of the stop event the match step posts for a lineup change, one
// for each attacking direction; the play-state summary lists the players
// concerned while one of them is the current event.

#include <cstdint>

namespace title {

inline constexpr uint32_t kLineupEventName = 0x820011e8;         // side 0 attacks towards negative x
inline constexpr uint32_t kLineupEventNameForward = 0x820011cc;  // otherwise

}  // namespace title
