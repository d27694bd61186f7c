#pragma once
// The base of every drawable object: its list node, layer, slot handle, name
// and own lock; and the manager's operations that attach, detach, destroy and
// draw objects by layer. Every layer change and every layer walk holds the
// manager lock, and the walk only tries object locks, so it cannot deadlock
// against a destroyer that holds an object lock first.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/title_function.h"

namespace title {

struct RenderObject {
    be<uint32_t> vtable;
    be<uint32_t> node;  // ListNode whose owner is this object; 0 when its allocation failed
    be<int32_t> layer;  // 0..10, -1 when detached
    be<uint32_t> slot;  // RenderSlotHandle; kNoRenderSlotHandle until the class allocates one
    GameString name;
    be<uint32_t> lock;  // title lock
};
static_assert(sizeof(RenderObject) == 32);
static_assert(offsetof(RenderObject, name) == 16);
static_assert(offsetof(RenderObject, lock) == 28);

using RenderObjectPtr = GuestPtr<RenderObject>;

// Virtual slots every class fills.
inline constexpr uint32_t kRenderObjectDeleteSlot = 0;  // (this, flags): bit 0 frees
inline constexpr uint32_t kRenderObjectRenderSlot = 1;  // (this, pass)
inline constexpr uint32_t kRenderObjectSetUpSlot = 7;   // (this)

// Pass argument of the render method.
inline constexpr uint32_t kMainPass = 0;
inline constexpr uint32_t kScaledViewPass = 1;
inline constexpr uint32_t kLayerOnePass = 2;

RenderObjectPtr ConstructRenderObject(Guest& g, RenderObjectPtr object);
void DestructRenderObject(Guest& g, RenderObjectPtr object);
// The base class's deleting destructor.
RenderObjectPtr DeleteRenderObject(Guest& g, RenderObjectPtr object, uint32_t flags);

// Takes the object's lock, blocking when `wait`, else trying once.
bool LockRenderObject(Guest& g, RenderObjectPtr object, uint32_t wait);
void UnlockRenderObject(Guest& g, RenderObjectPtr object);

// A null object, an object without a node, a layer outside 0..10 or without a
// list, or a manager not initialised is reported and nothing is attached.
void AttachToLayer(Guest& g, RenderManagerPtr manager, RenderObjectPtr object, int32_t layer);
// An object that is not attached is reported and left alone.
void DetachFromLayer(Guest& g, RenderManagerPtr manager, RenderObjectPtr object);
// Detaches the object when attached, then deletes it through its virtual table.
void DestroyRenderObject(Guest& g, RenderManagerPtr manager, RenderObjectPtr object);
// Walks layer `index` with the pass argument under the manager lock; a layer
// that was never allocated draws nothing.
void DrawRenderLayer(Guest& g, RenderManagerPtr manager, uint32_t index, uint32_t pass);

}  // namespace title
