#pragma once
// Drawing model instances on the render thread, under the graphics lock: the
// pose's matrices, the instance's lights, then every visible part batch by
// batch, each batch with its material's shader effect, textures and, with a
// weight table, that material's weight as the colour constant.

#include <cstdint>

#include "generated/default/models/model_instance.h"
#include "generated/default/title_function.h"

namespace title {

// Bone matrices are uploaded only for poses of at most this many bones.
inline constexpr int32_t kSubmittedBoneLimit = 32;

void DrawModelInstance(Guest& g, ModelInstancePtr instance);
// Draws one part with `count` materials of 180 bytes from `materials` and the
// weight table `table` (0 for none). A batch that is not drawn (no shader
// effect, or a material index outside the materials, which is reported) still
// moves the following batches past its triangles.
void DrawMeshParts(Guest& g, InstancePartPtr part, uint32_t materials, int32_t count, uint32_t table);

}  // namespace title
