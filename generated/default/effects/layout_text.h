#pragma once
// The text element of a loading screen: a text drawn at a position with a
// font and a scale, given once per language; the title language's text is
// selected when it is drawn, the first language's when it has none.

#include <cstdint>

#include "generated/default/effects/layout_node.h"

namespace title {

constexpr int32_t kLayoutTextSlots = 17;

struct LayoutText {
    LayoutElement element;
    be<float> x;
    be<float> y;
    be<uint32_t> font;                       // kind-2 registry object, or 0
    GuestPtr<char> texts[kLayoutTextSlots];  // per title language; each non-null text is owned
    be<float> scale;
};
static_assert(sizeof(LayoutText) == 100);
using LayoutTextPtr = GuestPtr<LayoutText>;

LayoutTextPtr ConstructLayoutText(Guest& g, LayoutTextPtr element, LayoutNodePtr parent);
void SetLayoutTextAttribute(Guest& g, LayoutTextPtr element, GuestPtr<char> name, GuestPtr<char> value);
void DestroyLayoutTextBody(Guest& g, LayoutTextPtr element);
LayoutTextPtr DestroyLayoutText(Guest& g, LayoutTextPtr element, uint32_t flags);
// The text for the title language, else the first language's; null (reported) when neither is set.
GuestPtr<char> SelectVariantEntry(Guest& g, LayoutTextPtr element);

}  // namespace title
