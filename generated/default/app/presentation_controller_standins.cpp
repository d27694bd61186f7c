/*
 * Builds two controller kinds on a common base and fills the class table of the animated one. Each
 * constructor runs the base constructor, zeroes the bytes behind the base, sets its few nonzero
 * fields and installs its table last. Through the animated table, destroying runs the base
 * destructor, updating has no effect and the class queries answer 0.
 */
#include "generated/default/app/presentation_controller_standins.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

// `size` is that of the whole object, base included. It must not be smaller than the base, or the
// unsigned subtraction wraps to a huge length.
void ClearAfterBase(PresentationControllerPtr c, uint32_t size) {
    std::memset(GuestToHost(c.address() + sizeof(PresentationController)), 0,
                size - sizeof(PresentationController));
}

}  // namespace

PresentationControllerPtr CreateAnimatedPresentationController(Guest& g, PresentationControllerPtr c) {
    ConstructPresentationController(g, c);
    ClearAfterBase(c, kAnimatedPresentationControllerSize);
    // Stored after the clear, so that the clear cannot wipe it.
    Store32(c.address() + 12, 0xFFFFFFFFu);  // no level seen yet
    c->vtable = kAnimatedPresentationControllerVtable;
    return c;
}
TITLE_FUNCTION_SYNTHETIC(CreateAnimatedPresentationController);

PresentationControllerPtr ConstructModelPresentationController(Guest& g, PresentationControllerPtr c) {
    ConstructPresentationController(g, c);
    ClearAfterBase(c, kModelPresentationControllerSize);
    Store8(c.address() + 36, 1);
    // Set after the base constructor has run, so the object ends up with this class's table
    // whatever the base stored.
    c->vtable = kModelPresentationControllerVtable;
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructModelPresentationController);

namespace {

PresentationControllerPtr DeleteAppController(Guest& g, PresentationControllerPtr c, uint32_t flags) {
    DestructPresentationController(g, c);
    // The base destructor needs the object's memory, so the free comes second and only when bit 0
    // is set.
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION_SYNTHETIC(DeleteAppController);

void UpdateAppControllerNotBuilt(Guest&, uint32_t, float, float) {}
TITLE_FUNCTION_SYNTHETIC(UpdateAppControllerNotBuilt);

// A class query answers with the object's own address for a match and 0 for a mismatch, so the
// result serves as both test and pointer.
uint32_t AppControllerItself(Guest&, uint32_t c) { return c; }
TITLE_FUNCTION_SYNTHETIC(AppControllerItself);
uint32_t AppControllerNotThatClass(Guest&, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(AppControllerNotThatClass);

using data_origin::C;
// Lays out six consecutive 4-byte entries, at +0 to +20. `side_model` affects only the last one,
// choosing which of the two query answers it gives.
#define KEL_APP_CONTROLLER_TABLE(Name, vtable, side_model)                                                   \
    DatumU32(Name " vtable: destroy", (vtable), GuestAddressOf<&DeleteAppController>(), C),                  \
        DatumU32(Name " vtable: update", (vtable) + 4, GuestAddressOf<&UpdateAppControllerNotBuilt>(), C),   \
        DatumU32(Name " vtable: as side figure", (vtable) + 8, GuestAddressOf<&AppControllerNotThatClass>(), \
                 C),                                                                                         \
        DatumU32(Name " vtable: as presentation state", (vtable) + 12,                                       \
                 GuestAddressOf<&AppControllerNotThatClass>(), C),                                           \
        DatumU32(Name " vtable: as status", (vtable) + 16, GuestAddressOf<&AppControllerNotThatClass>(), C), \
        DatumU32(Name " vtable: as side model", (vtable) + 20,                                               \
                 (side_model) ? GuestAddressOf<&AppControllerItself>()                                       \
                              : GuestAddressOf<&AppControllerNotThatClass>(),                                \
                 C)

// With the table at 0x8200e9ec, the destroy entry sits at that address and the last query at
// 0x8200ea00.
const TitleDatum kAppControllerTables[] = {
    KEL_APP_CONTROLLER_TABLE("animated presentation controller", kAnimatedPresentationControllerVtable,
                             false),
};
TITLE_DATA_TABLE(kAppControllerTables);
#undef KEL_APP_CONTROLLER_TABLE

}  // namespace

}  // namespace title
