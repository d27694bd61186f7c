// Player slot construction, the animation-mark helpers and the text cursors.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generated/default/app/front_end_data.h"
#include "generated/default/app/player_slot_construct.h"
#include "generated/default/app/text_cursor.h"
#include "generated/default/match/player.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_object.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/render_fixture.h"

namespace {

using namespace title;

class PlayerSlotTest : public test::RenderFixture {
  protected:
    PlayerSlotTest() { Store32(render_manager_data::kRenderManagerGlobal, manager.address()); }
};

TEST_F(PlayerSlotTest, ASlotGetsItsRecordsObjectsAndController) {
    GuestPtr<PlayerSlot> slot(Alloc(sizeof(PlayerSlot)));
    ConstructPlayerSlot(guest(), slot, 3);
    EXPECT_EQ(slot->vtable, kPlayerSlotVtable);
    EXPECT_EQ(slot->slot_index, 3);
    EXPECT_EQ(slot->float24, 0.0f);
    GuestPtr<PlayerSlotState> state(slot->state);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->word28, -1);
    EXPECT_EQ(state->word36, -1);
    EXPECT_EQ(state->word48, 4);
    ASSERT_NE(slot->player, 0u);

    RenderObjectPtr figure(slot->render_object), second(slot->render_object2);
    ASSERT_TRUE(figure);
    ASSERT_TRUE(second);
    EXPECT_EQ(figure->layer, 4);
    EXPECT_EQ(second->layer, 6);
    EXPECT_NE(figure->slot, kNoRenderSlotHandle);
    const uint32_t controller = slot->controller_object;
    ASSERT_NE(controller, 0u);
    EXPECT_EQ(Load32(controller + 4), figure->slot);
    EXPECT_EQ(Load32(controller + 100), second->slot);

    ReloadSceneAssetsUnderDevice(guest(), slot, 7);
    EXPECT_EQ(Load32(controller + 16), 7u);
}

TEST_F(PlayerSlotTest, WithoutARenderManagerTheSlotGoesOnWithoutObjects) {
    manager->initialised = 0;
    GuestPtr<PlayerSlot> slot(Alloc(sizeof(PlayerSlot)));
    ConstructPlayerSlot(guest(), slot, 0);
    EXPECT_EQ(slot->render_object, 0u);
    EXPECT_EQ(slot->render_object2, 0u);
    EXPECT_NE(slot->player, 0u);
    ASSERT_NE(slot->controller_object, 0u);
    EXPECT_EQ(Load32(slot->controller_object + 4), 0u) << "no render slot handed to the controller";
}

TEST_F(PlayerSlotTest, TheBaseDestructorFreesOnlyWithBitZero) {
    const uint32_t object = Alloc(40);
    Store32(object, kPlayerSlotVtable);
    EXPECT_EQ(DeleteSlotObjectBase(guest(), object, 0), object);
    EXPECT_EQ(Load32(object), front_end_data::kSlotObjectBaseVtable);
    EXPECT_NE(heap().BlockSize(object), 0u);
    EXPECT_EQ(DeleteSlotObjectBase(guest(), object, 1), object);
    EXPECT_EQ(heap().BlockSize(object), 0u);
}

class AnimationMarkTest : public test::GuestFixture {};

TEST_F(AnimationMarkTest, AMarkIsPassedOnlyStrictlyBetweenTheTwoFractions) {
    const uint32_t record = Alloc(32);
    StoreF32(record + 28, 0.2f);
    StoreF32(record + 24, 0.6f);
    struct Case {
        float mark;
        int32_t passed;
    } cases[] = {{0.5f, 1}, {0.6f, 0}, {0.2f, 0}, {0.1f, 0}, {0.7f, 0}, {std::nanf(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(AnimationPassedMark(guest(), record, c.mark), c.passed) << c.mark;
    StoreF32(record + 24, std::nanf(""));
    EXPECT_EQ(AnimationPassedMark(guest(), record, 0.5f), 0);
}

TEST_F(AnimationMarkTest, AdvancingKeepsThePreviousFractionAndStoresTheNewOne) {
    const uint32_t player = Alloc(32), holder = Alloc(32), record = Alloc(32);
    Store32(holder + 28, player);
    Store32(record + 8, holder);
    StoreF32(record + 24, 0.25f);
    EXPECT_EQ(CopyFloat24To28(guest(), record), 0.25f);
    EXPECT_EQ(LoadF32(record + 28), 0.25f);
    AdvanceLinkedAnimation(guest(), record, 0.5f);
    EXPECT_EQ(LoadF32(player + 12), 0.5f) << "the player's time moved by the step";
    EXPECT_EQ(LoadF32(record + 24), 0.0f) << "no clip bound: no fraction";
}

class TextCursorTest : public test::GuestFixture {
  protected:
    // A cursor word at the start of `text`; the end is its length.
    uint32_t Start(const std::string& text) {
        data_ = GuestText(text);
        end_ = data_ + uint32_t(text.size());
        cursor_ = Alloc(4);
        Store32(cursor_, data_);
        return cursor_;
    }
    uint32_t Position() const { return Load32(cursor_) - data_; }
    TextCursor Cursor() const { return TextCursor(cursor_); }
    uint32_t data_ = 0, end_ = 0, cursor_ = 0;
};

TEST_F(TextCursorTest, SkipsMoveOnlyOverTheirCharacter) {
    struct Case {
        const char* text;
        void (*skip)(Guest&, TextCursor, uint32_t);
        uint32_t position;
    } cases[] = {
        {"\"a", SkipQuote, 1}, {"a\"", SkipQuote, 0},         {",a", SkipComma, 1},
        {"a,", SkipComma, 0},  {"\r\n\r\nb", SkipLineEnd, 4}, {"b\r\n", SkipLineEnd, 0},
        {"", SkipQuote, 0},    {"\r\n", SkipLineEnd, 2},
    };
    for (const Case& c : cases) {
        Start(c.text);
        c.skip(guest(), Cursor(), end_);
        EXPECT_EQ(Position(), c.position) << c.text;
    }
    // Nothing past the end is looked at, even when it would match.
    Start("\"\"");
    SkipQuote(guest(), Cursor(), data_);
    EXPECT_EQ(Position(), 0u);
}

TEST_F(TextCursorTest, LineTokensAreCheckedUpToTheLineEnd) {
    const uint32_t a = GuestText("a"), b = GuestText("b");
    const uint32_t list = Alloc(12);
    Store32(list, a);
    Store32(list + 4, b);
    struct Case {
        const char* text;
        uint32_t position;
        size_t reports;
    } cases[] = {
        {"\"a\",\"b\"\r\nx", 7, 0},
        {"a,b\r\n", 3, 0},
        {"\"a\",\"c\",\"b\"\r\n", 11, 2},  // c differs, then b meets the list's end
        {"\"z\",\"b\"\n", 7, 1},           // one wrong name costs one report
        {"a,b", 3, 0},                     // no line end: ends at the text's end
        {"a,!,b\r\n", 5, 3},               // a stray character is stepped over, each empty token reported
    };
    for (const Case& c : cases) {
        ClearReports();
        Start(c.text);
        ExpectLineTokens(guest(), Cursor(), end_, list);
        EXPECT_EQ(Position(), c.position) << c.text;
        EXPECT_EQ(ReportCount(), c.reports) << c.text;
    }
}

}  // namespace
