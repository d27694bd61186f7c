// The roster entry scene's message map and its init, key-down and press
// handlers, delivered by the UI framework through the scene test kit.

#include "generated/default/ui/roster_entry_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/roster_team.h"
#include "generated/default/menus/menu_scene10.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_scene_files.h"
#include "tests/support/scene_kit.h"
#include "tests/ui/roster_world.h"

namespace {

using namespace title;

// The order is that of the scene object's children array: the init test expects children[i] to be
// the element named kIds[i], so a new name belongs at the index of its child.
constexpr const char* kIds[28] = {
    "team_text_1",    "team_text_2",   "team_text_3", "picture_slide", "picture_sliding", "picture_main",
    "first_name",     "last_name",     "jersey",      "tag",           "value",           "rating_1",
    "rating_2",       "rating_3",      "rating_4",    "rating_5",      "rating_6",        "badge",
    "position_label", "position_anim", "arrow",       "back",          "forward",         "slot_1",
    "slot_2",         "slot_3",        "slot_4",      "slot_5"};

// Builds a roster of ten members, indexes 0 to 9, in table slot 4 and writes a scene file holding
// each element of kIds. Tests reach the handlers through real key input, through Send or by a
// direct call.
class RosterEntrySceneTest : public test::SceneKit {
  protected:
    RosterEntrySceneTest() {
        // The roster table outlives the fixture, so it is cleared here and again in the
        // destructor; a team left by another test could otherwise be found.
        test::ClearRosterTable();
        team_ = test::MakeRosterTeam(guest(), 4, u"KEL", test::TenMembers(u"k"));
        std::string file = "MenuScene10 card rect=0,0,640,480 focusable=1\n";
        for (const char* id : kIds) {
            const std::string name = id;
            // Only these two are written as buttons; the steps test gives them the focus and
            // presses them. The other elements are plain texts.
            const bool button = name == "back" || name == "forward";
            file += std::string("  ") + (button ? "Button " : "Text ") + name + " rect=0,0,20,20";
            // The arrow and the five slots also get a timeline with named idle and step frames.
            // The rfind call with position 0 is a test for the prefix "slot_".
            if (name == "arrow" || name.rfind("slot_", 0) == 0)
                file += " timeline=40 frames=idle:0,idle_end:9,step:10,step_end:19";
            file += "\n";
        }
        WriteScene("card.scn", file);
    }
    ~RosterEntrySceneTest() override { test::ClearRosterTable(); }

    // Opens the scene on entry `entry` of roster 4; its object.
    GuestPtr<MenuScene10Object> OpenCard(int32_t entry, uint8_t roster = 4) {
        GuestPtr<EntrySceneSelection> selection = New<EntrySceneSelection>();
        selection->entry_index = entry;
        selection->roster_index = roster;
        scene_ = Open("card.scn", selection.address());
        EXPECT_NE(scene_, 0u);
        Show(scene_);
        return GuestPtr<MenuScene10Object>(ObjectOf(scene_));
    }

    // Sends one message straight to the procedure; its status and handled word.
    std::pair<uint32_t, uint32_t> Send(GuestPtr<MenuScene10Object> scene, uint32_t id,
                                       std::vector<uint32_t> words) {
        // Skips the framework's key queue and focus routing, so the status and handled word are
        // the procedure's own. The words are stored one after the other in a guest block; with
        // none given, data stays unset, as for the render and destroy messages.
        GuestPtr<xui::UiMessage> m = New<xui::UiMessage>();
        m->size = 20;
        m->id = id;
        if (!words.empty()) {
            const uint32_t block = Alloc(4 * uint32_t(words.size()));
            for (size_t i = 0; i < words.size(); ++i) Store32(block + 4 * uint32_t(i), words[i]);
            m->data = block;
            m->data_size = 4 * uint32_t(words.size());
        }
        const uint32_t status = MenuScene10Proc(guest(), scene.address(), m.address());
        return {status, uint32_t(m->handled)};
    }

    uint32_t team_ = 0;
    uint32_t scene_ = 0;
};

TEST_F(RosterEntrySceneTest, InitShowsTheRosterAndItsSelectedEntry) {
    GuestPtr<EntrySceneSelection> selection = New<EntrySceneSelection>();
    selection->entry_index = 6;
    selection->roster_index = 4;
    // Opened without Show, unlike in OpenCard, so what is checked below comes from the init
    // handler alone.
    const uint32_t scene = Open("card.scn", selection.address());
    ASSERT_NE(scene, 0u);
    GuestPtr<MenuScene10Object> card(ObjectOf(scene));
    EXPECT_EQ(card->team, team_);
    EXPECT_EQ(card->current_entry, 6);
    // The first player is shown at once; its picture waits for the slide's end.
    EXPECT_EQ(card->picture_pending, 1u);
    EXPECT_EQ(card->current_position, GuestPtr<RosterPlayer>(test::MembersOf(team_)[6])->choice_b);
    // Each child handle must have been bound to the element of the same index in kIds.
    for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(card->children[i], Element(scene, kIds[i])) << kIds[i];
    // The three headings come from the one team name KEL: plain, with a word after it, and in
    // brackets.
    EXPECT_EQ(State(card->children[0]).text, "KEL");
    EXPECT_EQ(State(card->children[1]).text, "KEL roster");
    EXPECT_EQ(State(card->children[2]).text, "(KEL)");
    EXPECT_EQ(ReportCount(), 0u);

    // Without a selection record: reported, nothing bound or shown.
    const uint32_t bare = Open("card.scn", 0);
    ASSERT_NE(bare, 0u);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(GuestPtr<MenuScene10Object>(ObjectOf(bare))->children[0], 0u);
    EXPECT_EQ(GuestPtr<MenuScene10Object>(ObjectOf(bare))->picture_pending, 0u);
}

// With ten entries a step left from 0 ends at 9 and a step right from 9 ends at 0. The step from 3
// to 4 covers the case without a wrap.
TEST_F(RosterEntrySceneTest, StepsWrapAroundByKeyAndByButton) {
    struct Case {
        const char* how;
        int32_t from;
        uint16_t key;  // 0: press the button instead
        const char* button;
        int32_t to;
        uint32_t direction;
    } cases[] = {
        {"pad left", 0, 0x5812, nullptr, 9, 0},    {"stick left", 0, 0x5823, nullptr, 9, 0},
        {"pad right", 9, 0x5813, nullptr, 0, 1},   {"stick right", 9, 0x5822, nullptr, 0, 1},
        {"pad right", 3, 0x5813, nullptr, 4, 1},   {"back button", 0, 0, "back", 9, 0},
        {"forward button", 9, 0, "forward", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GuestPtr<MenuScene10Object> card = OpenCard(c.from);
        // The scene takes direction keys only while it has the focus itself; a button has to hold
        // the focus for the A key to press it.
        const uint32_t focus = c.button ? Element(scene_, c.button) : scene_;
        ASSERT_EQ(xui::UiSetFocus(guest(), focus, 0), 0u);
        PressKey(0, c.key ? c.key : xui::kKeyA);
        // PressKey only queues the key; the handlers run here, so the entry can't be checked
        // earlier.
        PumpKeys();
        EXPECT_EQ(card->current_entry, c.to);
        EXPECT_EQ(card->picture_pending, 1u);
    }
}

TEST_F(RosterEntrySceneTest, OnlyTheDirectionKeysWhileTheSceneHasTheFocusAreHandled) {
    GuestPtr<MenuScene10Object> card = OpenCard(2);
    const uint32_t key = Alloc(16);
    // Every user's focus on a button.
    ASSERT_EQ(xui::UiSetFocus(guest(), Element(scene_, "forward"), 0xFF), 0u);
    // The first word of the block is the key code. It is a valid direction here, so only the focus
    // can be the reason that nothing happens.
    Store32(key, 0x5813);
    uint32_t handled = Alloc(4);
    EXPECT_EQ(MenuScene10OnKeyDown(guest(), card.address(), key, handled), 0u);
    EXPECT_EQ(Load32(handled), 0u);
    EXPECT_EQ(card->current_entry, 2);

    ASSERT_EQ(xui::UiSetFocus(guest(), scene_, 0), 0u);
    // Now the focus is right and the key is not one of the four directions; again neither the
    // handled word nor the entry changes.
    Store32(key, 0x5800);
    EXPECT_EQ(MenuScene10OnKeyDown(guest(), card.address(), key, handled), 0u);
    EXPECT_EQ(Load32(handled), 0u);
    EXPECT_EQ(card->current_entry, 2);

    // With both conditions met, the entry steps from 2 to 1 and the message is marked handled,
    // with status 0.
    EXPECT_EQ(Send(card, xui::kMsgKeyDown, {0x5812, 0, 0, 0}), std::make_pair(0u, 1u));
    EXPECT_EQ(card->current_entry, 1);
}

// Sends the messages one after another to a single scene, so each check builds on the state left
// by those before it: the entry goes from 5 to 6 and stays there.
TEST_F(RosterEntrySceneTest, TheMessageMapPassesEachMessageToItsHandler) {
    GuestPtr<MenuScene10Object> card = OpenCard(5);
    const uint32_t forward = Element(scene_, "forward");

    // A notification other than a press is ignored; a press steps without marking it handled.
    EXPECT_EQ(Send(card, xui::kMsgNotify, {2, forward}), std::make_pair(0u, 0u));
    EXPECT_EQ(card->current_entry, 5);
    EXPECT_EQ(Send(card, xui::kMsgNotify, {1, forward}), std::make_pair(0u, 0u));
    EXPECT_EQ(card->current_entry, 6);
    // A press on an element that is neither button changes nothing.
    EXPECT_EQ(Send(card, xui::kMsgNotify, {1, Element(scene_, "badge")}), std::make_pair(0u, 0u));
    EXPECT_EQ(card->current_entry, 6);

    // Transition end sets the element flag for 2 only.
    EXPECT_EQ(Send(card, xui::kMsgTransitionEnd, {1}).first, 0u);
    EXPECT_FALSE(State(scene_).flag);
    EXPECT_EQ(Send(card, xui::kMsgTransitionEnd, {2}).first, 0u);
    EXPECT_TRUE(State(scene_).flag);

    // Only the end of the picture slide's timeline settles the pending picture.
    EXPECT_EQ(card->picture_pending, 1u);
    // The first word names the element whose timeline ended, and the badge is not the one waited
    // for.
    EXPECT_EQ(Send(card, xui::kMsgTimelineEnd, {Element(scene_, "badge")}), std::make_pair(0u, 0u));
    EXPECT_EQ(card->picture_pending, 1u);
    EXPECT_EQ(Send(card, xui::kMsgTimelineEnd, {Element(scene_, "picture_slide")}), std::make_pair(0u, 0u));
    EXPECT_EQ(card->picture_pending, 0u);
    EXPECT_EQ(Send(card, xui::kMsgRender, {}).first, 0u);
    // Sent to the procedure only, so the scene's element is still there for the transition checks
    // below.
    EXPECT_EQ(Send(card, xui::kMsgDestroy, {}).first, 0u);
    // An id without a handler also returns status 0.
    EXPECT_EQ(Send(card, 99, {1}).first, 0u);

    // Entering makes the scene current; leaving does not.
    SetCurrentSceneHandle(guest(), 0);
    // The current scene was set to 0 just before, so the change made by value 3 can be told from
    // the silence of value 2.
    Send(card, xui::kMsgTransitionStart, {2});
    EXPECT_EQ(GetCurrentSceneHandle(guest()), 0u);
    Send(card, xui::kMsgTransitionStart, {3});
    EXPECT_EQ(GetCurrentSceneHandle(guest()), scene_);
}

}  // namespace
