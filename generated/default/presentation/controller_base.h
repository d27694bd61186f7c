#pragma once
// The base of every presentation controller: the main-thread half of a drawn
// element, linked into the one controller list that the per-frame update
// walks, created by class name beside its paired render object.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/counted_list.h"
#include "generated/default/title_function.h"

namespace title {

struct PresentationController {
    be<uint32_t> vtable;
    be<uint32_t> slot;  // RenderSlotHandle of the paired render object; 0 until the owner copies it
    be<uint32_t> node;  // ListNode, 0 when its allocation failed
};
static_assert(sizeof(PresentationController) == 12);

using PresentationControllerList = CountedList;
using PresentationControllerPtr = GuestPtr<PresentationController>;

// Virtual slots of every controller class.
inline constexpr uint32_t kControllerDestroySlot = 0;
inline constexpr uint32_t kControllerUpdateSlot = 1;
inline constexpr uint32_t kControllerAsSideFigureSlot = 2;
inline constexpr uint32_t kControllerAsPresentationStateSlot = 3;
inline constexpr uint32_t kControllerAsStatusSlot = 4;
inline constexpr uint32_t kControllerAsSideModelSlot = 5;

// The list the global points at, 0 before creation and after release.
GuestPtr<PresentationControllerList> PresentationControllers();

PresentationControllerPtr ConstructPresentationController(Guest& g, PresentationControllerPtr controller);
void DestructPresentationController(Guest& g, PresentationControllerPtr controller);
// The base class's destroy operation: the destructor, then the free when flag bit 0 is set.
PresentationControllerPtr DeletePresentationController(Guest& g, PresentationControllerPtr controller,
                                                       uint32_t flags);

void CreatePresentationControllerList(Guest& g);
// Frees the list and clears the global; a list that still holds controllers is
// reported, and its nodes are left to their controllers.
void ReleasePresentationControllerList(Guest& g);
// Unlinks the controller's node (when it has one and a list exists), then runs
// its destroy operation with flags 1. A null controller is reported.
void DestroyPresentationController(Guest& g, PresentationControllerPtr controller);

}  // namespace title
