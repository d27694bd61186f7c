#pragma once
// Transform-node trees: 4x4 transforms with up to 16 children each, whose
// optional controller rewrites the local matrix on every update; an update
// from the root makes every world matrix local x parent world, top-down.
// Scene lights and camera nodes embed a tree's root.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kTransformNodeChildSlots = 16;
inline constexpr uint32_t kTransformNodeActive = 2;  // flag word bit

enum TransformControllerSlot : uint32_t {
    kTransformControllerDelete = 0,  // (flags)
    kTransformControllerApply = 1,   // (Matrix44* local, float dt)
    kTransformControllerRead = 3,    // (serializer)
};

struct TransformNode {
    be<uint32_t> vtable;
    be<uint32_t> parent;      // 0 for a root
    be<uint32_t> controller;  // owned: a RampedTriple, a RampedQuad or the like; 0 when none
    be<uint32_t> flags;
    Matrix44 local;
    Matrix44 world;
    // 16 child slots, filled in order. The slot block carries one more word
    // after the slots: a mask of the slots whose child the node owns (those
    // BuildTransformTree made), which go when the node goes.
    PtrArray children;
    be<int32_t> child_count;
};
static_assert(sizeof(TransformNode) == 156);
static_assert(offsetof(TransformNode, controller) == 8);
static_assert(offsetof(TransformNode, local) == 16);
static_assert(offsetof(TransformNode, world) == 80);
static_assert(offsetof(TransformNode, children) == 144);
static_assert(offsetof(TransformNode, child_count) == 152);

inline constexpr uint32_t kTransformNodeSize = sizeof(TransformNode);
inline constexpr uint32_t kTransformNodeControllerOffset = offsetof(TransformNode, controller);

using TransformNodePtr = GuestPtr<TransformNode>;

// Active, identity matrices, no controller, 16 empty child slots (none when
// the slot block could not be allocated).
TransformNodePtr ConstructTransformNode(Guest& g, TransformNodePtr node);
// Deletes the controller and the children the node owns, frees the slot block.
void DestroyTransformNode(Guest& g, TransformNodePtr node);
TransformNodePtr DeleteTransformNode(Guest& g, TransformNodePtr node, uint32_t flags);
// Puts the child in the first empty slot; a full node (or a null child) takes nothing.
void AddTransformChild(Guest& g, TransformNodePtr parent, TransformNodePtr child);
// Reads the node's definition and its subtree: 1, or 0 (reported) when the
// definition was refused and reading stopped; what was read so far stays.
uint32_t BuildTransformTree(Guest& g, TransformNodePtr node, uint32_t serializer);
void UpdateTransformTree(Guest& g, TransformNodePtr node, float dt, uint8_t force);

}  // namespace title
