/*
 * Makes a controller record for one accepted class name and supplies the two functions its table
 * points at. The creator clears the record, stores the table address in the first word and marks
 * the render handle as unset. The data table fills both table words with guest addresses, so a
 * virtual call on the record reaches the delete or the empty update.
 */
#include "generated/default/presentation/presentation_controller_factory.h"

#include "generated/default/core/alloc.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

constexpr uint32_t kFigureClassName = objects_data::kClassNames[2];

uint32_t DeleteFigureController(Guest& g, uint32_t controller, uint32_t flags) {
    if (flags & 1) FreeTracked(g, controller);
    // The address comes back even when the record was just freed, so it must not be read through
    // then.
    return controller;
}
TITLE_FUNCTION_SYNTHETIC(DeleteFigureController);

void UpdateFigureController(Guest&, uint32_t, float, float) {}
TITLE_FUNCTION_SYNTHETIC(UpdateFigureController);

const TitleDatum kFigureControllerTable[] = {
    DatumU32("figure controller vtable: delete", kFigureControllerVtable,
             GuestAddressOf<&DeleteFigureController>(), data_origin::C),
    DatumU32("figure controller vtable: update", kFigureControllerVtable + 4,
             GuestAddressOf<&UpdateFigureController>(), data_origin::C),
};
TITLE_DATA_TABLE(kFigureControllerTable);

}  // namespace

uint32_t CreatePresentationControllerByName(Guest& g, GuestPtr<char> name, uint32_t) {
    if (!name || crt::Strcmp(name.address(), kFigureClassName) != 0) return 0;
    const uint32_t controller = AllocTracked(g, kFigureControllerSize);
    if (controller == 0) return 0;
    // The clear must precede the two stores below, or it would wipe them.
    crt::Memset(controller, 0, kFigureControllerSize);
    Store32(controller, kFigureControllerVtable);
    Store32(controller + 4, 0xFFFFFFFFu);  // no render data until the creator hands its handle
    return controller;
}

}  // namespace title
