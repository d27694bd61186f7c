#include "generated/default/app/title_app.h"

#include "generated/default/core/alloc.h"

namespace title {

void ConstructTitleApp(Guest&, uint32_t app) {
    Store32(app, kTitleAppVtable);
    for (uint32_t i = 0; i < 10; ++i) Store32(app + 0x34 + 4 * i, 0);
}
TITLE_FUNCTION(0x820d0380, ConstructTitleApp);

void DestroyTitleApp(Guest&, uint32_t app) {
    // Back to the base class: the derived parts are gone.
    Store32(app, kTitleAppBaseVtable);
}
TITLE_FUNCTION(0x820d0470, DestroyTitleApp);

uint32_t DeleteTitleAppBase(Guest& g, uint32_t object, uint32_t flags) {
    Store32(object, kTitleAppBaseVtable);
    if (flags & 1) FreeTracked(g, object);
    return object;
}
TITLE_FUNCTION(0x820cd370, DeleteTitleAppBase);

}  // namespace title
