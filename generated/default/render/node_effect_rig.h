#pragma once
// The node effect rig: one object, bound to camera rig 3 and given layer 9,
// with a transform node driven by its own ramped quad, a 128-entry pointer
// table and three draw descriptions.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/ramped_transform.h"
#include "generated/default/title_function.h"

namespace title {

struct NodeEffectRig {
    be<uint32_t> boundTree;  // the camera rig AttachNodeEffectRig swaps
    be<uint32_t> layer;      // RenderLayer
    be<uint32_t> word8;
    uint8_t byte12;
    uint8_t byte13;
    uint8_t pad14[2];
    be<uint32_t> words16[3];
    be<uint32_t> entryTable;  // 128 pointers
    be<uint32_t> entryCount;
    be<uint32_t> words36[5];
    be<uint32_t> descriptions[3];  // DrawDescription
    be<uint32_t> words68[2];
    be<uint32_t> words76[5];
    uint8_t transformNode[156];  // TransformNode; its controller word is +104
    RampedQuad quad;
};
static_assert(sizeof(NodeEffectRig) == 424);
static_assert(offsetof(NodeEffectRig, entryTable) == 28);
static_assert(offsetof(NodeEffectRig, descriptions) == 56);
static_assert(offsetof(NodeEffectRig, transformNode) == 96);
static_assert(offsetof(NodeEffectRig, quad) == 252);
static_assert(offsetof(NodeEffectRig, quad) + offsetof(RampedQuad, distance) == 368);

using NodeEffectRigPtr = GuestPtr<NodeEffectRig>;

inline constexpr uint32_t kNodeEffectRigEntries = 128;
inline constexpr uint32_t kNodeEffectRigControllerOffset = 104;

NodeEffectRigPtr GetNodeEffectRig(Guest& g);
NodeEffectRigPtr ConstructNodeEffectRig(Guest& g, NodeEffectRigPtr rig);
// Unbinds the rig's camera rig, tears down its node and quad, frees its table;
// the caller frees the rig.
void DestroyNodeEffectRig(Guest& g, NodeEffectRigPtr rig);
void SetNodeEffectRigLayer(Guest& g, NodeEffectRigPtr rig, uint32_t layer);
// Swaps the camera rig held at `slot` for `tree`; an orbit camera on either
// side loses its ramped parameter, and the new one gets a fresh ramped quad.
void AttachNodeEffectRig(Guest& g, uint32_t slot, uint32_t tree);

}  // namespace title
