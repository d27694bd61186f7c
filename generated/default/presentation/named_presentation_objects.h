#pragma once
// Presentation elements made by class name: a render object attached to its
// layer and the presentation controller of the same name, kept together in a
// small record that the caller allocated.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct NamedPresentationObject {
    be<uint32_t> vtable;  // slot 0: deleting destructor
    be<uint32_t> render_object;
    be<uint32_t> controller;
};
static_assert(sizeof(NamedPresentationObject) == 12);

using NamedPresentationObjectPtr = GuestPtr<NamedPresentationObject>;

inline constexpr uint32_t kNamedPresentationObject2Vtable = 0x840DA1C0;
inline constexpr int32_t kNamedPresentationObject2Layer = 5;

// The match event scene: its render object on layer 5 and its controller.
// Gives the block.
NamedPresentationObjectPtr CreateNamedPresentationObject2(Guest& g, NamedPresentationObjectPtr block);
// Slot 0: the controller, then the render object; bit 0 of flags frees the block.
NamedPresentationObjectPtr DeleteNamedPresentationObject2(Guest& g, NamedPresentationObjectPtr object,
                                                          uint32_t flags);

}  // namespace title
