#pragma once
// The loading-screen layout: the image and font resources the loading screens
// need, kept registered while the layout exists, and the screens in file
// order. Filled from the layout file by LoadLayoutFile; the loading-screen
// worker reads it; DestroyLayoutContents empties it.

#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/effects/layout_node.h"
#include "generated/default/title_function.h"

namespace title {

constexpr int32_t kMaxLayoutImageRefs = 16;
constexpr int32_t kMaxLayoutFontRefs = 4;
constexpr int32_t kMaxLayoutScreens = 8;

struct LayoutResourceRef {
    effects::DefinitionNode node;  // parent: always null
    be<uint32_t> resource;         // registry object under the path, or 0
    uint8_t keepLoaded;            // nonzero: left registered when the reference is destroyed
    uint8_t reserved[3];
    be<int32_t> kind;  // 1 image, 2 font
};
static_assert(sizeof(LayoutResourceRef) == 20);
using LayoutResourceRefPtr = GuestPtr<LayoutResourceRef>;

// Allocated by the caller; no initialisation is needed before LoadLayoutFile.
// An entry whose allocation failed is null but counted.
struct Layout {
    be<int32_t> imageRefCount;
    LayoutResourceRefPtr imageRefs[kMaxLayoutImageRefs];
    be<int32_t> fontRefCount;
    LayoutResourceRefPtr fontRefs[kMaxLayoutFontRefs];
    be<int32_t> screenCount;
    LayoutNodePtr screens[kMaxLayoutScreens];
};
static_assert(sizeof(Layout) == 124);
using LayoutPtr = GuestPtr<Layout>;

// The layout file's cursor.
effects::DefinitionNodePtr CurrentLayoutNode();

LayoutPtr LoadLayoutFile(Guest& g, LayoutPtr layout, GuestPtr<char> path);
void DestroyLayoutContents(Guest& g, LayoutPtr layout);

// Each appends a new entry and returns it; null when its allocation failed or
// the array is full (then nothing is appended).
LayoutResourceRefPtr AddLayoutImageRef(Guest& g, LayoutPtr layout);
LayoutResourceRefPtr AddLayoutFontRef(Guest& g, LayoutPtr layout);
LayoutNodePtr AddLayoutScreen(Guest& g, LayoutPtr layout);

void SetResourceRefAttribute(Guest& g, LayoutResourceRefPtr ref, GuestPtr<char> name, GuestPtr<char> value);
void DestroyResourceRefBody(Guest& g, LayoutResourceRefPtr ref);
LayoutResourceRefPtr DestroyResourceRef(Guest& g, LayoutResourceRefPtr ref, uint32_t flags);

// The reader handlers. The element handler is {vtable, target layout}.
struct LayoutElementHandler {
    XmlHandler base;
    LayoutPtr target;
};
static_assert(sizeof(LayoutElementHandler) == 8);

void OnLayoutElement(Guest& g, GuestPtr<LayoutElementHandler> handler, GuestPtr<char> name);
void OnLayoutAttribute(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> name, GuestPtr<char> value);
void OnLayoutEnd(Guest& g, GuestPtr<XmlHandler> handler);

}  // namespace title
