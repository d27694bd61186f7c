#pragma once
// The four camera-controller factories over the node-tree table's sixteen
// controller slots, and the shared models and textures of the render objects.

#include <cstdint>

#include "generated/default/core/node_tree_table.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kCameraControllerBytes = 228;
inline constexpr uint32_t kMatchCameraBytes = 320;
inline constexpr uint32_t kFixedTiltCameraBytes = 244;
inline constexpr uint32_t kPadOrbitCameraBytes = 228;

inline constexpr uint32_t kSharedRenderModelCount = 5;
inline constexpr uint32_t kSharedRenderTextureCount = 15;

// Each gives the new controller, or 0 when it could not be allocated or all
// sixteen slots are taken (then nothing is kept).
uint32_t AddCameraController(Guest& g, GuestPtr<NodeTreeTable> table);
uint32_t AddMatchCamera(Guest& g, GuestPtr<NodeTreeTable> table);
uint32_t AddFixedTiltCamera(Guest& g, GuestPtr<NodeTreeTable> table);
uint32_t AddPadOrbitCamera(Guest& g, GuestPtr<NodeTreeTable> table);

void LoadSharedRenderResources(Guest& g);

}  // namespace title
