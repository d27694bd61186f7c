#pragma once
// The operation tables of the action-state classes: the base class's and one
// per action code 1 to 20, seven guest function addresses each, written as
// title data (a real image brings its own). Every slot no method fills holds
// ActionStateDoNothing; slot 0 is the base class's destroy.

#include <cstdint>

namespace title::action_classes {

inline constexpr int32_t kSlots = 7;
inline constexpr int32_t kFirstCode = 1;
inline constexpr int32_t kLastCode = 20;

}  // namespace title::action_classes
