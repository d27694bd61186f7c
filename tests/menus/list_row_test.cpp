// The list row: its texts answered to the list, the option items that follow
// the enabled count, and the value control that follows the stored float.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "generated/default/menus/menu_scene16.h"
#include "generated/default/menus/menus_texts.h"
#include "generated/default/menus/message_2016.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;
using tern::memory::ReadGuestWide;

// \"row\" has the RowBody child that binding looks for; \"other\" has a different one and stays
// unbound. RowValue spans the whole int32 range, so the control does not clip the saturated values
// the value test expects.
constexpr const char* kRowsScene =
    "Scene rows\n"
    "  MenuScene16 row rect=0,0,100,20\n"
    "    Visual RowBody\n"
    "    Element Pip1\n"
    "    Element Pip2\n"
    "    Element Pip3\n"
    "    Element Pip4\n"
    "    Element Pip5\n"
    "    RangeControl RowValue range=-2147483648,2147483647\n"
    "  MenuScene16 other rect=0,20,100,20\n"
    "    Visual Elsewhere\n"
    "    Element Pip1\n";

// Most tests skip the message path: they set fields through MenuScene16's functions, ask with
// AskText and read the effect from the element states. Setting the enabled count does not itself
// switch the marks; the request for text kind 4 does, so the order of those two calls matters.
class ListRowTest : public test::SceneKit {
  protected:
    ListRowTest() {
        WriteStringTable({{"ROW_STATUS", "Fit"}});
        WriteScene("rows.scn", kRowsScene);
        scene_ = Open("rows.scn");
        // Both forms are kept: State and Send take the element, MenuScene16's functions take the
        // object behind it.
        row_element_ = Element(scene_, "row");
        row_ = ObjectOf(row_element_);
    }
    std::vector<bool> ItemsShown() { return ItemsShownOf(row_element_); }
    // Marks are named from 1 and the vector starts at 0, so Pip1 is entry 0.
    std::vector<bool> ItemsShownOf(uint32_t row) {
        std::vector<bool> shown;
        for (int i = 1; i <= 5; ++i) shown.push_back(State(Element(row, "Pip" + std::to_string(i))).shown);
        return shown;
    }
    // A text request of `kind`; the answered text address through `text`.
    uint32_t AskText(uint32_t object, uint32_t kind, uint32_t* text = nullptr,
                     uint32_t* handled_out = nullptr) {
        // Builds the request block by hand: the kind goes in at offset 4 and the text address
        // comes back at offset 12. The text word is copied out whatever the result, so check the
        // result before using it.
        const uint32_t block = Alloc(20);
        Store32(block + 4, kind);
        const uint32_t handled = Alloc(4);
        const uint32_t result = MenuScene16::OnGetText(guest(), object, block, handled);
        if (text) *text = Load32(block + 12);
        if (handled_out) *handled_out = Load32(handled);
        return result;
    }

    uint32_t scene_ = 0;
    uint32_t row_element_ = 0;
    uint32_t row_ = 0;
};

TEST_F(ListRowTest, InitBindsOnlyUnderTheExpectedChildAndHidesEveryItem) {
    ASSERT_NE(row_, 0u);
    GuestPtr<MenuScene16Object> row(row_);
    EXPECT_EQ(row->bound, 1);
    EXPECT_EQ(uint32_t(row->value_element), Element(row_element_, "RowValue"));
    // Elements start out shown, as Pip1 under \"other\" still is, so hidden marks here are the
    // work of the row's init.
    EXPECT_EQ(ItemsShown(), std::vector<bool>(5, false));

    GuestPtr<MenuScene16Object> other(ObjectOf(Element(scene_, "other")));
    // With the wrong child nothing is looked up: the item handles stay 0 and the marks keep their
    // state.
    EXPECT_EQ(other->bound, 0);
    EXPECT_EQ(uint32_t(other->option_items[0]), 0u);
    EXPECT_TRUE(State(Element(Element(scene_, "other"), "Pip1")).shown);
}

TEST_F(ListRowTest, KindFourShowsTheFirstEnabledCountItems) {
    struct Case {
        int32_t count;
        std::vector<bool> shown;
    };
    // Counts past either end act like the nearest limit: 7 shows all five and -2 shows none. The
    // same row runs through the cases in order, so marks are also switched off again after having
    // been on.
    const Case cases[] = {
        {0, {false, false, false, false, false}},  {3, {true, true, true, false, false}},
        {5, {true, true, true, true, true}},       {7, {true, true, true, true, true}},
        {-2, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        MenuScene16::SetEnabledCount(guest(), row_, c.count);
        uint32_t text = 0, handled = 0;
        EXPECT_EQ(AskText(row_, 4, &text, &handled), 0u);
        EXPECT_EQ(handled, 1u);
        EXPECT_EQ(ReadGuestWide(text), u"Fit");
        EXPECT_EQ(ItemsShown(), c.shown);
    }
}

TEST_F(ListRowTest, KindFourBeforeBindingOnlyAnswersTheText) {
    const uint32_t other_element = Element(scene_, "other");
    const uint32_t other = ObjectOf(other_element);
    // A bound row with count 0 would hide Pip1 on the request below, so its staying visible shows
    // that the marks were left alone.
    MenuScene16::SetEnabledCount(guest(), other, 0);
    uint32_t text = 0;
    EXPECT_EQ(AskText(other, 4, &text), 0u);
    EXPECT_EQ(ReadGuestWide(text), u"Fit");
    EXPECT_TRUE(State(Element(other_element, "Pip1")).shown);
}

TEST_F(ListRowTest, TextKindsAnswerTheirRecordsTextsAndOtherKindsFail) {
    MenuScene16::SetFirstText(guest(), row_, GuestWideText(u"Ada Lovelace"));
    MenuScene16::SetSecondText(guest(), row_, GuestWideText(u"7"));
    MenuScene16::SetThirdText(guest(), row_, GuestWideText(u"G"));
    const std::u16string expected[] = {u"Ada Lovelace", u"7", u"G"};
    // The three text records lie 12 bytes apart from offset 8, at 8, 20 and 32. The answer must be
    // the record's own address, not that of a copy.
    for (uint32_t kind = 0; kind < 3; ++kind) {
        uint32_t text = 0, handled = 0;
        EXPECT_EQ(AskText(row_, kind, &text, &handled), 0u);
        EXPECT_EQ(handled, 1u);
        // The text the record holds, as the framework reads any text answer.
        EXPECT_EQ(text, Load32(row_ + 8 + 12 * kind));
        EXPECT_EQ(ReadGuestWide(text), expected[kind]);
    }
    // A kind without a text fails with one report, yet handled is already set. A null block fails
    // too, with a different code, and is also marked handled.
    for (uint32_t kind : {3u, 5u, 99u}) {
        SCOPED_TRACE(kind);
        ClearReports();
        uint32_t handled = 0;
        EXPECT_EQ(AskText(row_, kind, nullptr, &handled), kRowFailure);
        EXPECT_EQ(handled, 1u);
        EXPECT_EQ(ReportCount(), 1u);
    }
    const uint32_t handled = Alloc(4);
    EXPECT_EQ(MenuScene16::OnGetText(guest(), row_, 0, handled), kRowBadArgument);
    EXPECT_EQ(Load32(handled), 1u);
}

TEST_F(ListRowTest, TextRecordsGrowAndEmptyBackToTheSharedText) {
    GuestPtr<MenuScene16Object> row(row_);
    // Taken before any text is set, so it is the address an empty record starts with. Empty and
    // null texts must both bring the record back to exactly this address.
    const uint32_t empty = row->first_text.chars;
    MenuScene16::SetFirstText(guest(), row_, GuestWideText(u"ab"));
    // Longer than the two characters held so far, so the record has to make room for it.
    MenuScene16::SetFirstText(guest(), row_, GuestWideText(u"a much longer player name"));
    EXPECT_EQ(ReadGuestWide(row->first_text.chars), u"a much longer player name");
    MenuScene16::SetFirstText(guest(), row_, GuestWideText(u""));
    EXPECT_EQ(uint32_t(row->first_text.chars), empty);
    MenuScene16::SetFirstText(guest(), row_, GuestWideText(u"x"));
    MenuScene16::SetFirstText(guest(), row_, 0);
    EXPECT_EQ(uint32_t(row->first_text.chars), empty);
}

TEST_F(ListRowTest, ValueFollowsTheScaledFloatSaturating) {
    // Set here because the shown value is the stored float times this scale.
    StoreF32(menus_data::kRowValueScale, 100.0f);
    struct Case {
        float value;
        int32_t shown;
    };
    // 1.237 gives 123.7, cut to 123. 2.2e7 gives 2.2e9, above INT_MAX, and -3e7 falls below
    // INT_MIN, so both stop at the limit. 21474836.48f is held as 21474836, and its
    // single-precision product with 100 rounds to 2147483648, one past INT_MAX. NaN gives INT_MIN.
    const Case cases[] = {
        {1.237f, 123},           {-0.5f, -50},     {NAN, INT_MIN}, {2.2e7f, INT_MAX},
        {21474836.48f, INT_MAX}, {-3e7f, INT_MIN},
    };
    const uint32_t value = Element(row_element_, "RowValue");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        MenuScene16::SetValue(guest(), row_, c.value);
        // Message 0 makes the row copy its stored value to the control.
        Send(row_element_, 0);
        EXPECT_EQ(State(value).value, c.shown);
    }
    // Before binding, message 0 leaves the row alone.
    const uint32_t other = ObjectOf(Element(scene_, "other"));
    MenuScene16::SetValue(guest(), other, 5.0f);
    EXPECT_EQ(MenuScene16::OnUpdate(guest(), other), 0u);
}

TEST_F(ListRowTest, BindAndRefreshHidesItemsTheListHadShown) {
    MenuScene16::SetEnabledCount(guest(), row_, 5);
    // Asked only for its side effect: the request shows all five marks, so there is something for
    // BindAndRefresh to hide.
    AskText(row_, 4);
    EXPECT_EQ(ItemsShown(), std::vector<bool>(5, true));
    MenuScene16::SetSlotWord(guest(), row_, 7);
    MenuScene16::BindAndRefresh(guest(), row_);
    EXPECT_EQ(ItemsShown(), std::vector<bool>(5, false));
    EXPECT_EQ(MenuScene16::GetSlotWord(guest(), row_), 7u);
    // Only the marks are reset. The count stays 5, so the next request of kind 4 can show them
    // again.
    EXPECT_EQ(MenuScene16::GetEnabledCount(guest(), row_), 5);
}

// What a player sees of a row: its presenters show the texts the row
// answers, a caption set on the row itself stays under its hosted visual, and
// each drawn frame keeps its value control on the stored value.
TEST_F(ListRowTest, ADrawnRowShowsItsTextsThroughItsPresentersAndFollowsItsValue) {
    StoreF32(menus_data::kRowValueScale, 100.0f);
    WriteScene(
        "shown.scn",
        "Scene shown\n"
        "  MenuScene16 row rect=0,0,400,40\n"
        "    Visual RowBody rect=0,0,400,40\n"
        "      Text name rect=0,0,200,20 textsource=0\n"
        "      Text number rect=200,0,40,20 textsource=1\n"
        "      Text status rect=240,0,60,20 textsource=4\n"
        "      Element Pip1\n      Element Pip2\n      Element Pip3\n      Element Pip4\n      Element Pip5\n"
        "      RangeControl RowValue rect=300,0,100,20 range=0,100\n");
    const uint32_t scene = Open("shown.scn");
    const uint32_t element = Element(scene, "row");
    const uint32_t row = ObjectOf(element);
    ASSERT_NE(row, 0u);
    MenuScene16::SetFirstText(guest(), row, GuestWideText(u"Ada Lovelace"));
    MenuScene16::SetSecondText(guest(), row, GuestWideText(u"7"));
    MenuScene16::SetEnabledCount(guest(), row, 2);
    MenuScene16::SetValue(guest(), row, 0.25f);
    // Puts a caption on the row element itself; it must not turn up among the drawn texts below.
    UiSendMessage2016(guest(), element, GuestWideText(u"a caption"));

    const uint32_t layer = NewLayer();
    xui::UiNavigateFirst(guest(), layer, scene, 0);
    const uint32_t context_out = Alloc(4);
    ASSERT_EQ(xui::UiCreateDrawContext(context_out), 0u);
    const uint32_t context = Load32(context_out);
    // The message is filled in by hand: its size at offset 0, the block's size at 12 and the
    // block's address at 16. The block's first word is the draw context.
    const uint32_t message = Alloc(20), block = Alloc(20);
    Store32(message, 20);
    Store32(message + 12, 20);
    Store32(message + 16, block);
    Store32(block, context);
    ASSERT_EQ(xui::UiRenderBegin(context, 0), 0u);
    // Has to fall between begin and present, as the presented list is what the checks below read.
    xui::UiSendMessage(guest(), layer, message);
    ASSERT_EQ(xui::UiRenderPresent(context, 0, 0, 0), 0u);

    // Keeps the text items in drawn order, so the comparison also fails on an extra text such as
    // the caption.
    std::vector<std::string> texts;
    for (const auto& item : xui::LastPresentedList().items)
        if (item.kind == tern::ui::UiDrawItem::Kind::kText) texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ada Lovelace", "7", "Fit"}));
    EXPECT_EQ(ItemsShownOf(element), (std::vector<bool>{true, true, false, false, false}))
        << "the status text's request switched the marks";
    // 0.25 times the scale of 100 is 25, inside this control's range of 0 to 100.
    EXPECT_EQ(State(Element(element, "RowValue")).value, 25) << "the frame's message refreshed the value";
}

}  // namespace
