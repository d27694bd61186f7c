/*
 * Checks how the manager opens scenes above the overlay: slot scenes, the match result, the side
 * scene, the overlay side scene and the user scene. Results are read from three places: the log of
 * calls and opened files, the navigation log of the UI framework, and the fields and init record
 * the manager keeps. Most tests open the overlay first, since navigation needs a scene to start
 * from. Logs are cleared between setup and the call under test, so that the comparisons see that
 * call alone.
 */
#include "generated/default/ui/overlay_scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/core/alloc.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/hud_entry_points.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_scene_files.h"
#include "runtime/cpu/function_table.h"
#include "tests/ui/front_end_world.h"

namespace {

using namespace title;
using Lines = std::vector<std::string>;

// Stands in for AllocTracked and fails every request by returning address 0.
uint32_t NoMemory(Guest&, uint32_t) { return 0; }

uint32_t BigEndianWord(const std::vector<uint8_t>& bytes, size_t at) {
    // The first byte is widened before the shift, because moving it up 24 bits as an int could
    // reach the sign bit. The bytes 00 00 00 2A give 42.
    return uint32_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

// Adds two source words, input devices for two of the four users, and readers for the manager's
// record. The destructor clears the devices of all four users.
class OverlayScenes : public test::FrontEndWorld {
  protected:
    OverlayScenes() {
        source_ = Alloc(8);
        Store32(source_, 0x11);
        Store32(source_ + 4, 0x22);
        // Pads of users 0 and 2; users 1 and 3 have none.
        SetUiInputDevice(guest(), 0, 0x1000);
        SetUiInputDevice(guest(), 2, 0x3000);
    }
    ~OverlayScenes() override {
        for (uint32_t u = 0; u < 4; ++u) SetUiInputDevice(guest(), u, 0);
    }
    uint32_t M() const { return manager_.address(); }
    // The manager's overlay-side record: a, b, value, owner.
    std::vector<uint32_t> Record() const {
        GuestPtr<OverlaySceneInit> r(manager_->overlay_scene_init);
        // The manager holds the record's guest address, so it is followed on each call. The value
        // is signed and is cast so that all four fields fit one vector; -1 would show as
        // 0xFFFFFFFF.
        return {r->first, r->second, uint32_t(int32_t(r->value)), r->owner_user};
    }
    void SetSideChoices(uint32_t first, uint32_t second) {
        for (uint32_t p = 0; p < 2; ++p) {
            // A side choice is a pointer to a word, not the choice itself. The word is allocated
            // on first use and overwritten later, so a loop over cases keeps using the same two
            // words.
            if (manager_->side_choice[p] == 0u) manager_->side_choice[p] = AllocTracked(guest(), 4);
            Store32(manager_->side_choice[p], p == 0 ? first : second);
        }
    }

    uint32_t source_ = 0;
};

// The calls logged when a scene takes over the input. 4096 and 12288 are the devices 0x1000 and
// 0x3000 that the fixture gave to users 0 and 2; users 1 and 3 have no device and so no line.
const Lines kTakeInput{"RefreshUserSlotsFromUi(2)", "SetObjectByte64(4096,1)", "SetObjectByte64(12288,1)"};

TEST_F(OverlayScenes, ASlotSceneOpensOnceUntilTheFrontEndScenesAreLoadedAgain) {
    OpenOverlay();
    LoadOverlaySceneForSlot(guest(), M(), source_, 4, 1, 0);
    Lines expected = kTakeInput;
    expected.push_back("Open overlay_side.scn");
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(xui::NavigationLog(), Lines{"forward overlay overlayside user 255"});
    // The two source words, then the slot and the owner that were passed in.
    EXPECT_EQ(Record(), (std::vector<uint32_t>{0x11, 0x22, 4, 1}));
    EXPECT_EQ(manager_->four_flags[3], 1u);
    EXPECT_EQ(Load32(kTitleAppModeWord), 2u);

    Log().clear();
    LoadOverlaySceneForSlot(guest(), M(), source_, 4, 1, 0);
    EXPECT_TRUE(Log().empty());

    // Loading the front end scenes forgets which slots were requested, so the same slot 4 opens
    // once more.
    SetTitleSceneByte(guest(), 1);
    LoadFrontEndScenes(guest(), M(), 0);
    LoadOverlaySceneForSlot(guest(), M(), source_, 4, 1, 0);
    EXPECT_EQ(Logged({"Open"}), Lines{"Open overlay_side.scn"});
}

// The match's result opens the score summary over the overlay: the points,
// the period as the slot and the match-over owner byte; once per period.
TEST_F(OverlayScenes, TheMatchResultOpensTheSummaryOnceWithThePointsAndThePeriod) {
    OpenOverlay();
    HudShowMatchResult(guest(), manager_, 88, 90, 3, 1, 0);
    Lines expected = kTakeInput;
    expected.push_back("Open overlay_side.scn");
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(xui::NavigationLog(), Lines{"forward overlay overlayside user 255"});
    EXPECT_EQ(Record(), (std::vector<uint32_t>{88, 90, 3, 1}));
    Log().clear();
    // Different points are passed for the same period, so the unchanged record below shows that
    // the repeated call stopped before writing anything.
    HudShowMatchResult(guest(), manager_, 1, 2, 3, 1, 0);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Record(), (std::vector<uint32_t>{88, 90, 3, 1}));
}

// An owner of 0 stops the work halfway: the request byte and the record are written, but no input
// is taken, no scene is opened and the flag in four_flags stays 0.
TEST_F(OverlayScenes, OwnerZeroMarksTheSlotAndFillsTheRecordButShowsNothing) {
    OpenOverlay();
    LoadOverlaySceneForSlot(guest(), M(), source_, 7, 0, 0);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(xui::NavigationLog().empty());
    EXPECT_EQ(manager_->slot_scene_requested[7], 1u);
    EXPECT_EQ(Record(), (std::vector<uint32_t>{0x11, 0x22, 7, 0}));
    EXPECT_EQ(manager_->four_flags[3], 0u);
}

TEST_F(OverlayScenes, UnderTheUserSceneItOpensOverThatScene) {
    const uint32_t overlay = OpenOverlay();
    // Stores the handle in the manager's own entry for the user scene, found by treating the
    // manager as an array of 4-byte words. With the last argument of the load set to 1, navigation
    // then starts from that scene and not from the overlay.
    const uint32_t user = Open("user.scn", 0, M() + 4 * kUserSceneSlot);
    xui::UiNavigateForward(guest(), overlay, 0, user, 0xFF);
    xui::ClearLogs();
    LoadOverlaySceneForSlot(guest(), M(), source_, 0, 2, 1);
    EXPECT_EQ(xui::NavigationLog(), Lines{"forward user overlayside user 255"});
}

TEST_F(OverlayScenes, TheMenuOverTheOverlayIsLeftBeforeASlotSceneOpens) {
    const uint32_t overlay = OpenOverlay();
    const uint32_t menu = Open("user.scn");
    xui::UiNavigateForward(guest(), overlay, 0, menu, 0xFF);
    SetCurrentSceneHandle(guest(), menu);
    // Together with the current scene handle this tells the manager that a menu covers the
    // overlay. It has to go back from the menu first, so that the new scene starts from the
    // overlay again.
    manager_->menu_over_overlay = 1;
    xui::ClearLogs();
    LoadOverlaySceneForSlot(guest(), M(), source_, 0, 2, 0);
    EXPECT_EQ(xui::NavigationLog(),
              (Lines{"back user overlay user 255", "forward overlay overlayside user 255"}));
}

TEST_F(OverlayScenes, ASlotOutsideTheTenBytesIsReportedAndIgnored) {
    OpenOverlay();
    const uint32_t bytes = M() + offsetof(UiManager, slot_scene_requested);
    // 10 is the first index past the end, and -1 checks the lower bound. Each of the four values
    // must add exactly one report.
    for (int32_t slot : {10, 11, -1, 1000}) {
        LoadOverlaySceneForSlot(guest(), M(), source_, slot, 1, 0);
        EXPECT_TRUE(Log().empty()) << slot;
    }
    EXPECT_EQ(ReportCount(), 4u);
    // Reads two bytes more than the ten of the array, so a write for slot 10 or 11 would be
    // noticed.
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(Load8(bytes + i), 0u) << i;
}

TEST_F(OverlayScenes, TheSideSceneBelongsToThePlayersOnThatSide) {
    struct Case {
        uint32_t first, second;
        uint8_t owner;
    };
    OpenOverlay();
    // The owner follows from whose choice is 1: both players give 255, the first alone gives 0 and
    // the second alone gives 1. When neither chose 1, as with 0 0 or 2 2, the owner is 0.
    for (const Case& c : {Case{1, 1, 255}, Case{1, 0, 0}, Case{0, 1, 1}, Case{0, 0, 0}, Case{2, 2, 0}}) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
        Log().clear();
        xui::ClearLogs();
        SetSideChoices(c.first, c.second);
        LoadMatchOverlay(guest(), M(), 1, 42);
        Lines expected = kTakeInput;
        expected.push_back("Open match_side.scn");
        EXPECT_EQ(Log(), expected);
        // The bytes the scene was opened with: a byte at 0, big-endian words at 4 and 8, and the
        // owner byte at 12. The same owner must appear as the user in the navigation.
        const auto& init = OpenedWith()["match_side.scn"];
        EXPECT_EQ(init[0], 1u);
        EXPECT_EQ(BigEndianWord(init, 4), 42u);
        EXPECT_EQ(BigEndianWord(init, 8), 1u);
        EXPECT_EQ(init[12], c.owner);
        EXPECT_EQ(xui::NavigationLog(), Lines{"forward overlay side user " + std::to_string(c.owner)});
    }
}

TEST_F(OverlayScenes, ASideSceneWithoutMemoryForItsRecordIsNotOpened) {
    OpenOverlay();
    // The override goes in after the overlay is open and comes out straight after the call, so the
    // failing allocation affects nothing but the load itself.
    const auto previous =
        tern::runtime::OverrideFunction(GuestAddressOf<&AllocTracked>(), &TranslatedEntry<&NoMemory>);
    LoadMatchOverlay(guest(), M(), 0, 1);
    tern::runtime::OverrideFunction(GuestAddressOf<&AllocTracked>(), previous);
    EXPECT_TRUE(Logged({"Open"}).empty());
    EXPECT_EQ(Slot(kSideSceneSlot), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(OverlayScenes, TheOverlaySideSceneGetsTheSourceWordsAndLeavesTheMenuFirst) {
    const uint32_t overlay = OpenOverlay();
    const uint32_t menu = Open("user.scn");
    xui::UiNavigateForward(guest(), overlay, 0, menu, 0xFF);
    SetCurrentSceneHandle(guest(), menu);
    manager_->menu_over_overlay = 1;
    // Set beforehand so that the 0 expected below proves the load clears it.
    manager_->overlay_scene_byte = 1;
    xui::ClearLogs();
    LoadOverlayScene(guest(), M(), source_, 3);
    // Unlike a slot scene, this one opens without the calls that take over the input, and it opens
    // although the owner in its record is 0.
    EXPECT_EQ(Log(), Lines{"Open overlay_side.scn"});
    EXPECT_EQ(Record(), (std::vector<uint32_t>{0x11, 0x22, 3, 0}));
    EXPECT_EQ(manager_->four_flags[3], 1u);
    EXPECT_EQ(manager_->overlay_scene_byte, 0u);
    EXPECT_EQ(xui::NavigationLog(),
              (Lines{"back user overlay user 255", "forward overlay overlayside user 255"}));
}

// No overlay was opened, so there is nothing to navigate from. The scene still has to be visible,
// which is read from its element state because the navigation log stays empty.
TEST_F(OverlayScenes, WithoutAnOverlaySceneTheNewSceneIsOnlyAttached) {
    LoadOverlayScene(guest(), M(), source_, 3);
    EXPECT_TRUE(xui::NavigationLog().empty());
    EXPECT_TRUE(xui::GetElementState(Slot(kOverlaySideSceneSlot)).shown);
}

TEST_F(OverlayScenes, AUserSceneRefreshesTheSlotsOnlyWhileTheOnlineManagerIsIdle) {
    OpenOverlay();
    // State 0 is the idle one, in which the user slots are refreshed before the scene opens. In
    // state 4 the refresh is left out, while the opening, the user byte and the navigation stay
    // the same.
    for (uint32_t state : {0u, 4u}) {
        SCOPED_TRACE(state);
        Log().clear();
        xui::ClearLogs();
        SetOnlineManager(true, state, 0);
        LoadUserScene(guest(), M(), 2);
        const Lines expected =
            state == 0 ? Lines{"RefreshUserSlotsFromUi(2)", "Open user.scn"} : Lines{"Open user.scn"};
        EXPECT_EQ(Log(), expected);
        EXPECT_EQ(OpenedWith()["user.scn"][0], 2u);
        EXPECT_EQ(xui::NavigationLog(), Lines{"forward overlay user user 2"});
    }
}

}  // namespace
