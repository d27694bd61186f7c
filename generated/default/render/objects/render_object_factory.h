#pragma once
// Render objects made by class name: the name is compared with the fifteen
// class names in a fixed order, and the first class whose name equals it is
// allocated and constructed. The object is not attached to a layer.

#include <cstdint>

#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"

namespace title {

inline constexpr uint32_t kRenderObjectClassCount = 15;

// One class the factory can make.
struct RenderObjectClass {
    uint32_t name;  // guest text the factory compares
    uint32_t size;  // bytes allocated
    // The constructor's guest entry (this) -> this.
    uint32_t (*constructor)();
};

// The classes in the factory's order (class numbers 1 to 15).
const RenderObjectClass& RenderObjectClassAt(uint32_t number);

// The new object, or 0 when no class has that name, the manager is not
// initialised, the name is null or the allocation failed.
uint32_t CreateRenderObjectByName(Guest& g, RenderManagerPtr manager, GuestPtr<char> name);

}  // namespace title
