// The factory of presentation controllers: class names compared in a fixed
// order, the first equal name builds its class, and the new controller goes
// to the front of the controller list.

#include "generated/default/app/event_presentation_controller.h"
#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"

namespace title {

using namespace controller_data;

namespace {

// Chooses the call the factory makes: a constructor given the memory and the owner, a constructor
// given the memory alone, or the base constructor followed by a store of the class table.
enum class Build { WithOwner, Plain, BaseWithTable };

// One row per class name. `size` is exactly what the factory allocates, so it must cover
// everything the constructor writes.
struct ControllerClass {
    uint32_t name;
    uint32_t size;
    Build build;
    uint32_t (*constructor)();  // entry of the constructor; 0 for a base object
    uint32_t table;             // class table stored over the base's (BaseWithTable)
};

// Wraps constructors of different types in functions of one signature, so they fit a single field.
// The entry address is looked up when the factory calls the wrapper, not when the table is set up.
template <auto F>
uint32_t EntryOf() {
    return GuestAddressOf<F>();
}

// The first row with an equal name wins, so a second row under the same name would never be
// reached. Only the figure and the ball receive the owner; for the other rows it is dropped.
const ControllerClass kControllerClasses[] = {
    {kFigureControllerName, sizeof(FigureController), Build::WithOwner, &EntryOf<&ConstructFigureController>,
     0},
    {kBallControllerName, sizeof(BallController), Build::WithOwner, &EntryOf<&ConstructBallController>, 0},
    {kOverlayControllerName, sizeof(OverlayController), Build::Plain, &EntryOf<&ConstructOverlayController>,
     0},
    {kPlayStateControllerName, sizeof(PresentationController), Build::BaseWithTable, nullptr,
     kPlayStateControllerVtable},
    {kFigureGroupControllerName, kAnimatedPresentationControllerSize, Build::Plain,
     &EntryOf<&CreateAnimatedPresentationController>, 0},
    {kScoreControllerName, sizeof(PresentationController), Build::BaseWithTable, nullptr,
     kScoreControllerVtable},
    {kSlotListControllerName, kEventPresentationControllerSize, Build::Plain,
     &EntryOf<&ConstructEventPresentationController>, 0},
    {kSideFigureControllerName, sizeof(SideFigureController), Build::Plain,
     &EntryOf<&ConstructSideFigureController>, 0},
    {kPresentationStateName, sizeof(PresentationState), Build::Plain, &EntryOf<&ConstructPresentationState>,
     0},
    {kStatusControllerName, sizeof(StatusController), Build::Plain, &EntryOf<&ConstructStatusController>, 0},
    {kSideModelControllerName, kModelPresentationControllerSize, Build::Plain,
     &EntryOf<&ConstructModelPresentationController>, 0},
    {kClipFigureControllerName, sizeof(ClipFigureController), Build::Plain,
     &EntryOf<&ConstructClipFigureController>, 0},
};

// Compares byte by byte, case included, up to and including the terminating zero. A prefix is no
// match: "ab" against "abc" differs at index 2, where 0 meets 'c'.
bool SameName(GuestPtr<char> name, uint32_t class_name) {
    for (uint32_t i = 0;; ++i) {
        const char c = name[i];
        if (c != char(Load8(class_name + i))) return false;
        if (c == 0) return true;
    }
}

}  // namespace

PresentationControllerPtr CreatePresentationControllerByName(Guest& g, GuestPtr<char> name, uint32_t owner) {
    Assert(g, bool(name));
    if (!name) return PresentationControllerPtr(0u);
    for (const ControllerClass& entry : kControllerClasses) {
        if (!SameName(name, entry.name)) continue;
        PresentationControllerPtr controller(AllocTracked(g, entry.size));
        // A failed allocation ends the search with null; no later row is tried.
        if (!controller) return controller;
        switch (entry.build) {
            case Build::WithOwner:
                // The constructor's result replaces the allocated address, so a constructor that
                // gives 0 makes the factory return null and link nothing.
                controller = PresentationControllerPtr(
                    CallGuest<uint32_t>(g, entry.constructor(), controller.address(), owner));
                break;
            case Build::Plain:
                controller = PresentationControllerPtr(
                    CallGuest<uint32_t>(g, entry.constructor(), controller.address()));
                break;
            case Build::BaseWithTable:
                // The base constructor must come first, because the class table is meant to
                // replace the one it leaves.
                ConstructPresentationController(g, controller);
                controller->vtable = entry.table;
                break;
        }
        // Without a list (before creation or after release) nothing is linked;
        // the controller still works and destroys cleanly.
        GuestPtr<PresentationControllerList> list = PresentationControllers();
        // A controller whose node allocation failed is still returned, but it is not in the list,
        // so a walk of the list does not reach it. The key passed is 0.
        if (controller && controller->node != 0u && list)
            CallGuest(g, GuestAddressOf<&InsertCountedListNode>(), list.address(), 0u,
                      uint32_t(controller->node));
        return controller;
    }
    return PresentationControllerPtr(0u);
}
TITLE_FUNCTION_SYNTHETIC(CreatePresentationControllerByName);

}  // namespace title
