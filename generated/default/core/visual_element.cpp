/*
 * Keeps three texts for a UI element and fires a sound cue when the cue text changes. Each
 * property setter turns a handle into its element, checks the value and stores an owned copy of
 * the text. The cue setter then resolves group and cue to indices in the installed named table,
 * asks the element by message whether to stay silent, and otherwise adds the entry. The group has
 * to be set before the cue, because a cue is searched within its group and an unchanged cue text
 * is not looked up again.
 */
#include "generated/default/core/visual_element.h"

#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/effects/sound_cue_table.h"
#include "generated/default/models/visual_element_teardown.h"
#include "generated/default/sdk/crt/crt_startup.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/title_data.h"
#include "generated/default/users/named_table.h"

namespace title {

namespace {

// Guest address of the format text; kVisualElementData below supplies the text for it.
constexpr uint32_t kMissingCueFormat = 0x846700c0;

// Counts 16-bit units up to the terminator, which is not included. The address must not be 0.
uint32_t WideLength(uint32_t text) {
    uint32_t n = 0;
    while (Load16(text + 2 * n) != 0) ++n;
    return n;
}

// Frees the field's text and stores a copy of `text` (0 for none). When the
// copy cannot be allocated the field stays empty.
void StoreText(Guest& g, GuestPtr<be<uint32_t>> field, uint32_t text, bool empty_is_none) {
    // The old text is freed before the new one is read, so `text` must not be the buffer that the
    // field already holds.
    FreeTracked(g, *field);
    *field = 0;
    // Only the cue setter passes empty_is_none. An empty group or extra text is stored as a lone
    // terminator, so its field is nonzero.
    if (!text || (empty_is_none && Load16(text) == 0)) return;
    const uint32_t length = WideLength(text);
    // Two bytes per unit plus the terminator: a text of three characters takes 2 * (3 + 1) = 8
    // bytes.
    const uint32_t copy = AllocTracked(g, 2 * (length + 1));
    if (!copy) return;
    std::memcpy(GuestToHost(copy), GuestToHost(text), 2 * (length + 1));
    *field = copy;
}

// Equal only if both texts reach their terminators together: "ab" and "abc" part at index 2, where
// 0 meets 'c'. Both addresses must be nonzero.
bool SameText(uint32_t a, uint32_t b) {
    uint32_t i = 0;
    for (; Load16(a + 2 * i) == Load16(b + 2 * i); ++i) {
        if (Load16(a + 2 * i) == 0) return true;
    }
    return false;
}

// A narrow copy on the guest stack (characters above 0xFF become '?').
struct NarrowText {
    // A zero address gives an empty string, which still needs one byte for its terminator.
    NarrowText(Guest& g, uint32_t wide) : buffer(g, wide ? WideLength(wide) + 1 : 1) {
        const uint32_t n = wide ? WideLength(wide) : 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t c = Load16(wide + 2 * i);
            Store8(buffer.address() + i, c < 0x100 ? uint8_t(c) : uint8_t('?'));
        }
        Store8(buffer.address() + n, 0);
    }
    StackBuffer buffer;
};

// The four bytes behind the message are its data: the receiver's answer is read from there after
// the send. The return value is the result of the send itself, and `answer` may be null when only
// that matters.
uint32_t SendSilenceQuery(Guest& g, uint32_t handle, uint32_t* answer) {
    StackBuffer block(g, sizeof(xui::UiMessage) + 4);
    auto message = block.As<xui::UiMessage>();
    message->size = sizeof(xui::UiMessage);
    message->id = kSilenceQueryMessage;
    message->data_size = 4;
    message->data = block.address() + sizeof(xui::UiMessage);
    const uint32_t result = xui::UiSendMessage(g, handle, message.address());
    if (answer) *answer = Load32(block.address() + sizeof(xui::UiMessage));
    return result;
}

// The lookup's own result is not examined; a zero left in the slot becomes a null element, which
// the setters refuse.
GuestPtr<TitleVisualElement> ElementOf(Guest& g, uint32_t handle) {
    StackBuffer object(g, 4);
    xui::UiLookupObject(handle, object.address());
    return GuestPtr<TitleVisualElement>(Load32(object.address()));
}

// The type is read only after the address is known to be nonzero. The string inside may still be
// 0, which the setters take as a request to clear the text.
bool ValidString(uint32_t handle, uint32_t value) {
    return handle != 0 && value != 0 && GuestPtr<xui::UiPropertyValue>(value)->type == xui::kPropertyString;
}

}  // namespace

// The texts must start at 0 because StoreText frees whatever a field holds. An index of -1 stands
// for no entry found.
void ConstructTitleVisualElement(Guest&, GuestPtr<TitleVisualElement> e) {
    e->vtable = kVisualElementVtable;
    e->handle = 0;
    e->cue_text = 0;
    e->group_text = 0;
    e->extra_text = 0;
    e->group_index = -1;
    e->cue_index = -1;
}
TITLE_FUNCTION(0x8211ab60, ConstructTitleVisualElement);

// Bit 0 of flags also frees the element's memory, after the teardown that still needs it. The
// returned pointer is then just the old address.
GuestPtr<TitleVisualElement> DeleteTitleVisualElement(Guest& g, GuestPtr<TitleVisualElement> e,
                                                      uint32_t flags) {
    DestroyTitleVisualElement(g, e);
    if (flags & 1) CallGuest(g, GuestAddressOf<&FreeTracked>(), e.address());
    return e;
}
TITLE_FUNCTION(0x8211a870, DeleteTitleVisualElement);

uint32_t SetVisualElementCue(Guest& g, uint32_t, uint32_t handle, uint32_t value) {
    if (!ValidString(handle, value)) return kInvalidArgument;
    GuestPtr<TitleVisualElement> e = ElementOf(g, handle);
    if (!e) return kInvalidArgument;
    const uint32_t text = GuestPtr<xui::UiPropertyValue>(value)->string;
    // Setting the same text again neither sends the query nor fires the cue; the text has to
    // change in between.
    if (e->cue_text != 0u && text && SameText(e->cue_text, text)) return 0;
    StoreText(g, GuestPtr<be<uint32_t>>(e.address() + 8), text, true);
    // Reached with no text when it was cleared or its copy could not be allocated. Both indices
    // keep their earlier values.
    if (e->cue_text == 0u) return 0;
    const uint32_t table = GetInstalledNamedTable(g);
    int32_t group = -1, cue = -1;
    if (table && e->group_text != 0u) {
        NarrowText name(g, e->group_text);
        group = FindEntryByName(g, NamedTablePtr(table), name.buffer.As<char>());
    }
    e->group_index = group;
    NarrowText cue_name(g, e->cue_text);
    // Without a table, a group text or a matching group, the search is skipped and cue stays -1.
    if (group != -1) cue = FindEntryChildByName(g, NamedTablePtr(table), group, cue_name.buffer.As<char>());
    e->cue_index = cue;
    uint32_t answer = 0;
    // Sent before the test for a missing cue, so the element receives the query even when the name
    // is unknown.
    const uint32_t sent = SendSilenceQuery(g, e->handle, &answer);
    if (cue == -1) {
        DebugPrintfPrefixed(g, kMissingCueFormat, cue_name.buffer.address());
        return 0;
    }
    // The cue fires only if the send succeeded and bit 0 of the answer is clear.
    if (sent == 0 && (answer & 1) == 0 && group >= 0)
        AddNamedTableEntry(g, NamedTablePtr(table), group, cue, 0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(SetVisualElementCue);

uint32_t SetVisualElementGroup(Guest& g, uint32_t, uint32_t handle, uint32_t value) {
    if (!ValidString(handle, value)) return kInvalidArgument;
    GuestPtr<TitleVisualElement> e = ElementOf(g, handle);
    if (!e) return kInvalidArgument;
    StoreText(g, GuestPtr<be<uint32_t>>(e.address() + 12), GuestPtr<xui::UiPropertyValue>(value)->string,
              false);
    // The unchanged cue text goes back through the cue setter, which returns at
    // once for a text it already holds.
    if (e->cue_text != 0u) {
        // The temporary value borrows the element's own cue_text. This works because the cue
        // setter compares the texts and returns before StoreText could free it.
        StackBuffer temp(g, sizeof(xui::UiPropertyValue));
        auto v = temp.As<xui::UiPropertyValue>();
        v->type = xui::kPropertyString;
        v->string = e->cue_text;
        SetVisualElementCue(g, 0, handle, temp.address());
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(SetVisualElementGroup);

// Only stores the text; no lookup or message follows.
uint32_t SetVisualElementExtra(Guest& g, uint32_t, uint32_t handle, uint32_t value) {
    if (!ValidString(handle, value)) return kInvalidArgument;
    GuestPtr<TitleVisualElement> e = ElementOf(g, handle);
    if (!e) return kInvalidArgument;
    StoreText(g, GuestPtr<be<uint32_t>>(e.address() + 16), GuestPtr<xui::UiPropertyValue>(value)->string,
              false);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(SetVisualElementExtra);

namespace {

// Three values of 8 bytes fill offsets 0 to 23, and the built bytes follow: for i = 2 the value is
// at 16 and its byte at 26.
uint32_t DefaultValue(uint32_t i) { return kVisualElementDefaults + 8 * i; }
uint32_t DefaultBuilt(uint32_t i) { return kVisualElementDefaults + 24 + i; }

// One instance per index, so that each can be registered as an exit function that takes no index.
template <uint32_t I>
void ClearDefaultValue(Guest&) {
    GuestPtr<xui::UiPropertyValue> v(DefaultValue(I));
    // A default never holds text, so there is no string to give back.
    if (v->type == xui::kPropertyString) v->string = 0;
    v->type = 0;
}

// The built byte makes sure the exit function is registered once. The value itself is rewritten on
// every call, so a change made through an earlier returned address does not last.
template <uint32_t I>
uint32_t GetDefault(Guest&) {
    if (!Load8(DefaultBuilt(I))) {
        Store8(DefaultBuilt(I), 1);
        crt::Atexit(GuestAddressOf<&ClearDefaultValue<I>>());
    }
    GuestPtr<xui::UiPropertyValue> v(DefaultValue(I));
    v->type = xui::kPropertyString;
    v->string = 0;
    return DefaultValue(I);
}

}  // namespace

TITLE_FUNCTION_SYNTHETIC(ClearDefaultValue<0>);
TITLE_FUNCTION_SYNTHETIC(ClearDefaultValue<1>);
TITLE_FUNCTION_SYNTHETIC(ClearDefaultValue<2>);

uint32_t GetVisualElementPropDefaultA(Guest& g) { return GetDefault<0>(g); }
TITLE_FUNCTION_SYNTHETIC(GetVisualElementPropDefaultA);
uint32_t GetVisualElementPropDefaultB(Guest& g) { return GetDefault<1>(g); }
TITLE_FUNCTION_SYNTHETIC(GetVisualElementPropDefaultB);
uint32_t GetVisualElementPropDefaultC(Guest& g) { return GetDefault<2>(g); }
TITLE_FUNCTION_SYNTHETIC(GetVisualElementPropDefaultC);

// Other messages return 0 unhandled. For these two the caller gets the result of the send, not the
// answer to the query.
uint32_t OnVisualElementMessage(Guest& g, GuestPtr<TitleVisualElement> e, uint32_t message) {
    if (message != 20 && message != 15) return 0;
    return SendSilenceQuery(g, e->handle, nullptr);
}
TITLE_FUNCTION_SYNTHETIC(OnVisualElementMessage);

uint32_t ProcessVisualElementMessage(Guest& g, GuestPtr<TitleVisualElement> e, uint32_t message) {
    return OnVisualElementMessage(g, e, GuestPtr<xui::UiMessage>(message)->id);
}
TITLE_FUNCTION_SYNTHETIC(ProcessVisualElementMessage);

namespace {
// Entries are four bytes wide, so operation 2 lies at offset 8. The address is the one that the
// constructor stores in the element.
const TitleDatum kVisualElementData[] = {
    // The framework reaches the element through operation 0 (its message map);
    // its destroy function deletes it through operation 2.
    DatumU32("core: visual element vtable: message map", kVisualElementVtable,
             GuestAddressOf<&ProcessVisualElementMessage>(), DataOrigin::Chosen),
    DatumU32("core: visual element vtable: delete", kVisualElementVtable + 8,
             GuestAddressOf<&DeleteTitleVisualElement>(), DataOrigin::Chosen),
    DatumText("core: visual element missing cue format", kMissingCueFormat, "Sound cue not found: %s",
              DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kVisualElementData);
}  // namespace

}  // namespace title
