#include "generated/default/models/visual_element_teardown.h"

#include "generated/default/core/alloc.h"

namespace title {

void DestroyTitleVisualElement(Guest& g, GuestPtr<TitleVisualElement> element) {
    element->vtable = kVisualElementVtable;
    for (uint32_t offset : {8u, 12u, 16u}) {
        const uint32_t text = Load32(element.address() + offset);
        if (!text) continue;
        // Through the function table, as every call of the title's own goes.
        CallGuest(g, GuestAddressOf<&FreeTracked>(), text);
        Store32(element.address() + offset, 0);
    }
}
TITLE_FUNCTION(0x8211a3c8, DestroyTitleVisualElement);

}  // namespace title
