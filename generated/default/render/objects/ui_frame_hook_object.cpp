#include "generated/default/render/objects/ui_frame_hook_object.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_slot_allocators.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

using namespace objects_data;

namespace {

// Holds the graphics lock for a scope unless the thread already holds it
// (the render thread does during its frame).
class GraphicsLockForHook {
  public:
    explicit GraphicsLockForHook(Guest& g) : g_(g), took_(GraphicsLockHeld() == 0) {
        if (took_) GfxAcquireDevice(g_);
    }
    ~GraphicsLockForHook() {
        if (took_) GfxReleaseDevice(g_);
    }
    GraphicsLockForHook(const GraphicsLockForHook&) = delete;
    GraphicsLockForHook& operator=(const GraphicsLockForHook&) = delete;

  private:
    Guest& g_;
    bool took_;
};

}  // namespace

UiFrameHookObjectPtr RegisteredFrameHook() { return UiFrameHookObjectPtr(Load32(kRenderFrameHook)); }

UiFrameHookObjectPtr ConstructUiFrameHookObject(Guest& g, UiFrameHookObjectPtr object) {
    ConstructRenderObject(g, object);
    object->vtable = kUiFrameHookVtable;
    {
        GraphicsLockForHook hold(g);
        // A second object replaces the first, which then leaves it alone.
        Assert(g, Load32(kRenderFrameHook) == 0);
        Store32(kRenderFrameHook, object.address());
    }
    NameRenderObject(g, object, kUiFrameHookTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g)) object->slot = AllocateUiFrameHookSlot(g, table);
    return object;
}
TITLE_FUNCTION(0x820e9258, ConstructUiFrameHookObject);

void DestroyUiFrameHookObject(Guest& g, UiFrameHookObjectPtr object) {
    object->vtable = kUiFrameHookVtable;
    ReleaseObjectSlot(g, object);
    {
        // Once the lock is ours no hook call is running, and none starts
        // after the registration is gone. Only this object's own registration
        // is cleared: a newer object's stays.
        GraphicsLockForHook hold(g);
        const bool registered = Load32(kRenderFrameHook) == object.address();
        Assert(g, registered);
        if (registered) Store32(kRenderFrameHook, 0);
    }
    DestructRenderObject(g, object);
}
TITLE_FUNCTION(0x820e9188, DestroyUiFrameHookObject);

UiFrameHookObjectPtr DeleteUiFrameHookObject(Guest& g, UiFrameHookObjectPtr object, uint32_t flags) {
    DestroyUiFrameHookObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e9300, DeleteUiFrameHookObject);

void DrawUiFrameRoots(Guest& g, UiFrameHookObjectPtr, uint32_t) {
    for (uint32_t root : {0u, 2u, 3u}) CallGuest(g, GuestAddressOf<&RenderUiFrame>(), root);
}
TITLE_FUNCTION_SYNTHETIC(DrawUiFrameRoots);

void RunRenderFrameHook(Guest& g) {
    GraphicsLockForHook hold(g);
    if (const uint32_t hook = Load32(kRenderFrameHook)) CallVirtual(g, hook, kRenderFrameHookSlot);
}

KEL_RENDER_OBJECT_TABLE(UiFrameHookObject, kUiFrameHookVtable, DeleteUiFrameHookObject, DrawUiFrameRoots)

namespace {
using data_origin::C;
using data_origin::G;
const TitleDatum kUiFrameHookData[] = {
    DatumU32("UiFrameHookObject vtable: frame hook", kUiFrameHookVtable + 4 * kRenderFrameHookSlot,
             kUpdateUiFrameHookEntry, G),
    DatumText("ui frame hook: type name", kUiFrameHookTypeName, "uihook", C),
};
TITLE_DATA_TABLE(kUiFrameHookData);
}  // namespace

}  // namespace title
