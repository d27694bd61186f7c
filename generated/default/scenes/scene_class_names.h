#pragma once
// The names of the title's scene classes, in the order the scene registry
// registers them with the UI framework (wide texts).

#include <cstdint>

namespace title::scene_class_names {

inline constexpr uint32_t kSceneClassNameCount = 38;
inline constexpr uint32_t kSceneClassNames = 0x840DA800;  // 38 wide texts of 32 bytes
inline constexpr uint32_t kSceneClassNameSize = 32;

constexpr uint32_t SceneClassName(uint32_t i) { return kSceneClassNames + kSceneClassNameSize * i; }

}  // namespace title::scene_class_names
