/*
 * Builds, updates and tears down trees of transform nodes held in guest memory. A tree is read
 * depth-first from a serializer: each child goes into its parent's slot block before its own
 * definition is read, so a read that stops halfway leaves a tree that can still be torn down.
 * Children made by the reader are marked in an ownership mask behind the slots, and teardown
 * deletes only those. An update runs top-down, because a node's world matrix is computed from its
 * parent's finished one.
 */
#include "generated/default/models/transform_node.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/models_data.h"
#include "generated/default/models/ramped_transform.h"
#include "generated/default/models/text_serializer.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_data.h"

namespace title {

using namespace models_data;

namespace {

// The slot block: the 16 child slots, then the mask of owned slots.
constexpr uint32_t kChildSlotBytes = 4 * kTransformNodeChildSlots;
// 16 slots of 4 bytes take 64 bytes, and the mask word brings the block to 68.
constexpr uint32_t kChildBlockBytes = kChildSlotBytes + 4;

// Deeper definitions are refused: real trees are a few levels deep, and a
// file must not be able to run the reader (and later the update and the
// teardown) out of stack.
constexpr int32_t kMaxTreeDepth = 64;

// PtrArrayGet takes the address of the array header inside the node and gives back the address of
// a slot, not the child stored there.
GuestPtr<PtrArray> Children(TransformNodePtr node) { return node.At(&TransformNode::children); }

// A node without a slot block counts as having no slots whatever its count field says, so loops
// bounded by this never touch a null block.
uint32_t Capacity(TransformNodePtr node) {
    return node->children.data != 0u ? uint32_t(node->children.count) : 0u;
}

// The word after the slots; only a block this file allocated has it.
uint32_t OwnedMaskAddress(TransformNodePtr node) {
    // The mask sits 64 bytes into the block. An array of any other size yields 0, and both
    // MarkOwned and the teardown then leave the mask alone.
    const uint32_t data = node->children.data;
    return data != 0u && uint32_t(node->children.count) == kTransformNodeChildSlots ? data + kChildSlotBytes
                                                                                    : 0u;
}

// The slot the child went into, or -1 when it was not stored.
int32_t StoreTransformChild(Guest& g, TransformNodePtr parent, TransformNodePtr child) {
    // Storing links both ways and counts the child, but does not make the parent its owner; that
    // takes a separate MarkOwned.
    if (!child) return -1;
    const uint32_t capacity = Capacity(parent);
    for (uint32_t i = 0; i < capacity; ++i) {
        const uint32_t slot = PtrArrayGet(g, Children(parent), i);
        // The search starts at slot 0 each time, so the lowest empty slot is taken. With slots 0
        // and 1 in use the child goes into slot 2.
        if (Load32(slot) != 0) continue;
        Store32(slot, child.address());
        child->parent = parent.address();
        parent->child_count = int32_t(parent->child_count) + 1;
        return int32_t(i);
    }
    return -1;
}

// The slot must be 0 to 15, so callers rule out the -1 of a refused store first. Slot 3 sets bit
// value 8.
void MarkOwned(TransformNodePtr node, int32_t slot) {
    if (const uint32_t mask = OwnedMaskAddress(node)) Store32(mask, Load32(mask) | (1u << slot));
}

// Any kind other than the triple yields a quad, so the caller has to reject unknown kinds
// beforehand. A failed allocation gives 0 and nothing is constructed.
uint32_t NewController(Guest& g, int32_t kind) {
    if (kind == kRampedTripleKind) {
        const uint32_t block = AllocTracked(g, sizeof(RampedTriple));
        return block ? ConstructRampedTriple(g, RampedTriplePtr(block)).address() : 0u;
    }
    const uint32_t block = AllocTracked(g, sizeof(RampedQuad));
    return block ? ConstructRampedQuad(g, RampedQuadPtr(block)).address() : 0u;
}

// Clearing the field after the delete makes a second call do nothing, which lets both the reader
// and the teardown call this freely.
void DeleteController(Guest& g, TransformNodePtr node) {
    const uint32_t controller = node->controller;
    if (controller == 0) return;
    CallVirtual(g, controller, kTransformControllerDelete, 1u);
    node->controller = 0u;
}

// The stream holds, in order: name, flags, child count, the children's full definitions, a
// controller marker and, if that is nonzero, the controller's kind and data. The order of the
// reads is the format, so none may be moved or skipped. The root is depth 0, so depth 64 is still
// read and depth 65 is refused before anything is taken from the stream.
uint32_t BuildTransformTreeAt(Guest& g, TransformNodePtr node, uint32_t serializer, int32_t depth) {
    if (depth > kMaxTreeDepth) {
        AssertMsgValue(g, 0, kTreeTooDeepFormat, kMaxTreeDepth);
        return 0;
    }
    {
        // The node's name is read to keep the stream in step; nothing uses it.
        Assert(g, Load8(kEmptyStringSentinel) == 0);
        // The inner scope ends the string's life before the recursion below, so no name is held
        // for each level of the tree.
        ScopedGameString name(g, 0);
        CallVirtual(g, serializer, kSerializerReadNameValue, name.ptr(), name.ptr());
    }
    // This replaces the active flag set by the constructor: a definition without that bit gives a
    // node that updates skip until a forced update of its parent sets it.
    node->flags = CallVirtual<int32_t>(g, serializer, kSerializerReadValue);

    const int32_t count = CallVirtual<int32_t>(g, serializer, kSerializerReadValue);
    // A zero or negative count reads no children and goes straight on to the controller marker.
    for (int32_t i = 0; i < count; ++i) {
        // A child past the 16 slots is read only to keep the stream in step;
        // once the file has nothing left, the rest of its count is not backed.
        if (int32_t(node->child_count) >= int32_t(Capacity(node)) && SerializerExhausted(serializer)) break;
        const uint32_t block = AllocTracked(g, kTransformNodeSize);
        if (block == 0) return 0;  // reported by the allocator; the stream is out of step
        TransformNodePtr child = ConstructTransformNode(g, TransformNodePtr(block));
        // The child is stored and marked before its definition is read. If the read then fails,
        // the partly built child already belongs to the tree and goes with it.
        const int32_t slot = StoreTransformChild(g, node, child);
        if (slot >= 0) MarkOwned(node, slot);
        const uint32_t read = BuildTransformTreeAt(g, child, serializer, depth + 1);
        // A child that found no slot has no owner, so it is deleted here. This comes before the
        // result is tested, or a failed read would leak it.
        if (slot < 0) DeleteTransformNode(g, child, 1);
        if (!read) return 0;
    }

    if (CallVirtual<int32_t>(g, serializer, kSerializerReadValue) != 0) {
        // The old controller goes before the new kind is known, so a refused kind leaves the node
        // with none. A zero marker keeps whatever controller the node had.
        DeleteController(g, node);
        const int32_t kind = CallVirtual<int32_t>(g, serializer, kSerializerReadValue);
        if (kind != kRampedTripleKind && kind != kRampedQuadKind) {
            AssertMsgValue(g, 0, kUnknownControllerFormat, kind);
            return 0;
        }
        node->controller = NewController(g, kind);
        if (node->controller == 0u) return 0;  // reported by the allocator
        CallVirtual(g, node->controller, kTransformControllerRead, serializer);
    }
    return 1;
}

}  // namespace

// The caller supplies the storage, and the fields are set without reading what was there before.
TransformNodePtr ConstructTransformNode(Guest& g, TransformNodePtr node) {
    node->vtable = kTransformNodeVtable;
    node->parent = 0u;
    node->controller = 0u;
    node->flags = kTransformNodeActive;
    MatrixInit(g, node.At(&TransformNode::local), MatrixModeIdentity);
    MatrixInit(g, node.At(&TransformNode::world), MatrixModeIdentity);
    const uint32_t block = AllocTracked(g, kChildBlockBytes);
    node->children.data = block;
    // Without a block the node has no slots, so no child is ever written to it.
    node->children.count = block ? kTransformNodeChildSlots : 0u;
    node->child_count = 0;
    // One clear covers the 16 slots and the mask. Leftover bytes would pass for occupied slots or
    // for owned children. The slot address comes from the array header, so its data field has to
    // be set by now.
    if (block) std::memset(GuestToHost(PtrArrayGet(g, Children(node), 0)), 0, kChildBlockBytes);
    return node;
}
TITLE_FUNCTION(0x821241b8, ConstructTransformNode);

// The node's own storage is not freed here, so this also suits a node embedded in a larger object.
void DestroyTransformNode(Guest& g, TransformNodePtr node) {
    node->vtable = kTransformNodeVtable;
    DeleteController(g, node);
    if (const uint32_t mask_address = OwnedMaskAddress(node)) {
        const uint32_t mask = Load32(mask_address);
        // The mask is cleared before any child is deleted, so a second teardown finds nothing
        // owned.
        Store32(mask_address, 0);
        for (uint32_t i = 0; i < kTransformNodeChildSlots; ++i) {
            const uint32_t slot = PtrArrayGet(g, Children(node), i);
            const uint32_t child = Load32(slot);
            // A child attached through AddTransformChild has no mask bit and is left alive for
            // whoever owns it.
            if (!(mask & (1u << i)) || child == 0) continue;
            Store32(slot, 0);
            // Entry 0 of a node's vtable is DeleteTransformNode, and flag 1 also frees the child's
            // record. The child tears down its own children the same way, which carries the
            // teardown through the subtree.
            CallVirtual(g, child, 0, 1u);
        }
    }
    FreeTracked(g, node->children.data);
    node->children.data = 0u;
    node->children.count = 0u;
}
TITLE_FUNCTION(0x82124240, DestroyTransformNode);

// Bit 0 selects whether the record itself is freed. When it is, the returned address must not be
// used to reach the node any more.
TransformNodePtr DeleteTransformNode(Guest& g, TransformNodePtr node, uint32_t flags) {
    DestroyTransformNode(g, node);
    if (flags & 1) FreeTracked(g, node.address());
    return node;
}
TITLE_FUNCTION(0x821246d0, DeleteTransformNode);

// The parent does not become the owner, and the caller is not told when the child was refused.
void AddTransformChild(Guest& g, TransformNodePtr parent, TransformNodePtr child) {
    StoreTransformChild(g, parent, child);
}
TITLE_FUNCTION(0x82124408, AddTransformChild);

uint32_t BuildTransformTree(Guest& g, TransformNodePtr node, uint32_t serializer) {
    return BuildTransformTreeAt(g, node, serializer, 0);
}
TITLE_FUNCTION(0x82124520, BuildTransformTree);

// A node that has no controller or is not active ends the walk there, and its subtree keeps its
// old matrices.
void UpdateTransformTree(Guest& g, TransformNodePtr node, float dt, uint8_t force) {
    const uint32_t controller = node->controller;
    if (controller == 0 || !(uint32_t(node->flags) & kTransformNodeActive)) return;
    // The controller writes the local matrix first, since the world matrix below is derived from
    // it.
    CallVirtual(g, controller, kTransformControllerApply, node.At(&TransformNode::local), dt);
    // The parent's world matrix is taken as it stands. An update started below the root therefore
    // uses what the parent's last update left.
    if (TransformNodePtr parent{uint32_t(node->parent)}) {
        StackBuffer product(g, sizeof(Matrix44));
        MatrixMultiply(g, product.As<Matrix44>(), node.At(&TransformNode::local),
                       parent.At(&TransformNode::world));
        std::memcpy(GuestToHost(node.At(&TransformNode::world).address()), GuestToHost(product.address()),
                    sizeof(Matrix44));
    } else {
        node->world = node->local;
    }
    const uint32_t capacity = Capacity(node);
    for (uint32_t i = 0; i < capacity; ++i) {
        TransformNodePtr child(Load32(PtrArrayGet(g, Children(node), i)));
        if (!child) continue;
        // Force sets the active bit on the children before they are visited, but not on the node
        // the call started with, which still has to be active itself.
        if (force) child->flags = uint32_t(child->flags) | kTransformNodeActive;
        UpdateTransformTree(g, child, dt, force);
    }
    // Flag bits other than the active one last for a single update: 7 becomes 2.
    node->flags = uint32_t(node->flags) & kTransformNodeActive;
}
TITLE_FUNCTION(0x821242a8, UpdateTransformTree);

namespace {
using data_origin::C;
// The vtable has one entry, the delete that DestroyTransformNode calls on owned children. The two
// texts each take one number, the one passed to AssertMsgValue.
const TitleDatum kTransformNodeData[] = {
    DatumU32("transform node vtable: delete", kTransformNodeVtable, GuestAddressOf<&DeleteTransformNode>(),
             C),
    DatumText("transform tree: unknown controller kind", kUnknownControllerFormat,
              "Transform tree: unknown controller kind %d; the rest of the tree is not read", C),
    DatumText("transform tree: too deep", kTreeTooDeepFormat,
              "Transform tree: nested deeper than %d levels; the rest of the tree is not read", C),
};
TITLE_DATA_TABLE(kTransformNodeData);
}  // namespace

}  // namespace title
