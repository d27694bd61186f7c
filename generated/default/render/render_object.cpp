/*
 * Builds and tears down the base render object and moves objects on and off the manager's layers.
 * Construction gives an object its list node and lock; attaching links it into a layer and stores
 * the layer number, which detaching and destroying later use to find the layer to unlink it from.
 * Destroying takes the object's lock, then the manager's, and ends in the object's virtual delete
 * slot. The data at the end fills the base class's virtual table and the texts of the reports made
 * here.
 */
#include "generated/default/render/render_object.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/presentation/counted_list.h"
#include "generated/default/render/render_data.h"
#include "generated/default/render/render_layer.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"

namespace title {

using namespace render_data;

namespace {

// Keeps its own copy of the lock value, so the destructor releases exactly the lock the
// constructor took, on every way out of the scope.
class ManagerLock {
  public:
    ManagerLock(Guest& g, RenderManagerPtr manager) : g_(g), lock_(manager->lock) { Lock(g_, lock_, 1); }
    ~ManagerLock() { Unlock(g_, lock_); }
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;

  private:
    Guest& g_;
    uint32_t lock_;
};

// A null manager and one not yet initialised are both reported; the null test comes first so that
// the field is not read through a null pointer.
bool CheckInitialised(Guest& g, RenderManagerPtr manager) {
    const bool ready = manager && manager->initialised != 0;
    AssertMsg(g, ready, kManagerNotInitialisedMessage);
    return ready;
}

// Works on the signed value, so -1, the mark of a detached object, is refused before the cast
// could turn it into a huge index.
bool CheckLayerIndex(Guest& g, int32_t layer) {
    const bool valid = layer >= 0 && uint32_t(layer) < kRenderLayerCount;
    AssertMsg(g, valid, kBadLayerIndexMessage, layer);
    return valid;
}

// Does no range check: callers pass the index through CheckLayerIndex or their own bound first.
// The result can be null, and they test for that too.
RenderLayerPtr LayerAt(RenderManagerPtr manager, int32_t index) {
    return RenderLayerPtr(manager->layers[index]);
}

void RenderNothing(Guest&, RenderObjectPtr, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(RenderNothing);

uint32_t RenderObjectItself(Guest&, RenderObjectPtr object) { return object.address(); }
TITLE_FUNCTION_SYNTHETIC(RenderObjectItself);

void RenderObjectNoSetUp(Guest&, RenderObjectPtr) {}
TITLE_FUNCTION_SYNTHETIC(RenderObjectNoSetUp);

}  // namespace

RenderObjectPtr ConstructRenderObject(Guest& g, RenderObjectPtr object) {
    object->vtable = kRenderObjectVtable;
    InitEmptyString(g, object.At(&RenderObject::name));
    // Marks the object as detached, so destroying one that was never attached skips the layer
    // work.
    object->layer = -1;
    // A failed allocation does not stop construction: the node stays 0, and AttachToLayer later
    // reports the object and refuses it.
    GuestPtr<ListNode> node(AllocTracked(g, sizeof(ListNode)));
    if (node) {
        node->key = 0u;
        node->previous = 0u;
        node->next = 0u;
        node->owner = object.address();
    }
    object->node = node.address();
    object->slot = kNoRenderSlotHandle;
    object->lock = CreateLock(g);
    return object;
}
TITLE_FUNCTION(0x820e0950, ConstructRenderObject);

// Neither reads the layer number nor takes the manager lock, so the object has to be off its layer
// by now, as DestroyRenderObject arranges.
void DestructRenderObject(Guest& g, RenderObjectPtr object) {
    // From here on a virtual call on this object reaches the base methods, not those of a derived
    // class.
    object->vtable = kRenderObjectVtable;
    DestroyListNode(g, GuestPtr<ListNode>(object->node), 1);
    object->node = 0u;
    DestroyLock(g, object->lock);
    object->lock = 0u;
    ClearString(g, object.At(&RenderObject::name));
}
TITLE_FUNCTION(0x820e09e0, DestructRenderObject);

// With bit 0 clear the object is only torn down and its memory stays with the caller; with it set,
// the returned pointer is a bare address that must not be read.
RenderObjectPtr DeleteRenderObject(Guest& g, RenderObjectPtr object, uint32_t flags) {
    DestructRenderObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteRenderObject);

bool LockRenderObject(Guest& g, RenderObjectPtr object, uint32_t wait) { return Lock(g, object->lock, wait); }
TITLE_FUNCTION(0x820e0940, LockRenderObject);

void UnlockRenderObject(Guest& g, RenderObjectPtr object) {
    // A lock field of 0 is what DestructRenderObject leaves behind, and is skipped.
    if (object->lock != 0u) Unlock(g, object->lock);
}
TITLE_FUNCTION(0x820e0948, UnlockRenderObject);

void AttachToLayer(Guest& g, RenderManagerPtr manager, RenderObjectPtr object, int32_t layer) {
    if (!CheckInitialised(g, manager)) return;
    AssertMsg(g, bool(object), kNullRenderObjectMessage);
    if (!object || !CheckLayerIndex(g, layer)) return;
    AssertMsg(g, object->node != 0u, kObjectWithoutNodeMessage);
    RenderLayerPtr target = LayerAt(manager, layer);
    const bool has_list = target && target->list != 0u;
    AssertMsg(g, has_list, kLayerWithoutListMessage, layer);
    // The asserts above only report, so the same conditions are tested again here. Returning after
    // both lets one call report a missing node as well as a missing list.
    if (object->node == 0u || !has_list) return;
    ManagerLock hold(g, manager);
    object->layer = layer;
    RenderLayerAdd(g, target, object.address());
}
TITLE_FUNCTION(0x820ddbf8, AttachToLayer);

void DetachFromLayer(Guest& g, RenderManagerPtr manager, RenderObjectPtr object) {
    if (!CheckInitialised(g, manager)) return;
    AssertMsg(g, bool(object), kNullRenderObjectMessage);
    // The stored layer doubles as the test for being attached: -1 fails the range check.
    if (!object || !CheckLayerIndex(g, object->layer)) return;
    RenderLayerPtr from = LayerAt(manager, object->layer);
    ManagerLock hold(g, manager);
    if (from) RenderLayerRemove(g, from, object.address());
    object->layer = -1;
}
TITLE_FUNCTION(0x820ddca0, DetachFromLayer);

void DestroyRenderObject(Guest& g, RenderManagerPtr manager, RenderObjectPtr object) {
    // Without a manager the object still goes; only a layer needs the manager.
    const bool ready = CheckInitialised(g, manager);
    AssertMsg(g, bool(object), kNullRenderObjectMessage);
    if (!object) return;
    LockRenderObject(g, object, 1);
    const int32_t layer = object->layer;
    // Testing for -1 first lets a detached object be destroyed without the report that
    // DetachFromLayer would make.
    if (ready && layer != -1 && CheckLayerIndex(g, layer)) {
        RenderLayerPtr from = LayerAt(manager, layer);
        ManagerLock hold(g, manager);
        if (from) RenderLayerRemove(g, from, object.address());
        object->layer = -1;
    }
    // Released before the delete call, because the destructor destroys this very lock.
    UnlockRenderObject(g, object);
    // Flag 1 sets bit 0, which makes the base DeleteRenderObject free the memory, so the object
    // must not be touched afterwards.
    CallVirtual(g, object.address(), kRenderObjectDeleteSlot, 1u);
}
TITLE_FUNCTION(0x820dd078, DestroyRenderObject);

void DrawRenderLayer(Guest& g, RenderManagerPtr manager, uint32_t index, uint32_t pass) {
    // The index is unsigned, so one comparison covers the range; unlike the attach and detach
    // paths, a bad index returns without a report.
    if (index >= kRenderLayerCount) return;
    RenderLayerPtr layer = LayerAt(manager, int32_t(index));
    if (!layer) return;
    // The title's thread attaches and detaches objects on every layer while this
    // walk runs (leaving a match frees a layer's objects mid-frame), and the walk
    // reads each node's next link after the draw: every walk holds the lock that
    // every attach, detach and destroy takes.
    ManagerLock hold(g, manager);
    RenderLayerRender(g, layer, pass);
}

namespace {
using data_origin::C;
// The base class's table: slots 2 to 6 give the object itself, slot 7 is its
// model set-up (none for the base).
const TitleDatum kRenderObjectData[] = {
    DatumU32("RenderObject vtable: delete", kRenderObjectVtable + 0, GuestAddressOf<&DeleteRenderObject>(),
             C),
    DatumU32("RenderObject vtable: render", kRenderObjectVtable + 4, GuestAddressOf<&RenderNothing>(), C),
    DatumU32("RenderObject vtable: slot 2", kRenderObjectVtable + 8, GuestAddressOf<&RenderObjectItself>(),
             C),
    DatumU32("RenderObject vtable: slot 3", kRenderObjectVtable + 12, GuestAddressOf<&RenderObjectItself>(),
             C),
    DatumU32("RenderObject vtable: slot 4", kRenderObjectVtable + 16, GuestAddressOf<&RenderObjectItself>(),
             C),
    DatumU32("RenderObject vtable: slot 5", kRenderObjectVtable + 20, GuestAddressOf<&RenderObjectItself>(),
             C),
    DatumU32("RenderObject vtable: slot 6", kRenderObjectVtable + 24, GuestAddressOf<&RenderObjectItself>(),
             C),
    DatumU32("RenderObject vtable: set-up", kRenderObjectVtable + 28, GuestAddressOf<&RenderObjectNoSetUp>(),
             C),
    DatumText("render: manager not initialised", kManagerNotInitialisedMessage,
              "Render manager is not initialised", C),
    DatumText("render: null render object", kNullRenderObjectMessage, "Render object is null", C),
    DatumText("render: layer index out of range", kBadLayerIndexMessage,
              "Render layer index %d is out of range", C),
    DatumText("render: object without list node", kObjectWithoutNodeMessage,
              "Render object has no list node and cannot be attached", C),
    DatumText("render: layer without list", kLayerWithoutListMessage, "Render layer %d has no list", C),
};
// Table entries are four bytes apart, so slot n sits at offset 4n: the set-up method, slot 7, is
// at 28.
TITLE_DATA_TABLE(kRenderObjectData);
}  // namespace

}  // namespace title
