#pragma once
// The transform node as its holders embed it: 156 bytes whose controller word
// (+8) the node deletes when it is destroyed.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kTransformNodeSize = 156;
inline constexpr uint32_t kTransformNodeControllerOffset = 8;

uint32_t ConstructTransformNode(Guest& g, uint32_t node);
// Deletes the controller (slot 0, flags 1) when one is set, then clears the node.
void DestroyTransformNode(Guest& g, uint32_t node);

}  // namespace title
