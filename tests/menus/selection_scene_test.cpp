// The team selection: initialisation in its three modes, the item helpers
// (focus moves, owner and code labels, take flags, clashes), the grid
// element's keys and the scene instance word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/menus/menu_scene05.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_texts.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "tests/menus/selection_scene_fixture.h"

namespace {

using namespace title;

using namespace test::selection_teams;

// Adds short readers for the two things these tests check repeatedly: whether a child is shown,
// and which scene object the global instance word points at.
class SelectionSceneTest : public test::SelectionSceneFixture {
  protected:
    bool Shown(uint32_t child) const { return State(Child(child)).shown; }
    uint32_t Instance() const { return Load32(selection_data::kSelectionInstance); }
};

// ---- initialisation ----

TEST_F(SelectionSceneTest, OfflineInitialisationShowsTheModePanelAndGivesTheUserSideA) {
    // Offline for user 2 with the normal layout. Both sides start out browsing, and the user's
    // focus goes to side A's default item.
    OpenSelection(0, 0, 2, 0);
    EXPECT_EQ(Obj()->online, 0);
    EXPECT_EQ(Obj()->user_index, 2);
    EXPECT_EQ(Obj()->browse_a, 1);
    EXPECT_EQ(Obj()->browse_b, 1);
    EXPECT_EQ(Obj()->clash_user, 0xFE);
    EXPECT_EQ(Obj()->active_flag, 1);
    EXPECT_EQ(Code(0), "HAW");
    EXPECT_EQ(Code(1), "BAY");
    EXPECT_EQ(Child(kCurrentA), Item("HAW"));
    EXPECT_EQ(Child(kCurrentB), Item("BAY"));
    EXPECT_EQ(SideRecord(0), Team(kHaw));
    EXPECT_EQ(SideRecord(1), Team(kBay));
    // Offline there is no peer to follow, so this stays 0; online it holds the item of the peer's
    // side.
    EXPECT_EQ(Obj()->remote_current, 0u);
    EXPECT_EQ(FocusOf(2), Item("HAW"));
    EXPECT_EQ(TextOfElement(Child(kCodeLabelA)), "HOME HAW");
    EXPECT_EQ(TextOfElement(Child(kCodeLabelB)), "P2: PRESS START") << "START is a second player's join";
    EXPECT_TRUE(Shown(kModePanel));
    EXPECT_EQ(Obj()->take_flag0, 1) << "both sides browse an offered team";
    EXPECT_TRUE(Shown(kTakeHint));
    // Adding 0u turns each name into a plain unsigned value, giving the braced list one common
    // type and letting a failure print the child's number.
    for (uint32_t hidden :
         {kWaitIndicator + 0u, kStatusPanel + 0u, kStatusText + 0u, kNamePanelA + 0u, kNamePanelB + 0u})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_EQ(GetSceneSideRecord()->layout_byte, 0);
    EXPECT_EQ(Obj()->clash_enabled, 0);
}

TEST_F(SelectionSceneTest, OnlineLocalSideAFocusesItsDefaultItemAndFollowsThePeerOnSideB) {
    // Side flag 1 makes this machine side A. User 1 therefore gets HAW, while BAY is tracked as
    // the peer's item.
    OpenSelection(1, 1, 1, 0);
    EXPECT_EQ(Code(0), "HAW");
    EXPECT_EQ(Code(1), "BAY");
    EXPECT_EQ(Obj()->remote_current, Item("BAY"));
    EXPECT_EQ(FocusOf(1), Item("HAW"));
    EXPECT_EQ(TextOfElement(Child(kCodeLabelA)), "HOME HAW");
    EXPECT_EQ(OwnerText("HAW"), "HAW P1");
    EXPECT_EQ(TextOfElement(Child(kStatusText)), "Choose");
    EXPECT_TRUE(Shown(kStatusText));
    EXPECT_TRUE(Shown(kWaitIndicator)) << "a hosted session waits for its peer";
    EXPECT_EQ(TextOfElement(Child(kWaitIndicator)), "Waiting");
    for (uint32_t hidden :
         {kModePanel + 0u, kCodeLabelB + 0u, kStatusPanel + 0u, kNamePanelA + 0u, kNamePanelB + 0u})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_EQ(SideRecord(0), Team(kHaw));
    EXPECT_EQ(SideRecord(1), Team(kBay));
}

TEST_F(SelectionSceneTest, OnlineLocalSideBFocusesSideBsItemAndShowsTheLocalName) {
    // Side flag 0 makes this machine side B. The scene is opened but not shown, so everything
    // checked here comes from initialisation alone, without the opening transition.
    OpenSelection(1, 0, 3, 0, false);
    EXPECT_EQ(Obj()->remote_current, Item("HAW"));
    EXPECT_EQ(FocusOf(3), Item("BAY"));
    EXPECT_EQ(TextOfElement(Child(kCodeLabelB)), "AWAY BAY");
    EXPECT_EQ(OwnerText("BAY"), "BAY P2");
    EXPECT_TRUE(Shown(kStatusPanel));
    EXPECT_TRUE(Shown(kNamePanelB));
    for (uint32_t hidden :
         {kModePanel + 0u, kCodeLabelA + 0u, kStatusText + 0u, kWaitIndicator + 0u, kNamePanelA + 0u})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    // The hint is kept in a field of its own, not in the children array, so Shown cannot look it
    // up.
    EXPECT_FALSE(State(Obj()->local_confirm_hint).shown);
    EXPECT_EQ(Code(0), "HAW");
    EXPECT_EQ(Code(1), "BAY");
}

TEST_F(SelectionSceneTest, TheAlternativeLayoutSetsTheLayoutByteAndDisablesBothLists) {
    // The last init byte selects the alternative layout. It must reach both the scene object and
    // the shared side record, which the offline test sees as 0 for the normal layout.
    OpenSelection(0, 0, 0, 1);
    EXPECT_EQ(Obj()->alt_layout, 1);
    EXPECT_EQ(GetSceneSideRecord()->layout_byte, 1);
    EXPECT_FALSE(Shown(kModePanel));
    EXPECT_TRUE(State(Child(kAltListA)).disabled);
    EXPECT_TRUE(State(Child(kAltListB)).disabled);
}

// ---- item focus ----

TEST_F(SelectionSceneTest, AnOnlineFocusMoveQueuesTheItemToThePeerAndTakesItForTheLocalSide) {
    // The side flag decides both ends of the exchange: flag 1 takes the item for side A and sends
    // to peer 1, while flag 0 takes it for side B and sends to peer 0.
    struct Case {
        uint8_t side_flag;
        uint32_t peer;  // the peer index the entry goes to
        uint32_t side;
        std::string owner;
    };
    for (const Case& c : {Case{1, 1, 0, "CAP P1"}, Case{0, 0, 1, "CAP P2"}}) {
        SCOPED_TRACE(int(c.side_flag));
        OpenSelection(1, c.side_flag, 0, 0);
        // Empties both queues first, so that anything queued while opening is not mistaken for the
        // entry of the focus move.
        TakeSent(0);
        TakeSent(1);
        FocusMoved(Item("CAP"), 0);
        // The entry is two bytes, a zero followed by the team id, so moving to CAP must queue 0x00
        // and 2.
        EXPECT_EQ(TakeSent(c.peer), (std::vector<std::vector<uint8_t>>{{0x00, uint8_t(kCap)}}));
        EXPECT_TRUE(TakeSent(1 - c.peer).empty());
        EXPECT_EQ(OwnerText("CAP"), c.owner);
        EXPECT_EQ(Code(c.side), "CAP");
        EXPECT_EQ(TextOfElement(Child(c.side == 0 ? kCodeLabelA : kCodeLabelB)),
                  c.side == 0 ? "HOME CAP" : "AWAY CAP");
        EXPECT_EQ(SideRecord(c.side), Team(kCap));
        EXPECT_EQ(Child(c.side == 0 ? kCurrentA : kCurrentB), Item("CAP"));
        // Destroyed inside the loop so that the next case opens its scene with this one already
        // gone.
        xui::UiDestroyObject(guest(), scene_);
    }
}

TEST_F(SelectionSceneTest, LandingOnThePeersItemRecordsAClashThatTheNextMoveReleases) {
    OpenSelection(1, 1, 0, 0);
    // Set by hand, so the clash path runs without any datagram having to arrive first.
    Obj()->clash_enabled = 1;
    FocusMoved(Item("BAY"), 0);  // side B's item, held by the peer
    EXPECT_EQ(Obj()->clash_pending, 1);
    EXPECT_EQ(Obj()->clash_element, Item("BAY"));

    // Cleared after the landing, so the timeline check sees only what releasing the item plays.
    xui::ClearLogs();
    FocusMoved(Item("ARC"), 0);
    EXPECT_EQ(Obj()->clash_pending, 0);
    EXPECT_EQ(Obj()->clash_element, 0u);
    EXPECT_EQ(OwnerText("BAY"), "BAY P2") << "the item goes back to the peer's side";
    // Frames 2 to 3 are the cursor range of the item's visual in SceneFile, so BAY is drawn with a
    // cursor again.
    EXPECT_EQ(Timelines("play VisBAY"), std::vector<std::string>{"play VisBAY 2 2 3"});
    EXPECT_EQ(SideRecord(0), Team(kArc));
}

TEST_F(SelectionSceneTest, NotificationsOtherThanAFocusMoveAreIgnored) {
    OpenSelection(1, 1, 0, 0);
    // The queue must be empty beforehand, otherwise the later check could not show that these
    // notifications sent nothing.
    TakeSent(1);
    // FocusMoved uses code 2. These two codes carry the same item and must change neither the
    // queue nor side A's code.
    for (uint32_t code : {0u, 3u}) {
        uint32_t handled = 0;
        const uint32_t record = Alloc(4);
        EXPECT_EQ(Send(scene_, xui::kMsgNotify, {code, Item("CAP"), 0, record}, &handled), 0u);
        EXPECT_EQ(handled, 0u);
    }
    EXPECT_TRUE(TakeSent(1).empty());
    EXPECT_EQ(Code(0), "HAW");
}

// ---- take flags ----

TEST_F(SelectionSceneTest, TakeFlagsFollowTheOfferedTeamsAndTheSideRules) {
    // Browsing stays on for side A in each case, and browse_b picks the flag that gets written: 1
    // writes flag 0 and 0 writes flag 1. The player in `who` does not decide it, as the HAW rows
    // show: `who` is 0, yet flag 1 is written.
    struct Case {
        const char* name;
        std::string code;
        uint8_t browse_b, second_joined, confirmed_a, confirmed_b;
        uint8_t locked_a, locked_b;
        uint8_t completed;  // the item's schedule record
        int32_t who;
        int flag0, flag1;  // -1: unchanged from 7
    };
    // Flags are written as 0 or 1, so a 7 left over proves the flag was not touched. In the first
    // HAW row side A's lock is 1 and flag 1 becomes 0; in the next the lock is 0 and flag 1
    // becomes 1.
    const Case cases[] = {
        {"id 30 is never takeable", "EAG", 1, 0, 0, 0, 0, 0, 1, 0, 0, 7},
        {"id 31 is never takeable, for the second player too", "FAL", 0, 0, 0, 0, 0, 0, 1, 1, 7, 0},
        {"an uncompleted schedule is not takeable", "CAP", 1, 0, 0, 0, 0, 0, 0, 0, 0, 7},
        {"both sides browsing: flag 0", "CAP", 1, 0, 0, 0, 0, 0, 1, 0, 1, 7},
        {"side B browsing, side A's locked item", "HAW", 0, 0, 0, 0, 1, 0, 1, 0, 7, 0},
        {"side B browsing, side A's unlocked item", "HAW", 0, 0, 0, 0, 0, 0, 1, 0, 7, 1},
        {"side B browsing, another item", "CAP", 0, 0, 0, 0, 1, 0, 1, 0, 7, 1},
    };
    OpenSelection(0, 0, 0, 0);
    SetPlayers(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obj()->browse_a = 1;
        Obj()->browse_b = c.browse_b;
        Obj()->second_joined = c.second_joined;
        Obj()->confirmed_a = c.confirmed_a;
        Obj()->confirmed_b = c.confirmed_b;
        Locked(0) = c.locked_a;
        Locked(1) = c.locked_b;
        // Index 2 is CAP, so this value matters only to the CAP rows. It is set back to 1 at the
        // end of each pass, so one case cannot affect the next.
        SetCompleted(2, c.completed);
        Obj()->take_flag0 = 7;
        Obj()->take_flag1 = 7;
        // Called directly instead of through a focus move, so the flags checked below come from
        // this one call.
        MenuScene06::UpdateItemState(guest(), object_, Item(c.code), uint32_t(c.who));
        EXPECT_EQ(Obj()->take_flag0, c.flag0 < 0 ? 7 : c.flag0);
        EXPECT_EQ(Obj()->take_flag1, c.flag1 < 0 ? 7 : c.flag1);
        SetCompleted(2, 1);
    }
}

TEST_F(SelectionSceneTest, TakeFlagsOfTwoPlayersFollowTheLockedAndConfirmedSides) {
    // With two separate players the controller picks the flag: 0 writes flag 0, while 1 and 2
    // write flag 1. Rows expecting 7 twice are cases where neither flag is written, such as a
    // confirmed first player on BAY while side B's lock is 2.
    struct Case {
        const char* name;
        std::string code;
        uint8_t confirmed_a, confirmed_b, locked_a, locked_b;
        int32_t who;
        uint8_t flag0, flag1;  // starting from 7
    };
    // Side A holds HAW, side B holds BAY.
    const Case cases[] = {
        {"first player on side B's locked item", "BAY", 0, 0, 0, 1, 0, 0, 7},
        {"first player on side B's unlocked item", "BAY", 0, 0, 0, 0, 0, 1, 7},
        {"first player, confirmed, on side B's item locked as 2", "BAY", 1, 0, 0, 2, 0, 7, 7},
        {"second player on side A's locked item", "HAW", 0, 0, 1, 0, 1, 7, 0},
        {"second player, side B unconfirmed", "CAP", 0, 0, 0, 0, 1, 7, 1},
        {"second player, both confirmed, another item", "CAP", 1, 1, 0, 0, 1, 7, 1},
        {"second player, both confirmed, side A's item", "HAW", 1, 1, 0, 0, 1, 7, 7},
        {"second player, only side B confirmed", "CAP", 0, 1, 0, 0, 1, 7, 7},
        {"a third controller clears flag 1", "CAP", 0, 0, 0, 0, 2, 7, 0},
    };
    OpenSelection(0, 0, 0, 0);
    // Users 0 and 1 are the two players, so controller 2 in the last row belongs to neither side.
    SetPlayers(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This separates these cases from the previous test: side A is no longer browsing, so each
        // player is judged for their own side.
        Obj()->browse_a = 0;
        Obj()->second_joined = 0;
        Obj()->confirmed_a = c.confirmed_a;
        Obj()->confirmed_b = c.confirmed_b;
        Locked(0) = c.locked_a;
        Locked(1) = c.locked_b;
        Obj()->take_flag0 = 7;
        Obj()->take_flag1 = 7;
        MenuScene06::UpdateItemState(guest(), object_, Item(c.code), uint32_t(c.who));
        EXPECT_EQ(Obj()->take_flag0, c.flag0);
        EXPECT_EQ(Obj()->take_flag1, c.flag1);
    }
}

TEST_F(SelectionSceneTest, ACodeWithoutATeamIsNotTakeableAndStoresNoSideRecord) {
    OpenSelection(1, 1, 0, 0);
    // Empties CAP's slot only after the scene has opened, so both sides already hold valid default
    // records. The item stays in the grid but its code no longer leads to a team.
    Store32(kGroupRecordTable + 4 * uint32_t(kCap), 0);
    // Starts at 1 so that the 0 expected afterwards must have been written by the focus move.
    Obj()->take_flag0 = 1;
    FocusMoved(Item("CAP"), 0);
    EXPECT_EQ(Obj()->take_flag0, 0);
    EXPECT_EQ(SideRecord(0), Team(kHaw)) << "the side keeps its record";
    (void)kEag;
    (void)kFal;
}

// ---- the grid element ----

TEST_F(SelectionSceneTest, GridKeysOutsideTheDirectionsAreLeftAndAConfirmedSidesKeysAreSwallowed) {
    OpenSelection(0, 0, 0, 0);
    // A handled word of 0 means the grid element left the key for others to process.
    for (uint16_t key : {uint16_t(0x5800), uint16_t(0x5814), uint16_t(0x5815), uint16_t(0x5804)})
        EXPECT_EQ(Key(Item("HAW"), key, 0), 0u) << key;

    // With both sides confirmed, the direction key is reported as handled while the focus stays on
    // HAW, so the key is used up without a move.
    Obj()->confirmed_a = 1;
    Obj()->confirmed_b = 1;
    EXPECT_EQ(Key(Item("HAW"), 0x5813, 0), 1u) << "browsing, both sides confirmed";
    EXPECT_EQ(FocusOf(0), Item("HAW"));

    // Now two players, with only side A confirmed. User 0 owns that side, so this key must be
    // swallowed even though side B is still open.
    SetPlayers(0, 1);
    Obj()->browse_a = 0;
    Obj()->confirmed_b = 0;
    EXPECT_EQ(Key(Item("HAW"), 0x5822, 0), 1u) << "the first player's side is confirmed";
}

TEST_F(SelectionSceneTest, AGridMoveOntoTheOtherCursorsItemParksTheUserOnTheFocusGroup) {
    OpenSelection(0, 0, 0, 0);
    SetPlayers(0, 1);
    Obj()->browse_a = 0;
    // Places both cursors directly, without notifying the scene, so no clash exists before the key
    // is sent.
    xui::UiSetFocus(guest(), Item("HAW"), 0);
    xui::UiSetFocus(guest(), Item("DUN"), 1);  // right of HAW
    // The move right would put both cursors on DUN. The element handles the key itself and parks
    // user 0 on the focus group, recording who moved and which item was wanted.
    EXPECT_EQ(Key(Item("HAW"), 0x5813, 0), 1u);
    EXPECT_EQ(FocusOf(0), Child(kFocusGroup));
    EXPECT_EQ(Obj()->clash_pending, 1);
    EXPECT_EQ(Obj()->clash_user, 0);
    EXPECT_EQ(Obj()->clash_element, Item("DUN"));

    // With nobody there, the framework makes the move.
    xui::UiSetFocus(guest(), Item("HAW"), 0);
    // Clears the clash from the first half by hand, and the next line moves user 1 away to ARC, so
    // DUN is free when the same key is sent again.
    Obj()->clash_pending = 0;
    xui::UiSetFocus(guest(), Item("ARC"), 1);
    EXPECT_EQ(Key(Item("HAW"), 0x5813, 0), 0u);
}

TEST_F(SelectionSceneTest, FocusComingBackWithBothSidesOnOneItemRaisesAClashForTheSecondPlayer) {
    OpenSelection(0, 0, 0, 0);
    SetPlayers(0, 1);
    Obj()->browse_a = 0;
    // Changes only side B's team record, so both records name HAW while the cursors have not been
    // moved there.
    SideTeamRecord(*GetUiManager(guest()), 1) = Team(kHaw);
    uint32_t handled = 0;
    // The first player keeps the shared item and the second is parked on the focus group, so the
    // clash is recorded for user 1 and not for user 0.
    Send(scene_, xui::kMsgFocusReturned, {scene_, 0}, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(FocusOf(0), Item("HAW"));
    EXPECT_EQ(FocusOf(1), Child(kFocusGroup));
    EXPECT_EQ(Obj()->clash_pending, 1);
    EXPECT_EQ(Obj()->clash_user, 1);
    EXPECT_EQ(Obj()->clash_element, Item("HAW"));
}

TEST_F(SelectionSceneTest, MessageSeventeenCarriesTheReceiversAnswer) {
    OpenSelection(0, 0, 0, 0);
    // The returned value is the receiver's own answer: the list gives 1, while the code label, a
    // text element, gives 0.
    EXPECT_EQ(UiSendMessage17(guest(), Child(kAltListA)), 1u) << "a shown list answers 1";
    EXPECT_EQ(UiSendMessage17(guest(), Child(kCodeLabelA)), 0u);
}

// ---- the instance word ----

TEST_F(SelectionSceneTest, DestroyingTheOlderOfTwoInstancesLeavesTheWordAtTheNewer) {
    // The second open does not close the first, so two scene objects exist at once; the first
    // one's address is saved because object_ is overwritten.
    const uint32_t first = OpenSelection(0, 0, 0, 0);
    const uint32_t first_object = object_;
    const uint32_t second = OpenSelection(0, 0, 0, 0);
    // An assertion that stops the test, because the later checks mean nothing unless the newer
    // scene has taken over the word.
    ASSERT_EQ(Instance(), object_);
    // Destroying a scene may clear the word only if it still points at that scene. Here it points
    // at the newer one, so it must survive this and become 0 only when the second scene goes.
    xui::UiDestroyObject(guest(), first);
    EXPECT_EQ(Instance(), object_);
    EXPECT_NE(Instance(), first_object);
    xui::UiDestroyObject(guest(), second);
    EXPECT_EQ(Instance(), 0u);
}

}  // namespace
