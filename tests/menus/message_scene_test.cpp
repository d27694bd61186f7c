// The message scene over kinds 0 to 10: what it shows, what its buttons do,
// how it starts and ends its transitions and what it leaves in the
// front-end flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/title_app.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/users/game_pad.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

std::vector<std::string> g_message_calls;

void RecordQuitSession(Guest&, uint32_t) { g_message_calls.push_back("leave session"); }
void RecordFontResource(Guest&, uint32_t slot) { g_message_calls.push_back("font " + std::to_string(slot)); }
// Keeps the three arguments as decimal numbers in call order: name 0, flag 1, slot 3 gives
// "unregister 0 1 3".
void RecordUnregister(Guest&, uint32_t name, uint32_t flag, uint32_t slot) {
    g_message_calls.push_back("unregister " + std::to_string(name) + " " + std::to_string(flag) + " " +
                              std::to_string(slot));
}
void RecordInitUiResources(Guest&, uint32_t, uint32_t flag, uint32_t value) {
    g_message_calls.push_back("init ui " + std::to_string(flag) + " " + std::to_string(value));
}

class MessageSceneTest : public test::SceneKit {
  protected:
    MessageSceneTest() {
        g_message_calls.clear();
        Replace(GuestAddressOf<&QuitSession>(), &TranslatedEntry<&RecordQuitSession>);
        Replace(GuestAddressOf<&ResetUiLayer>(), &TranslatedEntry<&RecordFontResource>);
        Replace(GuestAddressOf<&NotifyUiLayer>(), &TranslatedEntry<&RecordUnregister>);
        Replace(GuestAddressOf<&InitUiResources>(), &TranslatedEntry<&RecordInitUiResources>);
        WriteScene(SceneText::kMessageSceneFile,
                   "MenuScene08 msg\n"
                   "  RangeControl MessageText rect=0,0,300,40\n"
                   "  Button ButtonA rect=0,50,100,40\n"
                   "  Button ButtonB rect=120,50,100,40\n"
                   "  Element Busy rect=0,100,20,20\n");
        WriteScene(SceneText::kContinueSceneFile, "Scene continue\n  Button go rect=0,0,10,10\n");
        WriteScene("base.scn", "Scene base\n  Button start rect=0,0,10,10\n");
        WriteStringTable({{"MSG_YES", "Yes"}, {"MSG_NO", "No"}});
        GetOnlineManager(guest());
        base_ = Open("base.scn");
        Show(base_);
        // Reports raised while the fixture sets itself up are dropped here, so a report count in a
        // test starts from zero.
        ClearReports();
    }

    // Opens the message scene over the base scene with a record of `kind`.
    uint32_t OpenMessage(uint32_t kind, std::u16string text = u"Save the game?") {
        auto record = New<MessageSceneRecord>();
        for (size_t i = 0; i < text.size(); ++i) record->text[uint32_t(i)] = text[i];
        record->kind = kind;
        // The third argument is the address of the word that holds the message scene's handle, not
        // the handle itself. The continue scene's word is read back in the same way by
        // ContinueScene, where 0 stands for no scene.
        const uint32_t scene = Open(SceneText::kMessageSceneFile, record.address(),
                                    SceneHandleWord(guest(), SceneHandleName::kMessage));
        EXPECT_NE(scene, 0u);
        xui::UiNavigateForward(guest(), base_, 1, scene, kAnyUser);
        return scene;
    }
    uint32_t ContinueScene() { return SceneHandle(guest(), SceneHandleName::kContinue); }

    ~MessageSceneTest() override {
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // OverrideFunction hands back the entry it displaced. It is kept with its address, because the
    // function table outlives this fixture and the destructor has to put it back.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }

    uint32_t base_ = 0;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

// One row of expectations for a kind. The texts belong to both buttons together: with button_texts
// set they read "Yes" and "No" from the string table, otherwise both are empty. Kind 2, for
// example, shows the busy indicator, hides and disables ButtonB and focuses ButtonA.
struct KindCase {
    uint32_t kind;
    bool busy_shown;
    bool second_shown;
    bool second_disabled;
    bool button_texts;
    bool first_focused;
    bool hold;
};

TEST_F(MessageSceneTest, EachKindShowsItsButtonsIndicatorFocusAndHold) {
    const KindCase cases[] = {
        {0, false, true, false, false, false, false},  {1, false, true, false, true, false, false},
        {2, true, false, true, false, true, false},    {3, false, false, true, false, true, false},
        {4, false, false, true, false, true, true},    {5, false, true, false, true, false, false},
        {6, false, true, false, true, false, false},   {7, false, true, false, false, true, false},
        {8, false, false, true, false, true, true},    {9, false, false, true, false, true, true},
        {10, false, true, false, false, false, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Lowers the hold flag left by the previous kind. Without this, kind 4 would leave it up
        // and the check for kind 5, which expects 0, would prove nothing about kind 5 itself.
        SetTitleSceneByte(guest(), 0);
        // Takes the focus of user 0 away, so that finding it on ButtonA afterwards is the work of
        // the scene just opened and not left from an earlier one.
        xui::UiSetFocus(guest(), 0, 0);
        const uint32_t scene = OpenMessage(c.kind);
        EXPECT_EQ(State(Element(scene, "MessageText")).text, "Save the game?");
        EXPECT_EQ(State(Element(scene, "Busy")).shown, c.busy_shown);
        const uint32_t second = Element(scene, "ButtonB");
        EXPECT_EQ(State(second).shown, c.second_shown);
        EXPECT_EQ(State(second).disabled, c.second_disabled);
        EXPECT_EQ(State(Element(scene, "ButtonA")).text, c.button_texts ? "Yes" : "");
        EXPECT_EQ(State(second).text, c.button_texts ? "No" : "");
        EXPECT_EQ(FocusOf(0) == Element(scene, "ButtonA"), c.first_focused);
        EXPECT_EQ(GetFrontEndGlobalWord(guest()), c.kind);
        EXPECT_EQ(FrontEndHoldFlag(), c.hold ? 1 : 0);

        // The first button raises the request flag whatever the kind.
        TestAndClearFrontEndFlag(guest());
        // The flag is cleared first and the run mode set to 3, the mode in which leaving online
        // play opens no continue scene, as the table of the leaving test shows. The press is thus
        // measured from a known state for each kind.
        SetAppRunMode(3);
        Press(scene, Element(scene, "ButtonA"));
        EXPECT_EQ(TestAndClearFrontEndFlag(guest()), 1u);
        // Reading the flag also lowers it, so a second read straight after the first has to give
        // 0.
        EXPECT_EQ(TestAndClearFrontEndFlag(guest()), 0u);
        SetAppRunMode(0);
        Send(scene, xui::kMsgDestroy);
    }
}

TEST_F(MessageSceneTest, NoRecordIsReportedAndShowsNothingAsKindZero) {
    // Kind 5 is put in place beforehand, so the 0 read after opening must have been written by the
    // scene and cannot be a value that was there already.
    SetMessageSceneKind(5);
    const uint32_t scene =
        Open(SceneText::kMessageSceneFile, 0, SceneHandleWord(guest(), SceneHandleName::kMessage));
    ASSERT_NE(scene, 0u);
    EXPECT_EQ(GetFrontEndGlobalWord(guest()), 0u);
    EXPECT_EQ(State(Element(scene, "MessageText")).text, "");
    EXPECT_GT(ReportCount(), 0u);
}

TEST_F(MessageSceneTest, FirstButtonActsByKind) {
    // Kind 5 opens the continue scene; online play also asks to leave it.
    for (uint32_t online_state : {0u, 3u}) {
        SCOPED_TRACE(online_state);
        // State 0 stands for no online play and 3 for a running one. The same button press must
        // raise the online request in the second round and leave it down in the first.
        GuestPtr<OnlineManager>(GetOnlineManager(guest()))->state = online_state;
        Store8(kTitleApp + 0xd4, 0);
        const uint32_t scene = OpenMessage(kMessageContinue);
        uint32_t handled = 0;
        Press(scene, Element(scene, "ButtonA"), 0, &handled);
        EXPECT_EQ(handled, 1u);
        EXPECT_NE(ContinueScene(), 0u);
        EXPECT_EQ(AppRequestByte(AppRequest::kOnline), online_state != 0 ? 1 : 0);
        // The handle word keeps the scene of this round. Zeroing it makes the check for a nonzero
        // handle in the next round depend on a new scene being opened.
        Store32(SceneHandleWord(guest(), SceneHandleName::kContinue), 0);
    }
    GuestPtr<OnlineManager>(GetOnlineManager(guest()))->state = 0;

    // Kind 6 quits.
    uint32_t scene = OpenMessage(kMessageQuit);
    uint32_t handled = 0;
    // The second button of the quit question comes first: pressing it must leave the quit request
    // at 0. In the other order the request would already be up and the check could not tell.
    Press(scene, Element(scene, "ButtonB"), 0, &handled);
    EXPECT_EQ(QuitRequested(), 0);
    Press(scene, Element(scene, "ButtonA"), 0, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_NE(QuitRequested(), 0);

    // Kind 4 registers the resources again and gives the current scene the focus.
    SetCurrentSceneHandle(guest(), base_);
    scene = OpenMessage(kMessageResourceReturn);
    handled = 0;
    Press(scene, Element(scene, "ButtonA"), 0, &handled);
    // The press did its work, as the recorded calls show, yet it leaves handled at 0. The kinds
    // that open a scene, quit or go back set it to 1 instead.
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(g_message_calls, (std::vector<std::string>{"font 3", "unregister 0 1 3"}));
    EXPECT_EQ(FocusOf(0), base_);

    // Kind 9 goes to the popup's back target.
    WriteScene("popup.scn", "Scene popup back=\"base\"\n");
    const uint32_t popup = Open("popup.scn", 0, SceneHandleWord(guest(), SceneHandleName::kPopup));
    ASSERT_NE(popup, 0u);
    xui::UiNavigateForward(guest(), base_, 1, popup, kAnyUser);
    scene = OpenMessage(kMessagePopupBack);
    // Opening the message scene is itself a navigation. The log is emptied after it, so the last
    // entry read below comes from the press.
    xui::ClearLogs();
    handled = 0;
    Press(scene, Element(scene, "ButtonA"), 0, &handled);
    EXPECT_EQ(handled, 1u);
    ASSERT_FALSE(xui::NavigationLog().empty());
    EXPECT_EQ(xui::NavigationLog().back(), "back msg base user 255");
}

TEST_F(MessageSceneTest, LeavingOnlinePlayGoesBackByRunModeAndAlwaysLeavesTheSession) {
    // What one press of ButtonA must lead to for a run mode and the synced byte. Only in mode 0 do
    // the rows differ by synced: with 1 the continue scene opens, with 0 the interface resources
    // are set up again and no continue scene appears. Each row ends with "leave session".
    struct Case {
        int32_t mode;
        uint8_t synced;
        bool continues;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // Going to the continue scene ends the message scene's transition,
        // which registers the resources again before the session is left.
        {0, 1, true, {"font 3", "unregister 0 1 3", "leave session"}},
        {0, 0, false, {"font 3", "init ui 0 99", "leave session"}},
        {1, 0, true, {"font 3", "unregister 0 1 3", "leave session"}},
        {2, 0, true, {"font 3", "unregister 0 1 3", "leave session"}},
        {3, 1, false, {"leave session"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " synced " << int(c.synced));
        // All rows share one list and one continue handle. Both are emptied before the scene
        // opens, so each row is compared with its own calls and its own scene.
        g_message_calls.clear();
        Store32(SceneHandleWord(guest(), SceneHandleName::kContinue), 0);
        SetAppRunMode(c.mode);
        EntriesSynced(*GetUiManager(guest())) = c.synced;
        const uint32_t scene = OpenMessage(kMessageLeaveOnline);
        uint32_t handled = 0;
        Press(scene, Element(scene, "ButtonA"), 0, &handled);
        EXPECT_EQ(handled, 0u);
        EXPECT_EQ(ContinueScene() != 0, c.continues);
        EXPECT_EQ(g_message_calls, c.calls);
    }
}

TEST_F(MessageSceneTest, KindSevenSecondButtonContinuesKindOneSecondButtonDoesNothing) {
    uint32_t scene = OpenMessage(kMessageTwoButtons);
    uint32_t handled = 0;
    Press(scene, Element(scene, "ButtonB"), 0, &handled);
    EXPECT_EQ(handled, 0u);
    // ButtonB of this kind opens nothing and does not raise the request flag, which ButtonA raises
    // for each kind in the first test.
    EXPECT_EQ(ContinueScene(), 0u);
    EXPECT_EQ(TestAndClearFrontEndFlag(guest()), 0u);

    scene = OpenMessage(kMessageSecondContinues);
    // ButtonA is pressed first, while the continue handle is still 0, to show that it opens
    // nothing. The same check after ButtonB would fail, since that press fills the handle.
    Press(scene, Element(scene, "ButtonA"), 0, &handled);
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(ContinueScene(), 0u);
    Press(scene, Element(scene, "ButtonB"), 0, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_NE(ContinueScene(), 0u);
}

TEST_F(MessageSceneTest, KindsFourAndEightPlayTheirTimelineButDoNotBecomeCurrent) {
    // Kind 1 is the counterexample: it becomes the current scene on the same message that leaves
    // the base scene current for kinds 4 and 8. The timeline plays for all three.
    for (uint32_t kind : {1u, 4u, 8u}) {
        SCOPED_TRACE(kind);
        SetCurrentSceneHandle(guest(), base_);
        const uint32_t scene = OpenMessage(kind);
        xui::ClearLogs();
        // A transition start carrying 2 must not touch the timeline. It is sent before the one
        // carrying 1, while the log is still empty, so any entry would show.
        Send(scene, xui::kMsgTransitionStart, {2});
        EXPECT_TRUE(xui::TimelineLog().empty());
        Send(scene, xui::kMsgTransitionStart, {1});
        EXPECT_EQ(GetCurrentSceneHandle(guest()), kind == 1 ? scene : base_);
        ASSERT_FALSE(xui::TimelineLog().empty());
        EXPECT_EQ(xui::TimelineLog().front(), "play msg 0 0 10000 loop");
    }
}

TEST_F(MessageSceneTest, LeavingTransitionAsksForReloadsAndWorkerRunBytesByKind) {
    uint32_t pads[4];
    // Fills the device table with four pads at 4-byte steps. Their stick_navigation bytes start
    // out wherever New leaves them, so each case calls reset before it counts.
    for (uint32_t i = 0; i < 4; ++i) {
        pads[i] = New<GamePad>().address();
        Store32(ui_data::kUiInputDeviceTable + 4 * i, pads[i]);
    }
    // Adds up the stick_navigation bytes of the four pads. A sum of 4 means that each pad was set
    // to 1, and 0 that none was touched.
    auto run_bytes = [&] {
        uint32_t n = 0;
        for (uint32_t pad : pads) n += GuestPtr<GamePad>(pad)->stick_navigation;
        return n;
    };
    auto reset = [&] {
        for (uint32_t pad : pads) GuestPtr<GamePad>(pad)->stick_navigation = 0;
        for (uint32_t i = 0; i < 5; ++i) Store8(kTitleApp + 0xd0 + i, 0);
        g_message_calls.clear();
    };

    reset();
    uint32_t scene = OpenMessage(kMessageContinue);
    // The end of a transition carrying 1 asks for nothing. The same message with 2 is the leaving
    // one, which raises the reload request and sets the element's flag.
    Send(scene, xui::kMsgTransitionEnd, {1});
    EXPECT_EQ(AppRequestByte(AppRequest::kFrontEndReload), 0);
    EXPECT_FALSE(State(scene).flag);
    Send(scene, xui::kMsgTransitionEnd, {2});
    EXPECT_EQ(AppRequestByte(AppRequest::kFrontEndReload), 1);
    EXPECT_TRUE(State(scene).flag);

    for (int32_t mode : {1, 3}) {
        SCOPED_TRACE(mode);
        reset();
        SetAppRunMode(mode);
        scene = OpenMessage(kMessageLeaveOnline);
        Send(scene, xui::kMsgTransitionEnd, {2});
        EXPECT_EQ(AppRequestByte(AppRequest::kUiMode), mode == 1 ? 1 : 0);
        // Run mode 1 asks for another interface mode and makes two resource calls, while mode 3
        // does neither. The pads are set in both modes, so that part does not depend on the run
        // mode.
        EXPECT_EQ(g_message_calls.size(), mode == 1 ? 2u : 0u);
        EXPECT_EQ(run_bytes(), 4u);
    }

    // Message 10: the worker run bytes only while the hold flag is up; the flag goes down.
    for (uint8_t hold : {0, 1}) {
        SCOPED_TRACE(int(hold));
        reset();
        scene = OpenMessage(kMessageTwoButtons);
        // The flag is set after the scene is open, so nothing done while opening can change the
        // value that the destroy message finds.
        SetTitleSceneByte(guest(), hold);
        Send(scene, xui::kMsgDestroy);
        EXPECT_EQ(run_bytes(), hold ? 4u : 0u);
        EXPECT_EQ(FrontEndHoldFlag(), 0);
    }
}

}  // namespace
