/*
 * Checks the UI set-up for the different modes, and the notice and front-end scenes, mainly by
 * comparing ordered lists of logged calls. A set-up either runs at once or leaves a request in the
 * kTitleAppUiModeRequest byte for the next RunFrame to carry out. The TitleScene tests read back
 * the bytes notice.scn was opened with, and the FrontEndScenes tests follow the forward and back
 * moves in xui::NavigationLog(). Both logs grow from call to call, so a test clears them after
 * preparing its scenes and before the call it judges.
 */
#include "generated/default/ui/ui_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/core/alloc.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/overlay_scenes.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "runtime/cpu/function_table.h"
#include "tests/ui/front_end_world.h"

namespace {

using namespace title;
using Lines = std::vector<std::string>;

// kNone means there is no online manager, kIdle one whose state is 0, and kBusy one whose state is
// 3.
enum class Online { kNone, kIdle, kBusy };
// The mask hook logs the user and its bit: user 2 gives 1 << 2, hence "(2,4)".
constexpr int32_t kOnlineUser = 2;

// Puts the lists end to end in the given order. An empty list adds nothing.
Lines Join(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The mode scene for an online manager that exists (the mask hook) or not.
Lines ModeScene(bool online, bool reset_layer) {
    // When layer 0 is reset here, that happens after the scene is opened and before it is shown.
    // The mask hook comes last, and only with an online manager.
    Lines out{"Open mode.scn"};
    if (reset_layer) out.push_back("ResetUiLayer(0)");
    out.push_back("Show mode(0,254)");
    if (online) out.push_back("OnlineManagerUserMaskHook(2,4)");
    return out;
}

// The calls when no loading screen is used. Layer 0 has just been reset at the start, and the mode
// scene follows without a second reset.
Lines Immediate(bool online) {
    return Join({{"ResetUiLayer(3)", "ResetUiLayer(0)", "NotifyUiLayer(0,1,0)"},
                 ModeScene(online, false),
                 {"ResetUiLayer(1)"}});
}

// The order is the point of this list. Sounds are unbound and the registry purged before the
// worker starts, the worker is waited for before the mode scene is opened, and it is destroyed
// once that scene is shown. Layer 0 is reset twice, the second time between opening and showing
// the scene.
Lines WithLoadingScreen(bool online) {
    return Join({{"ResetAppFrontEnd", "ResetUiLayer(3)", "NotifyUiLayer(0,1,0)", "ResetUiLayer(1)",
                  "CreateUiWorkerQueue", "UnbindSoundGroups(1)", "PurgeResourceRegistry(0)",
                  "StartUiWorkerThread", "ResetUiLayer(0)", "PreloadResourceList", "BindSoundGroups(0)",
                  "RefreshUserSlotsFromUi(0)", "WaitUiWorker"},
                 ModeScene(online, true),
                 {"DestroyUiWorker", "ResetUiLayer(1)", "NotifyUiLayer(0,1,1)"}});
}

// `deferred` tells whether the case must leave the request byte set.
struct ModeCase {
    uint32_t mode;
    Online online;
    Lines expected;
    bool deferred;
};

// What InitUiManagerMode's entry was called with, when a test replaces it.
std::vector<std::vector<int32_t>> g_mode_calls;
// Keeps the flag, value and deferred arguments and drops the manager's address.
void RecordInitUiManagerMode(Guest&, uint32_t, uint8_t flag, int32_t value, uint8_t deferred) {
    g_mode_calls.push_back({flag, value, deferred});
}
// Gives null for whatever size is asked.
uint32_t FailingAlloc(Guest&, uint32_t) { return 0; }

class UiModes : public test::FrontEndWorld {
  protected:
    uint32_t M() const { return manager_.address(); }
};

// Without a busy manager, modes 1 and 3 do nothing. A busy one adds the mode hook in front of the
// calls of modes 0 and 2, makes mode 1 postpone its set-up, and leaves mode 3 with the hook alone.
TEST_F(UiModes, EachModeWithAndWithoutAnOnlineManagerGivesItsCalls) {
    const Lines hook{"OnlineManagerUiModeHook"};
    const ModeCase cases[] = {
        {0, Online::kNone, Immediate(false), false},
        {0, Online::kIdle, Immediate(true), false},
        {0, Online::kBusy, Join({hook, Immediate(true)}), false},
        {1, Online::kNone, {}, false},
        {1, Online::kIdle, {}, false},
        {1, Online::kBusy, hook, true},
        {2, Online::kNone, WithLoadingScreen(false), false},
        {2, Online::kBusy, Join({hook, WithLoadingScreen(true)}), false},
        {3, Online::kIdle, {}, false},
        {3, Online::kBusy, hook, false},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " online " + std::to_string(int(c.online)));
        Log().clear();
        // No frame runs in this test, so nothing else would take back the request of an earlier
        // case.
        Store8(kTitleAppUiModeRequest, 0);
        manager_->mode_flag = 0;
        // 7 is neither the value passed below nor the -1 of a finished set-up, so a deferred case
        // has to store its own 1 to pass.
        manager_->mode_value = 7;
        SetOnlineManager(c.online != Online::kNone, c.online == Online::kBusy ? 3 : 0, kOnlineUser);
        SelectUiModeSetup(guest(), M(), c.mode, 1);
        EXPECT_EQ(Log(), c.expected);
        EXPECT_EQ(Load8(kTitleAppUiModeRequest), c.deferred ? 1u : 0u);
        if (c.deferred) {
            EXPECT_EQ(manager_->mode_flag, 1u);
            EXPECT_EQ(int32_t(manager_->mode_value), 1);
        }
    }
}

TEST_F(UiModes, TheModeSceneGetsItsInitRecordAndTheModeValueReturnsToMinusOne) {
    SetOnlineManager(true, 0, 3);
    SelectUiModeSetup(guest(), M(), 2, 254);
    const auto& init = OpenedWith()["mode.scn"];
    // Asserted first because the comparison below reads four bytes from the start. The rest of the
    // record is not checked.
    ASSERT_GE(init.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(init.begin(), init.begin() + 4), (std::vector<uint8_t>{1, 0, 254, 0}));
    EXPECT_EQ(IdOf(Slot(kModeSceneSlot)), "mode");
    // The mode scene must be the single scene on layer 0.
    EXPECT_EQ(xui::SceneStack(UiLayerEntry(0)), std::vector<uint32_t>{Slot(kModeSceneSlot)});
    EXPECT_EQ(manager_->mode_flag, 1u);
    EXPECT_EQ(int32_t(manager_->mode_value), -1);
    // User 3 has bit 1 << 3, which is 8.
    EXPECT_EQ(Logged({"OnlineManagerUserMaskHook"}), Lines{"OnlineManagerUserMaskHook(3,8)"});
    EXPECT_EQ(ReportCount(), 0u);
}

// With flag 0 the root scene from base.scn takes the place of the mode scene. There is an online
// manager here, yet the mask hook must not be logged; the value 99 stays because no mode scene was
// shown.
TEST_F(UiModes, WithoutAModeFlagTheRootSceneIsShownForEveryUser) {
    SetOnlineManager(true, 0, 1);
    InitUiResources(guest(), M(), 0, 99);
    EXPECT_EQ(Log(), (Lines{"ResetUiLayer(3)", "ResetUiLayer(0)", "NotifyUiLayer(0,1,0)", "Open base.scn",
                            "ResetUiLayer(0)", "Show root(0,255)", "ResetUiLayer(1)"}));
    EXPECT_EQ(IdOf(Slot(kRootSceneSlot)), "root");
    EXPECT_EQ(int32_t(manager_->mode_value), 99) << "only the mode scene puts the value back";
}

TEST_F(UiModes, TheNextFrameReplaysADeferredSetUp) {
    // The override affects calls through the guest address. The direct call in the loop still runs
    // the real function, which is why only the replay made by RunFrame is recorded.
    const auto previous = tern::runtime::OverrideFunction(GuestAddressOf<&InitUiManagerMode>(),
                                                          &TranslatedEntry<&RecordInitUiManagerMode>);
    struct Case {
        uint8_t flag;
        int32_t value;
        std::vector<int32_t> replayed;
    };
    // Flag 0 does not keep its value: 5 comes back as 99. With flag 1 the 3 survives. The replay
    // passes 0 for deferred, so it runs instead of being postponed again.
    for (const Case& c : {Case{0, 5, {0, 99, 0}}, Case{1, 3, {1, 3, 0}}}) {
        g_mode_calls.clear();
        InitUiManagerMode(guest(), M(), c.flag, c.value, 1);
        EXPECT_TRUE(Log().empty()) << "a deferred set-up only leaves the request";
        EXPECT_EQ(Load8(kTitleAppUiModeRequest), 1u);
        RunFrame(guest());
        EXPECT_EQ(Load8(kTitleAppUiModeRequest), 0u);
        // A second frame, to show that the request was used up by the first.
        RunFrame(guest());
        EXPECT_EQ(g_mode_calls, std::vector<std::vector<int32_t>>{c.replayed}) << "once, on the next frame";
    }
    // The function table is shared beyond this test, so the real entry has to be put back.
    tern::runtime::OverrideFunction(GuestAddressOf<&InitUiManagerMode>(), previous);
}

TEST_F(UiModes, AModeSceneWithoutMemoryForItsRecordIsNotOpened) {
    SetOnlineManager(true, 0, 1);
    const auto previous =
        tern::runtime::OverrideFunction(GuestAddressOf<&AllocTracked>(), &TranslatedEntry<&FailingAlloc>);
    // The failing allocator is in place for this one call and removed before the checks, so
    // nothing but the set-up runs out of memory.
    InitUiResources(guest(), M(), 1, 2);
    tern::runtime::OverrideFunction(GuestAddressOf<&AllocTracked>(), previous);
    EXPECT_TRUE(Logged({"Open", "Show", "OnlineManagerUserMaskHook"}).empty());
    EXPECT_EQ(Slot(kModeSceneSlot), 0u);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Log().back(), "ResetUiLayer(1)") << "the set-up still finishes";
}

// LONG has 300 characters, more than the notice's text field holds.
class TitleScene : public UiModes {
  protected:
    TitleScene() { WriteStringTable({{"LOST", "Connection lost"}, {"LONG", std::string(300, 'x')}}); }
    uint32_t Key(const char16_t* key) { return GuestWideText(key); }
    // Rebuilds the text from the record's raw bytes, high byte first: 0x00 0x4C gives 'L'. It
    // stops at a zero character, at the end of the field or at the end of the record, whichever
    // comes first.
    std::u16string NoticeText() {
        const auto& init = OpenedWith()["notice.scn"];
        std::u16string text;
        for (size_t i = 0; i + 1 < init.size() && i < 2 * kNoticeTextSize; i += 2) {
            const char16_t c = char16_t(init[i] << 8 | init[i + 1]);
            if (c == 0) break;
            text += c;
        }
        return text;
    }
    // Reads bytes 300 to 303, high byte first. notice.scn must have been opened with a record of
    // at least 304 bytes, as no length is checked. The first byte is widened before the shift
    // because a value of 128 or more would not fit in a signed int.
    uint32_t NoticeWord() {
        const auto& init = OpenedWith()["notice.scn"];
        return uint32_t(init[300]) << 24 | init[301] << 16 | init[302] << 8 | init[303];
    }
};

TEST_F(TitleScene, ShowsTheLocalizedTextInTheNoticeSceneOfLayerThree) {
    ShowTitleScene(guest(), 0, Key(u"LOST"));
    EXPECT_EQ(FrontEndHoldFlag(), 1u);
    EXPECT_EQ(Log(), (Lines{"ResetUiLayer(3)", "Open notice.scn", "Show notice(3,255)"}));
    EXPECT_EQ(NoticeText(), u"Connection lost");
    EXPECT_EQ(NoticeWord(), kNoticeWord);
    EXPECT_EQ(xui::SceneStack(UiLayerEntry(3)), std::vector<uint32_t>{Slot(kNoticeSceneSlot)});
}

// The first notice is asked through message 27 where to go back to. That move must come before the
// new notice is opened, and afterwards the new one is alone on layer 3.
TEST_F(TitleScene, ASecondNoticeFirstGoesBackToWhereTheFirstOneSays) {
    ShowTitleScene(guest(), 0, Key(u"LOST"));
    const uint32_t first = Slot(kNoticeSceneSlot);
    // The element the first notice names through message 27, below it in its layer.
    const uint32_t back = Open("overlay.scn");
    // Cleared so that front() below is the first move made by the second notice.
    xui::ClearLogs();
    Answers()[27] = back;
    // Marks message 27 as handled, so that the answer set above is the one the caller gets.
    Handles()[27] = true;
    Log().clear();
    ShowTitleScene(guest(), 0, Key(u"LOST"));
    // Calling front() on an empty log would be undefined, so the test stops here in that case.
    ASSERT_FALSE(xui::NavigationLog().empty());
    EXPECT_EQ(xui::NavigationLog().front(), "back notice overlay user 255");
    EXPECT_EQ(Log(), (Lines{"ResetUiLayer(3)", "Open notice.scn", "Show notice(3,255)"}));
    EXPECT_NE(Slot(kNoticeSceneSlot), first);
    EXPECT_EQ(xui::SceneStack(UiLayerEntry(3)), std::vector<uint32_t>{Slot(kNoticeSceneSlot)});
}

// One place of the field is kept for the terminating zero, hence kNoticeTextSize - 1 characters. A
// missing key still opens the notice, with empty text and the same word after it.
TEST_F(TitleScene, ALongTextIsCutToTheFieldAndAMissingOneLeavesItEmpty) {
    ShowTitleScene(guest(), 0, Key(u"LONG"));
    EXPECT_EQ(NoticeText(), std::u16string(kNoticeTextSize - 1, u'x'));
    ShowTitleScene(guest(), 0, Key(u"NO_SUCH_KEY"));
    EXPECT_EQ(NoticeText(), u"");
    EXPECT_EQ(NoticeWord(), kNoticeWord);
}

TEST_F(TitleScene, WithTheMenuOverTheOverlayItGoesBackToTheOverlayFirst) {
    const uint32_t overlay = OpenOverlay();
    // The menu is opened from notice.scn, so the navigation log calls it "notice".
    const uint32_t menu = Open("notice.scn");
    xui::UiNavigateForward(guest(), overlay, 0, menu, 0xFF);
    // The way back starts from the current scene, so the menu has to be registered as current as
    // well as flagged as lying over the overlay.
    SetCurrentSceneHandle(guest(), menu);
    manager_->menu_over_overlay = 1;
    xui::ClearLogs();
    ShowTitleScene(guest(), 0, Key(u"LOST"));
    ASSERT_FALSE(xui::NavigationLog().empty());
    EXPECT_EQ(xui::NavigationLog().front(), "back notice overlay user 255");
}

class FrontEndScenes : public UiModes {};

// With the title scene byte set, loading clears the request bytes and opens nothing. With it
// clear, front_end.scn is opened and reached by a forward move from the parent scene.
TEST_F(FrontEndScenes, LoadingClearsTheSlotBytesAndOpensTheFrontEndSceneOnlyWithoutTheTitleScene) {
    // The last argument is where the handle is stored. Slots are 4-byte words at the start of the
    // manager, so slot n is at its address plus 4 * n.
    const uint32_t parent = Open("overlay.scn", 0, manager_.address() + 4 * kFrontEndParentSceneSlot);
    Show(parent, 0);
    // Set beforehand so that the clearing can be seen.
    for (auto& b : manager_->slot_scene_requested) b = 1;
    Log().clear();
    SetTitleSceneByte(guest(), 1);
    LoadFrontEndScenes(guest(), M(), 0);
    for (uint8_t b : manager_->slot_scene_requested) EXPECT_EQ(b, 0u);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Slot(kFrontEndSceneSlot), 0u);

    SetTitleSceneByte(guest(), 0);
    xui::ClearLogs();
    LoadFrontEndScenes(guest(), M(), 0);
    EXPECT_EQ(Log(), Lines{"Open front_end.scn"});
    EXPECT_EQ(xui::NavigationLog(), Lines{"forward overlay frontend user 255"});
    EXPECT_TRUE(xui::GetElementState(Slot(kFrontEndSceneSlot)).shown);
}

// Passing 1 asks for a reload. Without the versus flag it opens base.scn and shows the root scene;
// with the flag it opens nothing and goes back from the versus scene to the one before it.
TEST_F(FrontEndScenes, AReloadShowsTheRootSceneOrGoesBackToTheVersusScene) {
    LoadFrontEndScenes(guest(), M(), 1);
    EXPECT_EQ(Log(), (Lines{"Open base.scn", "ResetUiLayer(0)", "Show root(0,255)", "ResetUiLayer(1)",
                            "NotifyUiLayer(0,1,1)"}));

    const uint32_t versus_back = Open("overlay.scn", 0, manager_.address() + 4 * kVersusBackSceneSlot);
    Show(versus_back, 0);
    const uint32_t versus = Open("notice.scn", 0, manager_.address() + 4 * kVersusSceneSlot);
    // The forward move gives the versus scene something to go back to.
    xui::UiNavigateForward(guest(), versus_back, 0, versus, 0xFF);
    manager_->versus_flag = 1;
    SetTitleSceneByte(guest(), 1);
    Log().clear();
    xui::ClearLogs();
    LoadFrontEndScenes(guest(), M(), 1);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(xui::NavigationLog(), Lines{"back notice overlay user 255"});
}

// A schedule-mode match ends on the continue scene; the reload behind it goes
// back to the schedule the game was picked from, both opened through the
// names the scenes use.
TEST_F(FrontEndScenes, AfterAScheduleMatchTheReloadGoesBackFromTheContinueSceneToTheSchedule) {
    // SceneHandleWord gives the address of the word that a named handle is kept in, so Open stores
    // the scene where the reload will look for it.
    const uint32_t schedule = Open("overlay.scn", 0, SceneHandleWord(guest(), SceneHandleName::kLayout));
    Show(schedule, 0);
    const uint32_t continue_scene =
        Open("notice.scn", 0, SceneHandleWord(guest(), SceneHandleName::kContinue));
    xui::UiNavigateForward(guest(), schedule, 0, continue_scene, 0xFF);
    // Written through the reference into the manager; this flag sends the reload back from the
    // continue scene.
    ScheduleModeFlag(*manager_) = 1;
    SetTitleSceneByte(guest(), 1);
    xui::ClearLogs();
    LoadFrontEndScenes(guest(), M(), 1);
    EXPECT_EQ(xui::NavigationLog(), Lines{"back notice overlay user 255"});
    // The forward move had left the schedule, so being shown again proves that the return was
    // completed.
    EXPECT_TRUE(xui::GetElementState(schedule).shown);
}

}  // namespace
