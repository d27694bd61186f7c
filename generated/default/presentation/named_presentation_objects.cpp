// Least form of the named presentation element that the match event sink
// owns, until the rest of the family lands beside it.

#include "generated/default/presentation/named_presentation_objects.h"

#include "generated/default/core/alloc.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/presentation_controller_standin.h"
#include "generated/default/render/objects/render_object_factory.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"
#include "generated/default/title_data.h"

namespace title {

// Fills the caller's 12-byte block and gives the same address back, whatever the two lookups find.
NamedPresentationObjectPtr CreateNamedPresentationObject2(Guest& g, NamedPresentationObjectPtr block) {
    block->vtable = kNamedPresentationObject2Vtable;
    // Both addresses start at 0, so the record holds no stray values while the calls below run.
    block->render_object = 0;
    block->controller = 0;
    // One name finds both the render object and the controller, which is what pairs them.
    const uint32_t name = controller_data::kSlotListControllerName;
    const uint32_t manager = CallGuest<uint32_t>(g, GuestAddressOf<&GetRenderManager>());
    const uint32_t render_object =
        CallGuest<uint32_t>(g, GuestAddressOf<&CreateRenderObjectByName>(), manager, name);
    block->render_object = render_object;
    CallGuest(g, GuestAddressOf<&AttachToLayer>(), manager, render_object, kNamedPresentationObject2Layer);
    const uint32_t controller =
        CallGuest<uint32_t>(g, GuestAddressOf<&CreatePresentationControllerByName>(), name, block.address());
    // The slot is copied only when both halves exist; otherwise the controller keeps the slot it
    // was made with.
    block->controller = controller;
    // The controller writes the render object's data: it takes the object's slot.
    if (controller && render_object)
        PresentationControllerPtr(controller)->slot = uint32_t(RenderObjectPtr(render_object)->slot);
    return block;
}
TITLE_FUNCTION_SYNTHETIC(CreateNamedPresentationObject2);

NamedPresentationObjectPtr DeleteNamedPresentationObject2(Guest& g, NamedPresentationObjectPtr object,
                                                          uint32_t flags) {
    // The pair is destroyed before the block is freed, because the block holds both addresses.
    DestructPresentationPair(g, object.address(), kNamedPresentationObject2Vtable);
    // Flags of 1 or 3 free the block, 0 or 2 leave it to the caller. The address comes back either
    // way and must not be read after a free.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteNamedPresentationObject2);

namespace {
// Puts the delete's guest entry into slot 0 of the vtable, where a virtual delete looks for it.
const TitleDatum kNamedPresentationObjectData[] = {
    DatumU32("named presentation object 2 vtable: delete", kNamedPresentationObject2Vtable,
             GuestAddressOf<&DeleteNamedPresentationObject2>(), data_origin::C),
};
TITLE_DATA_TABLE(kNamedPresentationObjectData);
}  // namespace

}  // namespace title
