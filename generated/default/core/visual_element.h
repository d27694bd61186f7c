#pragma once
// The title's own UI element class: three text properties, the first two of
// which name a cue and its group in the sound engine's cue table. A new cue
// text fires the cue unless the element's own answer to message 2038 says to
// stay silent.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct TitleVisualElement {
    be<uint32_t> vtable;
    be<uint32_t> handle;
    be<uint32_t> cue_text;  // owned UTF-16 texts, or 0
    be<uint32_t> group_text;
    be<uint32_t> extra_text;
    be<int32_t> group_index;
    be<int32_t> cue_index;
};
static_assert(sizeof(TitleVisualElement) == 28);

constexpr uint32_t kVisualElementVtable = 0x820154dc;
constexpr uint32_t kSilenceQueryMessage = 2038;
constexpr uint32_t kInvalidArgument = 0x80070057;

void ConstructTitleVisualElement(Guest& g, GuestPtr<TitleVisualElement> element);
GuestPtr<TitleVisualElement> DeleteTitleVisualElement(Guest& g, GuestPtr<TitleVisualElement> element,
                                                      uint32_t flags);
uint32_t SetVisualElementCue(Guest& g, uint32_t ignored, uint32_t handle, uint32_t value);
uint32_t SetVisualElementGroup(Guest& g, uint32_t ignored, uint32_t handle, uint32_t value);
uint32_t SetVisualElementExtra(Guest& g, uint32_t ignored, uint32_t handle, uint32_t value);
// The properties' defaults: a string value without text, each kept in one
// static that is built (and given its exit teardown) on the first call.
uint32_t GetVisualElementPropDefaultA(Guest& g);
uint32_t GetVisualElementPropDefaultB(Guest& g);
uint32_t GetVisualElementPropDefaultC(Guest& g);
constexpr uint32_t kVisualElementDefaults = 0x84670100 - 0x20;  // three values of 8 bytes, three built bytes
uint32_t OnVisualElementMessage(Guest& g, GuestPtr<TitleVisualElement> element, uint32_t message);
// Operation 0 of the element's table: the id of the UiMessage at `message`,
// then OnVisualElementMessage.
uint32_t ProcessVisualElementMessage(Guest& g, GuestPtr<TitleVisualElement> element, uint32_t message);

}  // namespace title
