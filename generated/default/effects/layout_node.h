#pragma once
// A loading screen of the layout file and the elements shown on it: a UI
// scene shown in UI layer 1 while the screen is up, an image at a position,
// or a text in the title language (layout_text.h). Each element is shown only
// in the game regions its mask names.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generated/default/effects/definition_node.h"
#include "generated/default/title_function.h"

namespace title {

constexpr int32_t kMaxLayoutElements = 16;
constexpr int32_t kLayoutRegionCount = 6;

enum LayoutElementKind : int32_t { kLayoutElementScene = 0, kLayoutElementImage = 1, kLayoutElementText = 2 };

struct LayoutElement {
    effects::DefinitionNode node;  // parent: the screen
    be<int32_t> kind;              // LayoutElementKind
    be<uint32_t> regionMask;       // bit i: shown in game region i (0 to 5)
};
static_assert(sizeof(LayoutElement) == 16);
using LayoutElementPtr = GuestPtr<LayoutElement>;

// A scene element keeps nothing: its scene lives in UI layer 1.
using LayoutSceneElement = LayoutElement;

struct LayoutImage {
    LayoutElement element;
    be<float> x;
    be<float> y;
    be<uint32_t> image;  // kind-1 registry object, or 0
};
static_assert(sizeof(LayoutImage) == 28);
using LayoutImagePtr = GuestPtr<LayoutImage>;

struct LayoutNode {
    effects::DefinitionNode node;  // parent: null for a top-level screen
    be<int32_t> elementCount;
    GuestPtr<LayoutElement> elements[kMaxLayoutElements];  // owned, in file order; an entry may be null
    be<float> clearColour[4];
    be<float> fadeInTime;
    be<float> holdTime;
    be<float> fadeOutTime;
    uint8_t holdUntilStop;    // nonzero: the hold lasts until the worker is told to stop
    uint8_t hasSceneElement;  // a scene element was created under the screen
    uint8_t reserved[2];
};
static_assert(sizeof(LayoutNode) == 108);
static_assert(offsetof(LayoutNode, clearColour) == 76);
using LayoutNodePtr = GuestPtr<LayoutNode>;

// Whether `name` is the keyword `keyword` of the layout's keyword table
// (compared byte by byte, case-sensitively).
bool IsLayoutKeyword(GuestPtr<char> name, uint32_t keyword);

LayoutNodePtr ConstructLayoutNode(Guest& g, LayoutNodePtr node, effects::DefinitionNodePtr parent);
void SetLayoutNodeAttribute(Guest& g, LayoutNodePtr node, GuestPtr<char> name, GuestPtr<char> value);
// The new element, or null when the name is unknown or the screen is full.
LayoutElementPtr CreateLayoutNodeChild(Guest& g, LayoutNodePtr node, GuestPtr<char> name);
void DestroyLayoutNodeBody(Guest& g, LayoutNodePtr node);
LayoutNodePtr DestroyLayoutNode(Guest& g, LayoutNodePtr node, uint32_t flags);

LayoutElementPtr ConstructLayoutElement(Guest& g, LayoutElementPtr element, LayoutNodePtr parent);
void ParseRegionMask(Guest& g, LayoutElementPtr element, GuestPtr<char> text);
// 1 when the element is shown in game region `region`; 0 for a region outside 0 to 31.
uint32_t IsMaskBitSet(Guest& g, LayoutElementPtr element, int32_t region);

void SetSceneElementAttribute(Guest& g, LayoutElementPtr element, GuestPtr<char> name, GuestPtr<char> value);
void SetImageAttribute(Guest& g, LayoutImagePtr element, GuestPtr<char> name, GuestPtr<char> value);

}  // namespace title
