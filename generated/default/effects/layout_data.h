#pragma once
// Where the loading-screen layout and the resource lists keep their cursor,
// virtual tables, keywords, constants and messages: a block of the title-data
// region (0x8479D000 to 0x8479DFFF) that nothing else uses. layout_data.cpp
// lists the texts' values; each virtual table is listed beside the functions
// it holds.

#include <cstdint>

namespace title::effects_data {

// The layout file's cursor: the node receiving the reader's events.
constexpr uint32_t kCurrentLayoutNode = 0x8479d000;

// Virtual tables of the layout's node classes (five slots each) and of the
// reader handlers (two slots each).
constexpr uint32_t kLayoutResourceRefVtable = 0x8479d100;
constexpr uint32_t kLayoutNodeVtable = 0x8479d120;
constexpr uint32_t kLayoutSceneElementVtable = 0x8479d140;
constexpr uint32_t kLayoutImageVtable = 0x8479d160;
constexpr uint32_t kLayoutTextVtable = 0x8479d180;
constexpr uint32_t kLayoutElementHandlerVtable = 0x8479d1a0;
constexpr uint32_t kLayoutAttributeHandlerVtable = 0x8479d1a8;
constexpr uint32_t kLayoutEndHandlerVtable = 0x8479d1b0;
constexpr uint32_t kResourceListElementHandlerVtable = 0x8479d1b8;
constexpr uint32_t kResourceListAttributeHandlerVtable = 0x8479d1c0;
constexpr uint32_t kResourceListEndHandlerVtable = 0x8479d1c8;

// Seconds of a screen's hold phase when the file gives none.
constexpr uint32_t kLayoutDefaultHoldTime = 0x8479d1e0;

// Keywords, 16 bytes apart. One text serves every reader that names the
// same thing (the image keyword is the layout's image reference, the image
// element's attribute and the resource list's kind-1 element).
enum LayoutKeyword : uint32_t {
    kLayoutKeywordImage,
    kLayoutKeywordFont,
    kLayoutKeywordScreen,
    kLayoutKeywordPath,
    kLayoutKeywordKeep,
    kLayoutKeywordColour,
    kLayoutKeywordFadeIn,
    kLayoutKeywordHold,
    kLayoutKeywordFadeOut,
    kLayoutKeywordHoldUntilStop,
    kLayoutKeywordScene,
    kLayoutKeywordText,
    kLayoutKeywordPosition,
    kLayoutKeywordRegion,
    kLayoutKeywordScale,
    kLayoutKeywordLanguage0,  // six language keywords, in the order they are compared
    kLayoutKeywordRegion0 = kLayoutKeywordLanguage0 + 6,  // six region keywords, bits 0 to 5
    kResourceListKeywordRoot = kLayoutKeywordRegion0 + 6,
    kResourceListKeywordModel,
    kResourceListKeywordKind4,
    kResourceListKeywordAltKind,
    kResourceListSeriesMarker,  // one character
    kResourceListNumberFormat,  // formats one integer
    kLayoutKeywordCount,
};
constexpr uint32_t kLayoutKeywords = 0x8479d200;
constexpr uint32_t LayoutKeyword(uint32_t k) { return kLayoutKeywords + 16 * k; }

// The region text every element's mask is parsed from at construction.
constexpr uint32_t kLayoutDefaultRegionText = 0x8479d500;

// Messages, 64 bytes apart.
constexpr uint32_t kLayoutMessages = 0x8479d600;
constexpr uint32_t LayoutMessage(uint32_t i) { return kLayoutMessages + 64 * i; }
constexpr uint32_t kLayoutFullFormat = LayoutMessage(0);                 // %s %d: the keyword, the capacity
constexpr uint32_t kLayoutElementsFullFormat = LayoutMessage(1);         // %d: the capacity
constexpr uint32_t kLayoutNameTooLongFormat = LayoutMessage(2);          // %s: the name
constexpr uint32_t kResourceListSeriesFormat = LayoutMessage(3);         // %s: the path
constexpr uint32_t kResourceListNameTooLongFormat = LayoutMessage(4);    // %s: the path
constexpr uint32_t kResourceListSeriesTooLongFormat = LayoutMessage(5);  // %s %d: the path, the limit

}  // namespace title::effects_data
