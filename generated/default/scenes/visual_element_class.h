#pragma once
// The custom element class's side of the registry: its property table, and the
// create and destroy functions the framework calls for it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kTitleVisualElementSize = 28;
constexpr uint32_t kVisualElementPropertyCount = 3;

// The static table of three property definitions, built on the first call;
// writes 3 to *out_count on every call.
uint32_t TitleVisualElementGetPropertyDefs(Guest& g, uint32_t out_count);
uint32_t TitleVisualElementCreateInstance(Guest& g, uint32_t element, uint32_t out);
// Operation 2 of the object's table, its deleting destructor, with flags 1.
uint32_t TitleVisualElementDestroyInstance(Guest& g, uint32_t object);

}  // namespace title
