#pragma once
// The destructor body of the title's UI element class: releases the element's
// three owned texts; the record itself stays allocated.

#include "generated/default/core/visual_element.h"

namespace title {

void DestroyTitleVisualElement(Guest& g, GuestPtr<TitleVisualElement> element);

}  // namespace title
