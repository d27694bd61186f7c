// The leaderboard screen: the list scene's debounced read, the tab strip's
// filter modes and tab moves, the team browser, the pending indicator and the
// gamer-card button; and the read request's copy of its value list.

#include "generated/default/scenes/leaderboard_scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/system_services.h"
#include "generated/default/scenes/leaderboard_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"
#include "tests/support/leaderboard_reader_fake.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;
using CallList = std::vector<std::string>;
using test::FakeLeaderboardReader;

// The fixture makes this the active user, so expected requests, reader starts and gamer-card calls
// all begin with 2.
constexpr int32_t kUser = 2;

// Takes the id from the same guest string table the scenes use, so the scene text and the lookups
// below agree with the code under test without repeating the ids.
std::string Id(LeaderboardText text) {
    return tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(LeaderboardTextAddress(text), 31));
}

// Four lists match the four tabs. Each list has three items, one more than the gamer-card test
// gives the reader, so a row can be selected that the reader lacks. The indicator starts with
// shown=0, so only the scene's code can make it visible. The tab animation names one frame per
// filter mode (0, 20 and 40), and the shoulder-button test expects those numbers back.
std::string BoardScene() {
    return "MenuScene18 board rect=0,0,640,480\n"
           "  MenuScene31 " +
           Id(LeaderboardText::kList0Id) +
           " rect=0,0,200,100 items=\"a\",\"b\",\"c\"\n"
           "  MenuScene31 " +
           Id(LeaderboardText::kList1Id) +
           " rect=0,100,200,100 items=\"a\",\"b\",\"c\"\n"
           "  MenuScene31 " +
           Id(LeaderboardText::kList2Id) +
           " rect=0,200,200,100 items=\"a\",\"b\",\"c\"\n"
           "  MenuScene19 " +
           Id(LeaderboardText::kList3Id) +
           " rect=0,300,200,100 items=\"a\",\"b\",\"c\"\n"
           "  Element " +
           Id(LeaderboardText::kFifthChildId) +
           " rect=300,0,10,10\n"
           "  Element " +
           Id(LeaderboardText::kPendingIndicatorId) +
           " rect=300,20,10,10 shown=0\n"
           "  Button " +
           Id(LeaderboardText::kGamerCardButtonId) +
           " rect=300,40,10,10\n"
           "  Button other rect=300,60,10,10\n"
           "  MenuScene30 tabs rect=400,0,200,20 items=\"top\",\"friends\",\"all\",\"teams\"\n"
           "    Visual " +
           Id(LeaderboardText::kTabAnimationId) +
           " rect=0,0,10,10 timeline=60 frames=" + Id(LeaderboardText::kMode0Animation) + ":0," +
           Id(LeaderboardText::kMode1Animation) + ":20," + Id(LeaderboardText::kMode2Animation) + ":40\n";
}

// Holds only what the browser fills in: the title, the view text, two labels and the team list,
// which must have the focus before the browser takes its keys.
std::string TeamBrowserScene() {
    return "MenuScene29 browser rect=0,0,640,480\n"
           "  Text " +
           Id(LeaderboardText::kTitleTextId) +
           " rect=0,0,100,20\n"
           "  RangeControl " +
           Id(LeaderboardText::kViewTextId) +
           " rect=0,20,100,20\n"
           "  RangeControl " +
           Id(LeaderboardText::kLabel1Id) +
           " rect=0,40,100,20\n"
           "  RangeControl " +
           Id(LeaderboardText::kLabel2Id) +
           " rect=0,60,100,20\n"
           "  List " +
           Id(LeaderboardText::kTeamListId) + " rect=0,80,100,100 items=\"x\",\"y\"\n";
}

// Fixture for the leaderboard scenes. The constructor prepares the services, the active user, the
// strings and a fake reader; OpenBoard then builds the board scene, which the tests drive with
// messages and frames. Results are read back from the held request, the reader's call log and the
// element states. Calls() and Starts() are reached statically, so they can still be read after
// reader_ is gone.
class LeaderboardScenesTest : public test::SceneKit {
  protected:
    LeaderboardScenesTest() {
        xapi::ResetSystemScreens();
        // The UI frame reads the system services.
        Store32(system_services_data::kSystemEventDispatcher, Alloc(64));
        Store32(system_services_data::kSystemServices, Alloc(64));
        // Must be set before a scene opens, because opening the board already arms a request that
        // carries the user index.
        ActiveUserIndex(*GetUiManager(guest())) = kUser;
        // The team browser test sees these formats filled in: view 9 gives "Board 9", and both
        // labels read "Club ", a name and "!".
        WriteStringTable({{"LB_VIEW", "Board %d"}, {"LB_TEAM_LABEL", "Club %s!"}});
        reader_ = std::make_unique<FakeLeaderboardReader>(guest());
    }
    ~LeaderboardScenesTest() override {
        // Dropped by hand because members are destroyed only after this body has run, when the
        // service words would already be zero.
        reader_.reset();
        xapi::ResetSystemScreens();
        Store32(system_services_data::kSystemServices, 0);
        Store32(system_services_data::kSystemEventDispatcher, 0);
    }

    // Opens the board and shows it; the reader's calls start afresh.
    void OpenBoard() {
        WriteScene("board.scn", BoardScene());
        board_ = Open("board.scn", Alloc(4));
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // with board_ and tabs_ at 0.
        ASSERT_NE(board_, 0u);
        Show(board_);
        tabs_ = Element(board_, "tabs");
    }
    GuestPtr<MenuScene18Object> Board() const { return GuestPtr<MenuScene18Object>(ObjectOf(board_)); }
    bool IndicatorShown() { return State(Element(board_, Id(LeaderboardText::kPendingIndicatorId))).shown; }
    void SelectTab(int32_t tab) { Send(tabs_, xui::kMsgSelectRow, {uint32_t(tab)}); }
    // Sends the key straight to the element, whatever has the focus, and returns the handled word.
    // It starts at 0, so 0 means that nobody claimed the key.
    uint32_t Key(uint32_t element, uint16_t key) {
        uint32_t handled = 0;
        Send(element, xui::kMsgKeyDown, {key, 0, 0, 0}, &handled);
        return handled;
    }
    // The request now held, as the reader would be asked for it.
    std::string Request() {
        // Builds "user view [values] mode", for example "2 1 [1] 0". A count of zero or less gives
        // "[]"; with a positive count, values must point at that many words.
        const LeaderboardReadRequest& r = Board()->request;
        std::string text =
            std::to_string(int32_t(r.user_index)) + " " + std::to_string(int32_t(r.view)) + " [";
        for (int32_t i = 0; i < int32_t(r.value_count); ++i)
            text += (i ? "," : "") + std::to_string(Load32(r.values + 4 * uint32_t(i)));
        return text + "] " + std::to_string(int32_t(r.filter_mode));
    }
    // Each arming logs one "reset", so this counts the armings since the log was last cleared.
    // Tests clear the log first or compare with an earlier count.
    size_t Resets() const {
        return size_t(std::count(FakeLeaderboardReader::Calls().begin(), FakeLeaderboardReader::Calls().end(),
                                 std::string("reset")));
    }
    static int32_t FilterMode() { return int32_t(Load32(leaderboard_data::kFilterMode)); }
    // Frames enough to let any armed request go out.
    void WaitOutTheDelay() { PumpFrames(2, 0.5); }

    // Held by pointer so that a test can drop the reader and run the scenes without one.
    std::unique_ptr<FakeLeaderboardReader> reader_;
    uint32_t board_ = 0;
    uint32_t tabs_ = 0;
};

TEST_F(LeaderboardScenesTest, ListSceneArmsTheFirstTabAndSendsTheReadOnceAfterTheDelay) {
    OpenBoard();
    // The instance word holds the scene's object, not its element handle, hence ObjectOf.
    EXPECT_EQ(Load32(leaderboard_data::kListSceneInstance), ObjectOf(board_));
    EXPECT_EQ(uint32_t(Board()->lists[0]), Element(board_, Id(LeaderboardText::kList0Id)));
    EXPECT_EQ(uint32_t(Board()->lists[3]), Element(board_, Id(LeaderboardText::kList3Id)));
    EXPECT_EQ(uint32_t(Board()->pending_indicator),
              Element(board_, Id(LeaderboardText::kPendingIndicatorId)));
    EXPECT_EQ(OnlineSceneActive(*GetUiManager(guest())), 1);
    EXPECT_EQ(FilterMode(), 0);
    // The whole log is compared: opening and showing the board arms exactly one request and starts
    // no read yet.
    EXPECT_EQ(FakeLeaderboardReader::Calls(), CallList{"reset"});
    // Tab 0 asks for view 1 with the single value 1, in filter mode 0.
    EXPECT_EQ(Request(), "2 1 [1] 0");
    EXPECT_TRUE(IndicatorShown());

    // Three frames of 0.1 must not send the request, while one more of 0.2, which makes 0.5 in
    // all, must. The delay therefore lies between those two sums.
    PumpFrames(3, 0.1);
    EXPECT_TRUE(FakeLeaderboardReader::Starts().empty()) << "sent before the delay";
    PumpFrames(1, 0.2);
    EXPECT_EQ(FakeLeaderboardReader::Starts(), CallList{"start 2 1 [1] 0"});
    // Another 2.5 of frame time brings no second start: a request goes out once per arming.
    PumpFrames(5, 0.5);
    EXPECT_EQ(FakeLeaderboardReader::Starts().size(), 1u);
    // The request keeps its list after the read went out.
    EXPECT_EQ(Request(), "2 1 [1] 0");
    // Lists every report as its own failure, so one run shows all the texts instead of stopping at
    // the first.
    for (const Report& r : reports()) ADD_FAILURE() << r.text;

    Send(board_, xui::kMsgDestroy);
    EXPECT_EQ(OnlineSceneActive(*GetUiManager(guest())), 0);
}

TEST_F(LeaderboardScenesTest, IndicatorHidesOnlyWhenNothingIsArmedAndNoReadIsPending) {
    OpenBoard();
    // Set before the delay runs out, so the start empties the armed state and the pending read
    // alone keeps the indicator up.
    reader_->SetReadPending(true);
    WaitOutTheDelay();
    EXPECT_EQ(FakeLeaderboardReader::Starts().size(), 1u);
    EXPECT_TRUE(IndicatorShown()) << "hidden while the read is pending";
    reader_->SetReadPending(false);
    // Armed before the next frame, so no frame sees the scene with neither a pending read nor an
    // armed request. From here the armed request alone holds the indicator.
    ArmLeaderboardRead(guest(), kUser, 3, 0, 0, 0);
    PumpFrames(1, 0.1);
    EXPECT_TRUE(IndicatorShown()) << "hidden while a request is armed";
    // The second request goes out during these frames, and as the fake reports no pending read,
    // the indicator can hide.
    WaitOutTheDelay();
    EXPECT_FALSE(IndicatorShown());
    EXPECT_EQ(FakeLeaderboardReader::Starts(), (CallList{"start 2 1 [1] 0", "start 2 3 [] 0"}));
}

TEST_F(LeaderboardScenesTest, WithoutAReaderArmingStillShowsTheIndicatorAndNothingIsSent) {
    // Dropped before the board opens, so that the very first arming already runs without a reader.
    reader_.reset();
    OpenBoard();
    EXPECT_TRUE(IndicatorShown());
    EXPECT_EQ(Request(), "2 1 [1] 0");
    WaitOutTheDelay();
    // The request is never sent, so the indicator stays up even after the delay.
    EXPECT_TRUE(IndicatorShown());
    EXPECT_TRUE(FakeLeaderboardReader::Calls().empty());
    // Without a reader there is no row to take a user id from, so the button must not call the
    // system screen.
    uint32_t handled = 0;
    Press(board_, Element(board_, Id(LeaderboardText::kGamerCardButtonId)), 0, &handled);
    EXPECT_TRUE(xapi::SystemCallLog().empty());
}

TEST_F(LeaderboardScenesTest, ShoulderButtonsCycleTheFilterModeAndReArmTheCurrentTab) {
    OpenBoard();
    WaitOutTheDelay();
    // Tab 1 belongs to view 2, which is why each request below starts with "2 2" whatever the
    // mode.
    SelectTab(1);
    xui::ClearLogs();
    // Cleared here so that the count of five resets further down covers the five steps alone.
    FakeLeaderboardReader::Calls().clear();

    struct Step {
        uint16_t key;
        int32_t mode;
        std::string frame;  // the animation played, by its start frame
    };
    // 0x5804 steps up and wraps, 0 to 1 to 2 to 0; 0x5805 steps down and wraps, 0 to 2 to 1. Each
    // row builds on the mode the row before it left, so their order matters.
    const Step steps[] = {
        {0x5804, 1, "20"}, {0x5804, 2, "40"}, {0x5804, 0, "0"}, {0x5805, 2, "40"}, {0x5805, 1, "20"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        xui::ClearLogs();
        EXPECT_EQ(Key(tabs_, s.key), 1u);
        EXPECT_EQ(FilterMode(), s.mode);
        EXPECT_EQ(Request(), "2 2 [1] " + std::to_string(s.mode));
        ASSERT_EQ(xui::TimelineLog().size(), 1u);
        // All three frame numbers in the log line are the mode's named frame: mode 1 gives "20 20
        // 20".
        EXPECT_EQ(xui::TimelineLog()[0], "play " + Id(LeaderboardText::kTabAnimationId) + " " + s.frame +
                                             " " + s.frame + " " + s.frame);
    }
    // Five steps arm five requests, but no frame runs between them, so each replaces the one
    // before and only the last, in mode 1, is sent.
    EXPECT_EQ(Resets(), 5u);
    WaitOutTheDelay();
    EXPECT_EQ(FakeLeaderboardReader::Starts(), CallList{"start 2 2 [1] 1"});

    // A mode outside the three still steps and re-arms, with no animation.
    Store32(leaderboard_data::kFilterMode, 7);
    xui::ClearLogs();
    EXPECT_EQ(Key(tabs_, 0x5804), 1u);
    // Stepping up from 7 lands on 2, as (7 + 1) mod 3 does. Going from 1 to 2 played an animation
    // above and this does not, so the mode being left matters too.
    EXPECT_EQ(FilterMode(), 2);
    EXPECT_TRUE(xui::TimelineLog().empty());
}

TEST_F(LeaderboardScenesTest, SideKeysArmTheNeighbouringTabAndLeaveTheMoveToTheFramework) {
    OpenBoard();
    // A team's view is 4 plus its index, so moving to the team tab must arm view 4 + 7 = 11.
    Store32(leaderboard_data::kTeamIndex, 7);
    Store32(leaderboard_data::kFilterMode, 2);
    struct Case {
        int32_t tab;
        uint16_t key;
        const char* request;  // nullptr: nothing armed
    };
    // 0x5812 and 0x5823 arm the tab below, 0x5813 and 0x5822 the tab above. From tab 1, 0x5812
    // arms tab 0's view 1; at either end of the strip there is no neighbour and nothing is armed.
    // The 0x5800 case has to stay last, because the report count after the loop is taken from the
    // final round.
    const Case cases[] = {
        {0, 0x5812, nullptr},     {1, 0x5812, "2 1 [1] 2"}, {3, 0x5823, "2 3 [] 2"}, {2, 0x5813, "2 11 [] 2"},
        {0, 0x5822, "2 2 [1] 2"}, {3, 0x5813, nullptr},     {1, 0x5800, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " " + std::to_string(c.key));
        SelectTab(c.tab);
        // Plants a request no tab would make, so "-1 -1 [] 9" afterwards proves that the key armed
        // nothing.
        ArmLeaderboardRead(guest(), -1, -1, 0, 0, 9);
        // Counted after the planted request, since arming that one logs a reset as well.
        const size_t resets = Resets();
        ClearReports();
        // The key stays unhandled even when a request was armed; otherwise the framework would not
        // go on to move the tab.
        EXPECT_EQ(Key(tabs_, c.key), 0u);
        EXPECT_EQ(Request(), c.request ? std::string(c.request) : std::string("-1 -1 [] 9"));
        EXPECT_EQ(Resets(), resets + (c.request ? 1 : 0));
    }
    // The key no branch knows is only printed.
    EXPECT_EQ(reports().size(), 1u);
}

TEST_F(LeaderboardScenesTest, GamerCardOpensForTheSelectedRowOfTheCurrentTab) {
    OpenBoard();
    WaitOutTheDelay();
    // Row 0 has the id 1001 and row 1 has 1002. There is no row 2, although the lists on screen
    // have one.
    reader_->SetRows({{1001, 1, 0x500, "one"}, {1002, 2, 0x400, "two"}});
    const uint32_t card = Element(board_, Id(LeaderboardText::kGamerCardButtonId));
    const uint32_t other = Element(board_, "other");
    struct Case {
        const char* name;
        int32_t tab;
        int32_t row;
        bool pending;
        uint32_t button;
        CallList shown;
    };
    const Case cases[] = {
        {"row 1 of tab 0", 0, 1, false, card, {"XamShowGamerCardUIForXUID(2, 1002)"}},
        {"row 0 of tab 3", 3, 0, false, card, {"XamShowGamerCardUIForXUID(2, 1001)"}},
        {"read pending", 0, 1, true, card, {}},
        {"a row the reader lacks", 0, 2, false, card, {}},
        {"another button", 0, 1, false, other, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xapi::ResetSystemScreens();
        SelectTab(c.tab);
        // The row is selected in the list that belongs to the tab. The first case leaves list 0 on
        // row 1, so in the second case reading list 0 instead of list 3 would not give 1001.
        Send(Board()->lists[uint32_t(c.tab)], xui::kMsgSelectRow, {uint32_t(c.row)});
        reader_->SetReadPending(c.pending);
        uint32_t handled = 0;
        Press(board_, c.button, 0, &handled);
        EXPECT_EQ(xapi::SystemCallLog(), c.shown);
        // The press is left unhandled in every case, even when the card was shown.
        EXPECT_EQ(handled, 0u);
    }
}

TEST_F(LeaderboardScenesTest, TeamBrowserStepsThroughThirtyTeamsAndSendsOnlyTheLastRequest) {
    OpenBoard();
    WaitOutTheDelay();
    GuestPtr<RosterTeam> team5 = New<RosterTeam>();
    team5->short_name[0] = u'R';
    team5->short_name[1] = u'V';
    team5->short_name[2] = 0;
    // The table holds 4-byte pointers indexed by team, so team 5's record goes at offset 20.
    Store32(kGroupRecordTable + 4 * 5, team5.address());

    WriteScene("browser.scn", TeamBrowserScene());
    const uint32_t browser = Open("browser.scn");
    ASSERT_NE(browser, 0u);
    EXPECT_EQ(GetLeaderboardTeam(guest()), 0);
    // The browser opens on team 0, which is view 4, and arms it through the board's scene that is
    // still open.
    EXPECT_EQ(Request(), "2 4 [] 0");
    const uint32_t list = Element(browser, Id(LeaderboardText::kTeamListId));
    // The browser acts on keys only while its team list has the focus; the last case below shows
    // the other side.
    xui::UiSetFocus(guest(), list, 0);

    for (int i = 0; i < 5; ++i) EXPECT_EQ(Key(browser, 0x5813), 1u);
    EXPECT_EQ(GetLeaderboardTeam(guest()), 5);
    EXPECT_EQ(State(Element(browser, Id(LeaderboardText::kTitleTextId))).text, "RV");
    EXPECT_EQ(State(Element(browser, Id(LeaderboardText::kViewTextId))).text, "Board 9");
    // Only the fixed parts of the format are checked, as the test does not set the name in the
    // middle.
    const std::string label = State(Element(browser, Id(LeaderboardText::kLabel1Id))).text;
    EXPECT_TRUE(label.starts_with("Club ") && label.ends_with("!")) << label;
    EXPECT_EQ(State(Element(browser, Id(LeaderboardText::kLabel2Id))).text, label);
    FakeLeaderboardReader::Calls().clear();
    WaitOutTheDelay();
    // Five steps armed views 5 to 9 with no frame in between, so view 9 is the only one sent.
    EXPECT_EQ(FakeLeaderboardReader::Starts(), CallList{"start 2 9 [] 0"});

    // The ends of the range, and keys while the focus is elsewhere, change nothing.
    struct Case {
        int32_t team;
        uint16_t key;
        bool focused;
    };
    // Teams run from 0 to 29. The first four cases push past an end with each of the side keys;
    // the last uses a key that would work on team 4 if the list had the focus.
    for (const Case& c : {Case{0, 0x5812, true}, Case{0, 0x5823, true}, Case{29, 0x5813, true},
                          Case{29, 0x5822, true}, Case{4, 0x5813, false}}) {
        SCOPED_TRACE(c.team);
        Store32(leaderboard_data::kTeamIndex, uint32_t(c.team));
        xui::UiSetFocus(guest(), c.focused ? list : tabs_, 0);
        FakeLeaderboardReader::Calls().clear();
        EXPECT_EQ(Key(browser, c.key), 0u);
        EXPECT_EQ(GetLeaderboardTeam(guest()), c.team);
        // Not even a reset is logged, so no request was armed, which is stricter than finding no
        // start.
        EXPECT_TRUE(FakeLeaderboardReader::Calls().empty());
    }
}

TEST_F(LeaderboardScenesTest, ReadRequestCopiesItsValuesAndKeepsNoListItCannotHold) {
    const uint32_t request = Alloc(sizeof(LeaderboardReadRequest));
    GuestPtr<LeaderboardReadRequest> r(request);
    const uint32_t values = Alloc(12);
    Store32(values, 5);
    Store32(values + 4, 6);
    Store32(values + 8, 7);

    // Called on a bare block with no scene open: the arguments are the user, the view, the value
    // count, the list and the filter mode.
    SetLeaderboardReadRequest(guest(), request, 1, 2, 3, values, 1);
    ASSERT_NE(uint32_t(r->values), 0u);
    EXPECT_NE(uint32_t(r->values), values);
    EXPECT_EQ(Load32(r->values + 8), 7u);
    // Changes the source after the call; a request that merely kept the pointer would now read 0.
    Store32(values + 8, 0);
    EXPECT_EQ(Load32(r->values + 8), 7u) << "the request holds its own copy";

    struct Case {
        const char* name;
        int32_t count;
        uint32_t list;
        int32_t kept;
        bool has_list;
    };
    // 0x40000000 values of 4 bytes need 2^32 bytes, which wraps to 0 in 32 bits. 0x3FFFFFFF values
    // need 0xFFFFFFFC, which fits the word but not the heap. Both end with count 0 and no list. A
    // negative count, or a count without a list, is kept as given, so value_count alone does not
    // prove that values is set.
    const Case cases[] = {
        {"two values", 2, values, 2, true},
        {"no values", 0, values, 0, false},
        {"no list", 4, 0, 4, false},
        {"negative count", -1, values, -1, false},
        {"more bytes than 32 bits hold", 0x40000000, values, 0, false},
        {"more than the heap holds", 0x3FFFFFFF, values, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same request is reused, so "no values" also shows that the list copied in the case
        // before does not linger.
        SetLeaderboardReadRequest(guest(), request, 3, 9, c.count, c.list, 2);
        EXPECT_EQ(int32_t(r->user_index), 3);
        EXPECT_EQ(int32_t(r->view), 9);
        EXPECT_EQ(int32_t(r->value_count), c.kept);
        EXPECT_EQ(uint32_t(r->values) != 0, c.has_list);
        EXPECT_EQ(int32_t(r->filter_mode), 2);
    }
}

TEST_F(LeaderboardScenesTest, InstanceWordsAreClearedOnlyByTheirOwnObject) {
    EXPECT_EQ(GetLeaderboardTab(guest()), -1) << "no tab scene";
    // The fake reader exists here, so the empty log comes from the missing list scene alone.
    ArmLeaderboardRead(guest(), 0, 1, 0, 0, 0);
    EXPECT_TRUE(FakeLeaderboardReader::Calls().empty()) << "armed without a list scene";

    struct Class {
        uint32_t (*construct)(Guest&, uint32_t);
        void (*destruct)(Guest&, uint32_t);
        uint32_t word;
        uint32_t size;
    };
    for (const Class& c : {Class{&MenuScene18::Construct, &MenuScene18::Destruct,
                                 leaderboard_data::kListSceneInstance, MenuScene18::kSize},
                           Class{&MenuScene30::Construct, &MenuScene30::Destruct,
                                 leaderboard_data::kTabSceneInstance, MenuScene30::kSize}}) {
        const uint32_t first = c.construct(guest(), Alloc(c.size));
        // The newer object takes over the word, so it names the object constructed last.
        const uint32_t second = c.construct(guest(), Alloc(c.size));
        EXPECT_EQ(Load32(c.word), second);
        // Destroying the older object must leave the word alone, or the newer scene could no
        // longer be found through it.
        c.destruct(guest(), first);
        EXPECT_EQ(Load32(c.word), second);
        c.destruct(guest(), second);
        // Once its owner is gone the word is zero; it does not fall back to an earlier object.
        EXPECT_EQ(Load32(c.word), 0u);
    }
}

}  // namespace
