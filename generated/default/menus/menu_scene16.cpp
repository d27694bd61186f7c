/*
 * Runs a single list row that keeps its own texts, option count and value, and answers the list's
 * text requests from them. Binding finds the five option items and the value control, hides the
 * items and shows the value; it happens at init if the expected child is present, or later through
 * BindAndRefresh. From then on each render message shows the stored value again, and a request for
 * text kind 4 also updates which items are visible. The setters only store, so a change appears
 * with the next message that reads it.
 */
#include "generated/default/menus/menu_scene16.h"

#include <algorithm>
#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/menus/menus_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {

constexpr uint32_t kRowVtable = scenes_data::SceneVtable(14);

GuestPtr<MenuScene16Object> Row(uint32_t object) { return GuestPtr<MenuScene16Object>(object); }

void ShowValue(GuestPtr<MenuScene16Object> row) {
    // The scale is read from title data on each call. The conversion saturates, so a product
    // beyond the int32 range ends at its limit instead of overflowing.
    const float product = float(row->value) * LoadF32(menus_data::kRowValueScale);
    xui::UiSetElementValue(row->value_element, SaturateToInt32(product));
}

// Binds the option items and the value control, hides every item and shows the value.
void BindRow(Guest& g, GuestPtr<MenuScene16Object> row) {
    // The byte offsets 0 to 16 step through option_items, four bytes per handle, so the array must
    // stay contiguous and in the order of the ids.
    BindMenuChildren(g, row->head.element,
                     {{row.At(&MenuScene16Object::option_items).address(), MenuText::kRowOption1Id},
                      {row.At(&MenuScene16Object::option_items).address() + 4, MenuText::kRowOption2Id},
                      {row.At(&MenuScene16Object::option_items).address() + 8, MenuText::kRowOption3Id},
                      {row.At(&MenuScene16Object::option_items).address() + 12, MenuText::kRowOption4Id},
                      {row.At(&MenuScene16Object::option_items).address() + 16, MenuText::kRowOption5Id},
                      {row.At(&MenuScene16Object::value_element).address(), MenuText::kRowValueId}});
    row->bound = 1;
    // All items start hidden whatever enabled_count holds; OnGetText shows the first ones when
    // kind 4 is next requested.
    for (uint32_t i = 0; i < kRowOptionItems; ++i) xui::UiSendShowMessage(g, row->option_items[i], 0);
    ShowValue(row);
}

}  // namespace

// The clearing must precede the text records' construction, since it would erase whatever that
// sets up. It also leaves bound at 0, which keeps OnUpdate away from the value control until a
// bind.
uint32_t MenuScene16::Construct(Guest& g, uint32_t object) {
    std::memset(GuestToHost(object), 0, kSize);
    GuestPtr<MenuScene16Object> row = Row(object);
    row->head.vtable = kRowVtable;
    ConstructTextRecord(g, row.At(&MenuScene16Object::first_text));
    ConstructTextRecord(g, row.At(&MenuScene16Object::second_text));
    ConstructTextRecord(g, row.At(&MenuScene16Object::third_text));
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::Construct);

// Frees the three text records in the reverse of their construction order.
void MenuScene16::Destruct(Guest& g, uint32_t object) {
    GuestPtr<MenuScene16Object> row = Row(object);
    row->head.vtable = kRowVtable;
    FreeTextRecord(g, row.At(&MenuScene16Object::third_text));
    FreeTextRecord(g, row.At(&MenuScene16Object::second_text));
    FreeTextRecord(g, row.At(&MenuScene16Object::first_text));
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::Destruct);

uint32_t MenuScene16::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene16::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::CreateInstance);

uint32_t MenuScene16::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene16::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::DestroyInstance);

uint32_t MenuScene16::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgRender:
            return OnUpdate(g, object);
        case xui::kMsgItemText:
            return OnGetText(g, object, MessageData(message), HandledWord(message));
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::ProcessMessage);

uint32_t MenuScene16::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene16Object> row = Row(object);
    const uint32_t element = row->head.element;
    StackBuffer child(g, 4);
    // A failed call or an empty result means the element has no scene child yet. It is then
    // prepared and asked once more.
    if (int32_t(xui::UiGetFirstSceneChild(element, child.address())) < 0 || Load32(child.address()) == 0) {
        xui::UiPrepareElement(element);
        xui::UiGetFirstSceneChild(element, child.address());
    }
    // Any other child leaves the row unbound and still returns 0. Its texts can be served in that
    // state, but the value and the option items stay untouched until BindAndRefresh is called.
    if (!IdIsMenuText(ElementIdOf(g, Load32(child.address())), MenuText::kRowChildId)) return 0;
    BindRow(g, row);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::OnInit);

uint32_t MenuScene16::OnUpdate(Guest&, uint32_t object) {
    GuestPtr<MenuScene16Object> row = Row(object);
    // Before a bind value_element is still 0, so there is no control to write to.
    if (row->bound) ShowValue(row);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::OnUpdate);

uint32_t MenuScene16::OnGetText(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    // Marked as handled before any check, so requests that end in an error status count as
    // answered too.
    Store32(handled, 1);
    if (data == 0) return kRowBadArgument;
    GuestPtr<MenuScene16Object> row = Row(object);
    const uint32_t kind = Load32(data + 4);
    // The answer is a text address, as every text request's answer is: the
    // text a record holds, not the record.
    switch (kind) {
        case 0:
            Store32(data + 12, row->first_text.chars);
            return 0;
        case 1:
            Store32(data + 12, row->second_text.chars);
            return 0;
        case 2:
            Store32(data + 12, row->third_text.chars);
            return 0;
        // Kind 4 doubles as the refresh of the option items. The count is clamped to 0 through 5
        // for the loop only: 7 shows all five, -2 shows none, and 3 shows items 0 to 2 and hides 3
        // and 4. Kind 3 has no case and ends in the assertion.
        case 4: {
            Store32(data + 12, LookupLocalizedString(g, GetUiManager(g), MenuTextAddress(MenuText::kRowKey)));
            if (row->bound) {
                const int32_t on = std::clamp<int32_t>(row->enabled_count, 0, kRowOptionItems);
                for (uint32_t i = 0; i < kRowOptionItems; ++i)
                    xui::UiSendShowMessage(g, row->option_items[i], int32_t(i) < on ? 1 : 0);
            }
            return 0;
        }
        default:
            AssertMsg(g, 0, MenuTextAddress(MenuText::kRowBadTextKind), kind);
            return kRowFailure;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::OnGetText);

// Binds without the child id test that OnInit makes, so the caller must know the row's children
// exist. Calling it on a bound row hides the option items again until the next kind 4 request.
void MenuScene16::BindAndRefresh(Guest& g, uint32_t object) { BindRow(g, Row(object)); }
TITLE_FUNCTION_SYNTHETIC(MenuScene16::BindAndRefresh);

// Replaces the record's text without notifying the list. The new text is seen once the list asks
// for kind 0 again; the other two setters work alike for kinds 1 and 2.
void MenuScene16::SetFirstText(Guest& g, uint32_t object, uint32_t text) {
    SetTextRecord(g, Row(object).At(&MenuScene16Object::first_text), text, -1);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::SetFirstText);
void MenuScene16::SetSecondText(Guest& g, uint32_t object, uint32_t text) {
    SetTextRecord(g, Row(object).At(&MenuScene16Object::second_text), text, -1);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::SetSecondText);
void MenuScene16::SetThirdText(Guest& g, uint32_t object, uint32_t text) {
    SetTextRecord(g, Row(object).At(&MenuScene16Object::third_text), text, -1);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::SetThirdText);

// Stored as given, so GetEnabledCount returns even an out-of-range count unchanged. The items
// follow at the next kind 4 request.
void MenuScene16::SetEnabledCount(Guest&, uint32_t object, int32_t count) {
    Row(object)->enabled_count = count;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene16::SetEnabledCount);
int32_t MenuScene16::GetEnabledCount(Guest&, uint32_t object) { return Row(object)->enabled_count; }
TITLE_FUNCTION_SYNTHETIC(MenuScene16::GetEnabledCount);
// Keeps the unscaled float, which GetValue returns exactly. The control follows at the next render
// message or bind.
void MenuScene16::SetValue(Guest&, uint32_t object, float value) { Row(object)->value = value; }
TITLE_FUNCTION_SYNTHETIC(MenuScene16::SetValue);
float MenuScene16::GetValue(Guest&, uint32_t object) { return Row(object)->value; }
TITLE_FUNCTION_SYNTHETIC(MenuScene16::GetValue);
// A word kept for the caller: the row stores it and hands it back, and no message handler here
// reads it.
void MenuScene16::SetSlotWord(Guest&, uint32_t object, uint32_t word) { Row(object)->slot_word = word; }
TITLE_FUNCTION_SYNTHETIC(MenuScene16::SetSlotWord);
uint32_t MenuScene16::GetSlotWord(Guest&, uint32_t object) { return Row(object)->slot_word; }
TITLE_FUNCTION_SYNTHETIC(MenuScene16::GetSlotWord);

namespace {
// Links the vtable set by Construct and Destruct to ProcessMessage, through which init, render and
// text requests reach the row.
const TitleDatum kMenuScene16TableData[] = {
    DatumU32("MenuScene16 vtable: message map", kRowVtable, GuestAddressOf<&MenuScene16::ProcessMessage>(),
             data_origin::C),
};
TITLE_DATA_TABLE(kMenuScene16TableData);
}  // namespace

}  // namespace title
