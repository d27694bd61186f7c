// The side model controller's constructor; its class table and operations are
// the presentation's (presentation/side_model_controller.cpp).

#include <cstring>

#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/presentation/side_model_controller.h"

namespace title {

PresentationControllerPtr ConstructModelPresentationController(Guest& g, PresentationControllerPtr base) {
    ConstructPresentationController(g, base);
    const SideModelControllerPtr c(base.address());
    // The rest starts cleared: the destructor releases only the player, pose,
    // weights and clips it finds set.
    std::memset(GuestToHost(base.address() + sizeof(PresentationController)), 0,
                sizeof(SideModelController) - sizeof(PresentationController));
    c->visible = 1;
    c->fadeValue = LoadF32(figure_group_data::kFloor);
    c->spareFlag = 0;
    c->trigger = 0;
    c->armed = 0;
    c->clipState = 0;
    c->base.vtable = kModelPresentationControllerVtable;
    return base;
}
TITLE_FUNCTION_SYNTHETIC(ConstructModelPresentationController);

}  // namespace title
