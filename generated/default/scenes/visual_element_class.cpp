/*
 * Gives the UI framework a three-entry property table and the functions that create and destroy
 * one element class. The table lives at a fixed guest address and is filled on the first request;
 * a guard word in guest memory records this, so later requests only report the count and the same
 * address. Creation passes the object size and a constructor's guest address to
 * CreateSceneInstance, while destruction goes through the object's own virtual table.
 */
#include "generated/default/scenes/visual_element_class.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/visual_element.h"
#include "generated/default/scenes/scene_object.h"
#include "generated/default/scenes/scene_texts.h"
#include "generated/default/sdk/xui/xui_types.h"

namespace title {

namespace {

constexpr uint32_t kDeleteSlot = 2;

struct PropertySpec {
    uint32_t flags;
    uint32_t offset;
    SceneText name;
    uint32_t (*default_value)();
    uint32_t (*set_handler)();
};

void FillPropertyTable(Guest& g) {
    const PropertySpec specs[kVisualElementPropertyCount] = {
        {0, 8, SceneText::kVisualElementProperty0, &GuestAddressOf<&GetVisualElementPropDefaultA>,
         &GuestAddressOf<&SetVisualElementCue>},
        {16, 12, SceneText::kVisualElementProperty1, &GuestAddressOf<&GetVisualElementPropDefaultB>,
         &GuestAddressOf<&SetVisualElementGroup>},
        {16, 16, SceneText::kVisualElementProperty2, &GuestAddressOf<&GetVisualElementPropDefaultC>,
         &GuestAddressOf<&SetVisualElementExtra>},
    };
    for (uint32_t i = 0; i < kVisualElementPropertyCount; ++i) {
        GuestPtr<xui::UiPropertyDef> p(scenes_data::kVisualElementPropertyTable +
                                       i * sizeof(xui::UiPropertyDef));
        // Clears the whole record first, so that fields not assigned below hold zero.
        std::memset(GuestToHost(p.address()), 0, sizeof(xui::UiPropertyDef));
        p->flags = specs[i].flags;
        p->id = i;
        p->offset = specs[i].offset;
        p->name = SceneTextAddress(specs[i].name);
        p->type = xui::kPropertyString;
        // The default getter is a guest function called right here, so the table keeps the value
        // it returned at fill time. The set handler is stored as an address and is not called.
        p->default_value = CallGuest<uint32_t>(g, specs[i].default_value());
        p->set_handler = specs[i].set_handler();
    }
}

uint32_t ConstructVisualElementObject(Guest& g, uint32_t object) {
    ConstructTitleVisualElement(g, GuestPtr<TitleVisualElement>(object));
    return object;
}
TITLE_FUNCTION_SYNTHETIC(ConstructVisualElementObject);

}  // namespace

uint32_t TitleVisualElementGetPropertyDefs(Guest& g, uint32_t out_count) {
    const uint32_t guard = Load32(scenes_data::kVisualElementPropertyGuard);
    if ((guard & 1) == 0) {
        // The bit is set before the fill, so a request made from inside a default getter would get
        // the table address back instead of starting a second fill.
        Store32(scenes_data::kVisualElementPropertyGuard, guard | 1);
        FillPropertyTable(g);
    }
    Store32(out_count, kVisualElementPropertyCount);
    return scenes_data::kVisualElementPropertyTable;
}
TITLE_FUNCTION_SYNTHETIC(TitleVisualElementGetPropertyDefs);

uint32_t TitleVisualElementCreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kTitleVisualElementSize,
                               GuestAddressOf<&ConstructVisualElementObject>());
}
TITLE_FUNCTION_SYNTHETIC(TitleVisualElementCreateInstance);

uint32_t TitleVisualElementDestroyInstance(Guest& g, uint32_t object) {
    // The null test must come first because the virtual call reads its table through the object.
    if (object) CallVirtual<uint32_t>(g, object, kDeleteSlot, uint32_t(1));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(TitleVisualElementDestroyInstance);

}  // namespace title
