// The match options scene: what each mode shows, what the host sends when its
// player changes a list, what the other console applies of what it receives
// (and what it refuses), the confirm that fills the options record, the gamer
// card and the end of the scene.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/menus/selection_scene_callbacks.h"
#include "generated/default/online/net_message_layer.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/scenes/menu_scene04.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/side_rosters.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

// One message as the fakes exchange it. In g_sent the peer is the recipient of what the scene
// queued; in g_inbox it is the sender of what the scene is about to receive.
struct Datagram {
    std::vector<uint8_t> bytes;
    uint32_t peer;
};

// The queue and take fakes ignore the transport they are given, so this only has to be a nonzero
// handle.
constexpr uint32_t kFakeTransport = 0x1000;

// The fakes are plain functions with no object to hold state, so their script and their results
// live in these globals. The fixture's constructor clears all of them, which keeps one test's
// traffic out of the next.
std::vector<Datagram> g_sent;
std::deque<Datagram> g_inbox;
std::vector<uint32_t> g_members;
uint32_t g_flagged = 0;
std::vector<std::string> g_calls;

uint32_t FakeTransport(Guest&) { return kFakeTransport; }
// Copies the bytes at the moment of the call, so the later checks do not depend on what the sender
// does with its block afterwards.
void FakeQueue(Guest&, uint32_t, uint32_t data, uint32_t length, uint32_t peer) {
    const auto* bytes = static_cast<const uint8_t*>(GuestToHost(data));
    g_sent.push_back({std::vector<uint8_t>(bytes, bytes + length), peer});
}
// Hands out the oldest inbox entry and returns 1. On an empty inbox it returns 0 and leaves the
// outputs untouched, which is how a caller draining the channel knows when to stop. Only the
// datagram's own bytes are written, so after a short one the rest of the caller's buffer keeps its
// earlier contents.
uint32_t FakeTake(Guest&, uint32_t, uint32_t out, uint32_t out_length, uint32_t out_peer) {
    if (g_inbox.empty()) return 0;
    // A copy rather than a reference, because pop_front destroys the entry.
    const Datagram d = g_inbox.front();
    g_inbox.pop_front();
    std::memcpy(GuestToHost(out), d.bytes.data(), d.bytes.size());
    Store32(out_length, uint32_t(d.bytes.size()));
    Store32(out_peer, d.peer);
    return 1;
}
int32_t FakeCount(Guest&, uint32_t) { return int32_t(g_members.size()); }
// An index outside the scripted members gives a null member instead of reading past the vector.
uint32_t FakeMember(Guest&, uint32_t, int32_t i) {
    return i >= 0 && size_t(i) < g_members.size() ? g_members[size_t(i)] : 0u;
}
uint32_t FakeFlagged(Guest&, uint32_t) { return g_flagged; }
// This fake and the ones below only log that they ran. They share one log so that a test can check
// the order across different functions, and an empty log proves that none of them was called.
void FakeLobbyReady(Guest&, uint32_t) { g_calls.push_back("confirm lobby"); }
void FakeQuit(Guest&, uint32_t) { g_calls.push_back("leave session"); }
void FakeRemoveCallbacks(Guest&) { g_calls.push_back("remove selection callbacks"); }
void FakeCopyRecords(Guest&, uint32_t) { g_calls.push_back("copy records"); }
void FakeRefreshSlots(Guest&, uint32_t, uint32_t mode) {
    g_calls.push_back("refresh slots " + std::to_string(mode));
}

// Each argument is pasted directly behind its list's name, so it must begin with a space; an empty
// string makes a list without items. OptSide gets one placeholder and OptList1 nothing, because
// the scene itself fills both when it starts.
std::string Lists(const std::string& factor_items, const std::string& list2_items,
                  const std::string& list3_items, const std::string& list4_items) {
    return "  List OptSide items=\"x\"\n  List OptFactor" + factor_items +
           "\n  List OptList1\n  List OptList2" + list2_items + "\n  List OptList3" + list3_items +
           "\n  List OptList4" + list4_items + "\n";
}

const std::string kFourItems = " items=\"a\",\"b\",\"c\",\"d\"";

// The gamer card starts hidden in the scene file, so a test that finds it shown knows the scene's
// code did it.
std::string OptionsScene(const std::string& lists) {
    return "MenuScene04 options\n  Text OptTeamA\n  Text OptTeamB\n" + lists +
           "  Button OptConfirm\n  Element OptMember1\n    RangeControl OptMember1NameA\n    RangeControl "
           "OptMember1NameB\n"
           "  Element OptMember2\n    RangeControl OptMember2NameA\n    RangeControl OptMember2NameB\n"
           "  Button OptGamerCard shown=0\n  Button OptLeave\n  Text OptIndicator1\n  Text OptIndicator2\n";
}

// Opens the options scene with the network, session and follow-up functions replaced by the fakes
// above. A test scripts the members or the inbox, calls OpenOptions, acts through the helpers, and
// then checks the lists, the options record, g_sent and g_calls.
class MatchOptionsTest : public test::SceneKit {
  protected:
    MatchOptionsTest() {
        g_sent.clear();
        g_inbox.clear();
        g_members.clear();
        g_flagged = 0;
        g_calls.clear();
        xapi::ResetSystemScreens();
        // The replacements are installed before any scene is opened, so the start-up code of the
        // scene already meets the fakes.
        Replace(GuestAddressOf<&GetCachedNetTransport>(), &TranslatedEntry<&FakeTransport>);
        Replace(GuestAddressOf<&QueuePeerChannelMessage>(), &TranslatedEntry<&FakeQueue>);
        Replace(GuestAddressOf<&TakePeerChannelMessage>(), &TranslatedEntry<&FakeTake>);
        Replace(GuestAddressOf<&SessionCountMembers>(), &TranslatedEntry<&FakeCount>);
        Replace(GuestAddressOf<&SessionGetMember>(), &TranslatedEntry<&FakeMember>);
        Replace(GuestAddressOf<&SessionFindHostMember>(), &TranslatedEntry<&FakeFlagged>);
        Replace(GuestAddressOf<&AnnounceLobbyReady>(), &TranslatedEntry<&FakeLobbyReady>);
        Replace(GuestAddressOf<&QuitSession>(), &TranslatedEntry<&FakeQuit>);
        Replace(GuestAddressOf<&RemoveSelectionSceneAppCallbacks>(), &TranslatedEntry<&FakeRemoveCallbacks>);
        Replace(GuestAddressOf<&CopyTwoSelectedRecords>(), &TranslatedEntry<&FakeCopyRecords>);
        Replace(GuestAddressOf<&RefreshUserSlotsFromUi>(), &TranslatedEntry<&FakeRefreshSlots>);

        manager_ = GetUiManager(guest());
        online_ = OnlineManagerPtr(GetOnlineManager(guest()));
        // The id matters beyond the name: the schedule test stores its record at index 3, which is
        // how team A's record is found.
        team_a_ = Team(3, u"AAA", u"Ravens");
        team_b_ = Team(5, u"BBB", u"Hawks");
        SideTeamRecord(*manager_, 0) = team_a_.address();
        SideTeamRecord(*manager_, 1) = team_b_.address();
        // Player one starts on side 0 and player two on side 1. A word of 2 stands for a player
        // who plays no side.
        SetSideWords(0, 1);
        GetSceneSideRecord()->records_swapped = 0;
        TheTitleApp()->input_mode = kNoInputMode;
        // The offline confirm opens this scene; the test recognises it by the identifier "next"
        // and by the focus on its "go" button.
        WriteScene("matchstart.scn", "Scene next\n  Button go rect=0,0,10,10\n");
    }
    // The manager, online and application records are not owned by the fixture, so values left in
    // them could reach a later test.
    ~MatchOptionsTest() override {
        online_->session = 0;
        ScheduleModeFlag(*manager_) = 0;
        SideTeamRecord(*manager_, 0) = 0;
        SideTeamRecord(*manager_, 1) = 0;
        GetSceneSideRecord()->records_swapped = 0;
        for (uint32_t r = 0; r < kAppRequestByteCount; ++r) TheTitleApp()->request_bytes[r] = 0;
        TheTitleApp()->input_mode = kNoInputMode;
        xapi::ResetSystemScreens();
        // Undone newest first, so that an address replaced twice would still end with the function
        // it had before the first replacement.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // Keeps the function that OverrideFunction hands back, since the destructor needs it to undo
    // the replacement.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }
    GuestPtr<RosterTeam> Team(int32_t id, const std::u16string& code, const std::u16string& name) {
        GuestPtr<RosterTeam> team(Alloc(sizeof(RosterTeam)));
        std::memset(GuestToHost(team.address()), 0, sizeof(RosterTeam));
        team->id = id;
        tern::memory::WriteGuestWide(team.At(&RosterTeam::short_name).address(), code, 4);
        tern::memory::WriteGuestWide(team.At(&RosterTeam::name).address(), name, 26);
        return team;
    }
    void SetSideWords(uint32_t a, uint32_t b) {
        Store32(SideControlPtr(*manager_, 0), a);
        Store32(SideControlPtr(*manager_, 1), b);
    }
    uint32_t SideWord(uint32_t side) { return Load32(SideControlPtr(*manager_, side)); }
    // The record is zeroed first, so a member made with only a name and an id has no headset and
    // is not talking.
    uint32_t Member(const char* name, uint64_t xuid, uint8_t headset = 0, uint8_t talking = 0) {
        GuestPtr<SessionMember> m(Alloc(sizeof(SessionMember)));
        std::memset(GuestToHost(m.address()), 0, sizeof(SessionMember));
        std::strncpy(m->gamer_name, name, sizeof(m->gamer_name));
        m->xuid = xuid;
        m->headset = headset;
        m->talking = talking;
        return m.address();
    }
    // Three members, the first flagged, in an open session.
    void ScriptSession() {
        g_members = {Member("Ann", 11, 1, 0), Member("Bob", 22, 1, 1), Member("Cid", 33)};
        g_flagged = g_members[0];
        // The member fakes ignore the session they are given, so this block only serves as a
        // nonzero session.
        online_->session = Alloc(64);
    }
    // Writes the scene file anew, opens it, shows it and sends the start of its transition. A test
    // may call this several times with different modes; scene_, and with it the helpers below,
    // then refers to the newest scene.
    uint32_t OpenOptions(int32_t mode, const std::string& lists = Lists(" items=\"a\",\"b\",\"c\"",
                                                                        kFourItems, kFourItems, kFourItems)) {
        WriteScene("options.scn", OptionsScene(lists));
        // The mode is the creation value itself, as the selection scene passes it.
        scene_ = Open("options.scn", uint32_t(mode));
        EXPECT_NE(scene_, 0u);
        Show(scene_);
        Send(scene_, xui::kMsgTransitionStart, {1});
        return scene_;
    }
    GuestPtr<MenuScene04Object> Options() { return GuestPtr<MenuScene04Object>(ObjectOf(scene_)); }
    uint32_t Child(const char* id) { return Element(scene_, id); }
    // Moves the list's own selection. This alone sends nothing to the other console: the host
    // confirm test selects in five lists and still counts only the five entries of the press.
    void Select(const char* list, int32_t index) { Send(Child(list), xui::kMsgSelectRow, {uint32_t(index)}); }
    // Tells the scene that a list has changed, without moving the list's selection. The index is
    // passed through a record in guest memory. The handled word starts at 0, so a returned 1
    // proves that the scene consumed the notification.
    uint32_t ChangeSelection(const char* list, int32_t index) {
        const uint32_t record = Alloc(4);
        Store32(record, uint32_t(index));
        uint32_t handled = 0;
        Send(scene_, xui::kMsgNotify, {xui::kNotifySelectionChanged, Child(list), 0, record}, &handled);
        return handled;
    }
    // Returns the handled word of the press, which starts at 0, so 0 means that the scene left it
    // alone.
    uint32_t PressChild(const char* id) {
        uint32_t handled = 0;
        Press(scene_, Child(id), 0, &handled);
        return handled;
    }
    // A single render message is enough both to drain the received entries and to update the
    // member indicators.
    void Frame() { Send(scene_, xui::kMsgRender, {0, 0, 0, 0, 0}); }
    GuestPtr<MatchOptionsRecord> Record() { return GuestPtr<MatchOptionsRecord>(MatchOptions(*manager_)); }
    // Builds the nine bytes of one option entry: kind 1 at offset 0, the sub-kind at offset 4, the
    // value at offset 5 and zeros elsewhere. Sub-kind 0 is the side list and 1 to 4 are OptList1
    // to OptList4, so Entry(2, 3) is 1 0 0 0 2 3 0 0 0.
    static std::vector<uint8_t> Entry(uint32_t sub_kind, uint8_t value) {
        return {1, 0, 0, 0, uint8_t(sub_kind), value, 0, 0, 0};
    }

    GuestPtr<UiManager> manager_;
    OnlineManagerPtr online_;
    GuestPtr<RosterTeam> team_a_, team_b_;
    uint32_t scene_ = 0;
    // Pairs of address and earlier function, in the order in which they were replaced.
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

// ---- start-up ----

TEST_F(MatchOptionsTest, ModeDecidesOnlineAndHost) {
    struct Case {
        int32_t mode;
        uint8_t online, host;
    };
    for (const Case& c :
         {Case{0, 1, 1}, Case{4, 1, 1}, Case{6, 1, 0}, Case{7, 1, 0}, Case{5, 0, 0}, Case{2, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        OpenOptions(c.mode);
        EXPECT_EQ(Options()->online, c.online);
        EXPECT_EQ(Options()->host, c.host);
        EXPECT_EQ(int32_t(Options()->mode), c.mode);
        EXPECT_EQ(uint32_t(manager_->scene_handles[kScheduleGameSceneSlot]), scene_);
        // Both fields are needed here, because host is 0 offline too, where the player may still
        // edit and confirm.
        const bool guest_console = c.online && !c.host;
        EXPECT_EQ(State(Child("OptConfirm")).shown, !guest_console);
        // On the other console every list is locked. The host loses only OptFactor, and so does
        // offline mode 2, while mode 5 leaves all six lists open.
        for (const char* list : {"OptSide", "OptFactor", "OptList1", "OptList2", "OptList3", "OptList4"})
            EXPECT_EQ(State(Child(list)).disabled, guest_console ||
                                                       (c.online && std::string(list) == "OptFactor") ||
                                                       (c.mode == 2 && std::string(list) == "OptFactor"))
                << list;
        // Online the fourth list loses its second item.
        EXPECT_EQ(State(Child("OptList4")).items.size(), c.online ? 3u : 4u);
        EXPECT_EQ(State(Child("OptGamerCard")).shown, c.online == 1);
    }
}

// The scene file gives OptSide one item and OptList1 none, so the two and three items found here
// come from the scene's code. The titles use the teams' full names and the side list their short
// ones.
TEST_F(MatchOptionsTest, ListsShowTheTwoTeamsAndTheOptionTexts) {
    OpenOptions(5);
    EXPECT_EQ(State(Child("OptTeamA")).text, "Ravens");
    EXPECT_EQ(State(Child("OptTeamB")).text, "Hawks");
    EXPECT_EQ(State(Child("OptSide")).items, (std::vector<std::string>{"AAA", "BBB"}));
    EXPECT_EQ(State(Child("OptList1")).items.size(), 3u);
    EXPECT_EQ(State(Child("OptFactor")).items.size(), 3u) << "offline the scene file's factors stay";
}

// The flagged member Ann goes to the first pair of names. Bob and Cid both go to the second pair,
// one after the other, so the later one, Cid, remains.
TEST_F(MatchOptionsTest, OnlineMemberNamesAreTheFlaggedMemberAndTheLastOther) {
    ScriptSession();
    OpenOptions(0);
    EXPECT_EQ(State(Child("OptMember1NameA")).text, "Ann");
    EXPECT_EQ(State(Child("OptMember1NameB")).text, "Ann");
    EXPECT_EQ(State(Child("OptMember2NameA")).text, "Cid");
    EXPECT_EQ(State(Child("OptMember2NameB")).text, "Cid");
    EXPECT_TRUE(State(Child("OptMember1")).shown);
    EXPECT_TRUE(State(Child("OptMember2")).shown);

    // Indicators: the first member has a headset, the second also talks, and
    // the third, without one, hides the second indicator again.
    Frame();
    EXPECT_TRUE(State(Child("OptIndicator1")).shown);
    EXPECT_EQ(State(Child("OptIndicator1")).text, "READY");
    // The text is still the one Bob caused: Cid's turn hides the indicator but does not clear it.
    EXPECT_EQ(State(Child("OptIndicator2")).text, "TALKING");
    EXPECT_FALSE(State(Child("OptIndicator2")).shown);
}

// A session with three members is scripted on purpose, so that only the offline mode can be what
// keeps the names empty and the network quiet.
TEST_F(MatchOptionsTest, OfflineModeHidesMembersAndSendsNothing) {
    ScriptSession();
    OpenOptions(5);
    EXPECT_FALSE(State(Child("OptMember1")).shown);
    EXPECT_FALSE(State(Child("OptMember2")).shown);
    EXPECT_FALSE(State(Child("OptGamerCard")).shown);
    EXPECT_EQ(State(Child("OptMember1NameA")).text, "");
    EXPECT_EQ(ChangeSelection("OptList2", 3), 1u);
    Frame();
    PressChild("OptGamerCard");
    EXPECT_TRUE(g_sent.empty());
    EXPECT_TRUE(xapi::SystemCallLog().empty());
}

// ---- what the host sends on a change ----

TEST_F(MatchOptionsTest, HostSendsEachChangeAsOneEntry) {
    struct Case {
        const char* list;
        int32_t index;
        std::vector<uint8_t> bytes;
    };
    OpenOptions(0);
    // Values are not always the row: row 3 of OptList2 travels as 1. A changed side travels as
    // 0xF1, with the row in the low four bits and the high four set, which tells the receiver to
    // select the row without exchanging the sides.
    for (const Case& c : {Case{"OptList2", 3, {1, 0, 0, 0, 2, 1, 0, 0, 0}}, Case{"OptList3", 1, Entry(3, 1)},
                          Case{"OptSide", 1, Entry(0, 0xF1)}, Case{"OptList1", 2, Entry(1, 2)},
                          Case{"OptList4", 2, Entry(4, 2)}}) {
        SCOPED_TRACE(c.list);
        g_sent.clear();
        EXPECT_EQ(ChangeSelection(c.list, c.index), 1u);
        // Stops the test here if nothing was sent, because the next lines index the vector.
        ASSERT_EQ(g_sent.size(), 1u);
        EXPECT_EQ(g_sent[0].bytes, c.bytes);
        EXPECT_EQ(g_sent[0].peer, 1u);
    }
    g_sent.clear();
    EXPECT_EQ(ChangeSelection("OptFactor", 1), 1u);
    EXPECT_EQ(ChangeSelection("OptList2", -1), 1u);
    EXPECT_TRUE(g_sent.empty()) << "the factor list and a negative index send nothing";
}

// The change counts as handled although nothing goes out, since only the host may decide the
// options.
TEST_F(MatchOptionsTest, OtherConsoleConsumesAChangeAndSendsNothing) {
    OpenOptions(6);
    EXPECT_EQ(ChangeSelection("OptList2", 3), 1u);
    EXPECT_TRUE(g_sent.empty());
}

// ---- what the other console receives ----

TEST_F(MatchOptionsTest, ReceivedSideEntrySelectsAndMaySwapSides) {
    OpenOptions(6);
    // 0xF1 selects row 1 and nothing more: the side words, the team records and the swapped flag
    // keep their starting values.
    g_inbox.push_back({Entry(0, 0xF1), 1});
    Frame();
    EXPECT_EQ(State(Child("OptSide")).selection, 1);
    EXPECT_EQ(SideWord(0), 0u);
    EXPECT_EQ(SideWord(1), 1u);
    EXPECT_EQ(uint32_t(SideTeamRecord(*manager_, 0)), team_a_.address());
    EXPECT_EQ(GetSceneSideRecord()->records_swapped, 0);

    // Back to row 0, so that finding row 1 afterwards proves that the second entry selected it.
    Select("OptSide", 0);
    // With the high four bits clear the same row also exchanges the sides. The side words go from
    // 0 and 1 to 1 and 0 and the two team records trade places, so each player keeps his team on
    // the new side.
    g_inbox.push_back({Entry(0, 0x01), 1});
    Frame();
    EXPECT_EQ(State(Child("OptSide")).selection, 1);
    EXPECT_EQ(SideWord(0), 1u);
    EXPECT_EQ(SideWord(1), 0u);
    EXPECT_EQ(uint32_t(SideTeamRecord(*manager_, 0)), team_b_.address());
    EXPECT_EQ(uint32_t(SideTeamRecord(*manager_, 1)), team_a_.address());
    EXPECT_EQ(GetSceneSideRecord()->records_swapped, 1);
}

TEST_F(MatchOptionsTest, ReceivedOptionEntriesSelectItemsAndFillTheRecord) {
    OpenOptions(6);
    g_inbox.push_back({Entry(1, 2), 1});
    g_inbox.push_back({Entry(2, 1), 1});
    g_inbox.push_back({Entry(3, 3), 1});
    g_inbox.push_back({Entry(4, 0), 1});
    // Sub-kind 5 belongs to none of the lists; the results of the four entries before it must
    // stand.
    g_inbox.push_back({Entry(5, 1), 1});
    // One frame takes all five entries, not one per frame.
    Frame();
    EXPECT_EQ(State(Child("OptList1")).selection, 2);
    EXPECT_EQ(State(Child("OptList2")).selection, 1) << "the value is selected as it comes";
    EXPECT_EQ(State(Child("OptList3")).selection, 3);
    EXPECT_EQ(State(Child("OptList4")).selection, 0);
    // Entry(1, 2) selects row 2, but the record receives the code for that row, 8.
    EXPECT_EQ(int32_t(Record()->values[0]), 8) << "the option-1 code is mapped";
    EXPECT_EQ(int32_t(Record()->values[1]), 1);
    EXPECT_EQ(int32_t(Record()->values[2]), 3);
    EXPECT_EQ(int32_t(Record()->values[3]), 0);
}

TEST_F(MatchOptionsTest, EntriesThatAreShortForeignOrToTheHostAreDropped) {
    struct Case {
        const char* what;
        int32_t mode;
        Datagram datagram;
    };
    const std::vector<uint8_t> select3 = Entry(2, 3);
    // Cut to five bytes, the entry still has its kind and sub-kind but no value byte. The take
    // fake leaves the rest of the receive buffer as it was, so only a check of the length can keep
    // a leftover value from being applied.
    std::vector<uint8_t> stale_tail = select3;
    stale_tail.resize(5);
    for (const Case& c :
         {Case{"the host owns the options", 0, {select3, 1}}, Case{"another peer", 6, {select3, 2}},
          Case{"a short datagram", 6, {stale_tail, 1}},
          Case{"a longer datagram", 6, {std::vector<uint8_t>{1, 0, 0, 0, 2, 3, 0, 0, 0, 9}, 1}},
          Case{"another kind", 6, {std::vector<uint8_t>{2}, 1}}}) {
        SCOPED_TRACE(c.what);
        OpenOptions(c.mode);
        // 7 is a marker that none of the datagrams carries, so any write to the record would show.
        Record()->values[1] = 7;
        g_inbox.push_back(c.datagram);
        Frame();
        EXPECT_TRUE(g_inbox.empty()) << "the channel is drained";
        EXPECT_EQ(State(Child("OptList2")).selection, 0);
        EXPECT_EQ(int32_t(Record()->values[1]), 7);
    }
}

// ---- the two shared operations ----

TEST_F(MatchOptionsTest, StoreOption1CodeMapsTheIndex) {
    OpenOptions(5);
    for (auto [index, code] : {std::pair{0, 2}, {1, 5}, {2, 8}, {-1, 2}, {7, 2}}) {
        MenuScene04::StoreOption1Code(guest(), ObjectOf(scene_), index);
        EXPECT_EQ(int32_t(Record()->values[0]), code) << index;
    }
}

TEST_F(MatchOptionsTest, ApplySideChoiceWithoutExchangeLeavesPlayedSidesAlone) {
    OpenOptions(5);
    // Player one already plays side 0, so choosing row 0 changes nothing.
    MenuScene04::ApplySideChoice(guest(), ObjectOf(scene_), 0);
    EXPECT_EQ(SideWord(0), 0u);
    EXPECT_EQ(SideWord(1), 1u);
    EXPECT_EQ(uint32_t(SideTeamRecord(*manager_, 0)), team_a_.address());
    EXPECT_EQ(GetSceneSideRecord()->records_swapped, 0);

    // Now player one sits on side 1, which holds team B. Choosing row 0 moves him to side 0 and
    // brings team B along, while player two's word stays 2.
    SetSideWords(1, 2);  // player two plays no side
    MenuScene04::ApplySideChoice(guest(), ObjectOf(scene_), 0);
    EXPECT_EQ(SideWord(0), 0u);
    EXPECT_EQ(SideWord(1), 2u);
    EXPECT_EQ(uint32_t(SideTeamRecord(*manager_, 0)), team_b_.address());
}

// ---- confirm ----

TEST_F(MatchOptionsTest, OfflineConfirmFillsTheRecordAndOpensTheNextScene) {
    // OptList3 is left without items, so that the confirm meets a selection of -1; the record then
    // gets 0 for it.
    OpenOptions(5, Lists(" items=\"a\",\"b\",\"c\"", kFourItems, "", kFourItems));
    Select("OptFactor", 2);
    Select("OptList1", 1);
    Select("OptList2", 3);
    Select("OptList4", 1);
    ASSERT_EQ(State(Child("OptList3")).selection, -1);
    // Offline the press is reported as not handled even though it did its work; the online
    // confirms report 1.
    EXPECT_EQ(PressChild("OptConfirm"), 0u);
    EXPECT_EQ(float(Record()->factor), 2.0f);
    EXPECT_EQ(int32_t(Record()->values[0]), 5);
    // Row 3 of OptList2 is stored as 1, the same value that the host sends for that row.
    EXPECT_EQ(int32_t(Record()->values[1]), 1);
    EXPECT_EQ(int32_t(Record()->values[2]), 0);
    EXPECT_EQ(int32_t(Record()->values[3]), 1);
    EXPECT_EQ(int32_t(SideStopWord(*manager_, 0)), 1);
    EXPECT_EQ(int32_t(SideStopWord(*manager_, 1)), 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"copy records"}));
    const uint32_t next = SceneHandle(guest(), SceneHandleName::kOptionsFollowUp);
    ASSERT_NE(next, 0u);
    EXPECT_EQ(State(next).identifier, "next");
    EXPECT_EQ(FocusOf(0), Element(next, "go"));
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(MatchOptionsTest, ScheduleFactorComesFromTheGamesPlayed) {
    GuestPtr<ScheduleRecord> record(Alloc(sizeof(ScheduleRecord)));
    std::memset(GuestToHost(record.address()), 0, sizeof(ScheduleRecord));
    record->position = 7;
    // The destructor does not restore this table, so the test saves the entry and puts it back
    // itself.
    const uint32_t saved = ScheduleRecords(*manager_)[3];
    ScheduleRecords(*manager_)[3] = record.address();
    ScheduleModeFlag(*manager_) = 1;
    OpenOptions(5);
    PressChild("OptConfirm");
    const float k1 = LoadF32(match_options_data::kScheduleFactorK1);
    const float k2 = LoadF32(match_options_data::kScheduleFactorK2);
    // Multiplied in two steps with a float in between, because the comparison below is exact and 7
    // * (k1 * k2) could round to a different last bit.
    const float scaled = 7.0f * k1;
    EXPECT_EQ(float(Record()->factor), scaled * k2);

    // A team without a schedule record keeps the factor of the list's one item.
    ScheduleRecords(*manager_)[3] = 0;
    PressChild("OptConfirm");
    EXPECT_EQ(float(Record()->factor), LoadF32(match_options_data::kFactorConstants));
    ScheduleRecords(*manager_)[3] = saved;
}

TEST_F(MatchOptionsTest, ConfirmIsSwallowedWhenItMayNotCommit) {
    OpenOptions(6);
    EXPECT_EQ(PressChild("OptConfirm"), 1u) << "the other console";
    OpenOptions(5);
    // With no current scene the confirm must stop before it writes the record; the 9 stored next
    // would reveal a write.
    SetCurrentSceneHandle(guest(), 0);
    Record()->values[3] = 9;
    EXPECT_EQ(PressChild("OptConfirm"), 1u) << "another scene is current";
    EXPECT_EQ(int32_t(Record()->values[3]), 9);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MatchOptionsTest, HostConfirmSendsFiveEntriesAndConfirmsTheLobbyOnce) {
    ScriptSession();
    OpenOptions(0);
    Select("OptList1", 2);
    Select("OptList2", 3);
    Select("OptList3", 1);
    Select("OptList4", 1);
    Select("OptSide", 1);
    EXPECT_EQ(PressChild("OptConfirm"), 1u);
    // The entries go out in the order 3, 2, 0, 1, 4, and the receiver side tests rely on the same
    // layout. OptList1 sends its row, 2, and leaves the mapping to 8 to the receiver. OptList4's
    // row 1 is sent as 2, because online the second item is gone from that list. The side goes out
    // as 0x01, without the high bits, so this time it exchanges the sides.
    const std::vector<std::vector<uint8_t>> expected = {Entry(3, 1), Entry(2, 1), Entry(0, 1), Entry(1, 2),
                                                        Entry(4, 2)};
    ASSERT_EQ(g_sent.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g_sent[i].bytes, expected[i]) << i;
        EXPECT_EQ(g_sent[i].peer, 1u);
    }
    EXPECT_EQ(int32_t(Record()->values[3]), 2);
    EXPECT_EQ(SideWord(0), 1u);
    EXPECT_EQ(SideWord(1), 0u);
    EXPECT_EQ(GetSceneSideRecord()->records_swapped, 1);
    EXPECT_EQ(Options()->confirm_sent, 1);

    // A second confirm sends all five entries again, but the lobby is announced only the first
    // time, after which confirm_sent is set. The log also shows that the online confirm does not
    // copy the records, unlike the offline one.
    Select("OptSide", 0);
    EXPECT_EQ(PressChild("OptConfirm"), 1u);
    EXPECT_EQ(g_sent.size(), 10u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"confirm lobby"}));
}

TEST_F(MatchOptionsTest, HostConfirmWithoutAnEntryBlockSendsAndConfirmsNothing) {
    OpenOptions(0);
    // The handled word and the button's handle are obtained now, while guest memory is still
    // available.
    const uint32_t handled = Alloc(4);
    const uint32_t confirm = Child("OptConfirm");
    ElementIdOf(guest(), confirm);  // the framework keeps the identifier from now on
    std::vector<uint32_t> held;
    // Uses up the guest heap: each size is requested until it fails, then half of it, from 64 MB
    // down to 8 bytes. Afterwards the confirm cannot get a block for its entries.
    for (uint32_t size = 0x04000000; size >= 8; size /= 2)
        while (uint32_t block = heap().Alloc(size)) held.push_back(block);
    MenuScene04::OnPress(guest(), ObjectOf(scene_), confirm, handled);
    // The memory is given back before the checks, so that the rest of the test and the teardown
    // can allocate again.
    for (uint32_t block : held) heap().Free(block);
    EXPECT_EQ(Load32(handled), 1u);
    EXPECT_TRUE(g_sent.empty());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(Options()->confirm_sent, 0);
}

// ---- gamer card ----

TEST_F(MatchOptionsTest, GamerCardOpensTheOtherMembersCards) {
    ScriptSession();
    // This is the user number that appears as the first argument of each logged call.
    manager_->controller[0] = 2;
    OpenOptions(0);
    EXPECT_EQ(PressChild("OptGamerCard"), 0u);
    // The host gets a card for each member except the flagged one, which has id 11.
    EXPECT_EQ(xapi::SystemCallLog(), (std::vector<std::string>{"XamShowGamerCardUIForXUID(2, 22)",
                                                               "XamShowGamerCardUIForXUID(2, 33)"}));
    xapi::ResetSystemScreens();
    OpenOptions(6);
    PressChild("OptGamerCard");
    // The other console gets only the flagged member's card, not those of the remaining members.
    EXPECT_EQ(xapi::SystemCallLog(), (std::vector<std::string>{"XamShowGamerCardUIForXUID(2, 11)"}));

    xapi::ResetSystemScreens();
    // Without a session the button does nothing, even though the scene is still in an online mode.
    online_->session = 0;
    EXPECT_EQ(PressChild("OptGamerCard"), 0u);
    EXPECT_TRUE(xapi::SystemCallLog().empty());
}

// ---- leave and the end of the scene ----

TEST_F(MatchOptionsTest, LeaveQuitsTheSessionAndReloadsTheSkin) {
    OpenOptions(0);
    OptionsSceneFlag(*manager_) = 1;
    EXPECT_EQ(PressChild("OptLeave"), 1u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"leave session", "remove selection callbacks"}));
    EXPECT_EQ(OptionsSceneFlag(*manager_), 0);

    g_calls.clear();
    OpenOptions(5);
    EXPECT_EQ(PressChild("OptLeave"), 0u);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MatchOptionsTest, TransitionEndStartsTheMatchOffline) {
    OpenOptions(2);
    // Only direction 2 starts the match. The other two are sent first, because a request byte
    // raised by direction 2 would hide a wrong start by them.
    for (uint32_t direction : {1u, 4u}) Send(scene_, xui::kMsgTransitionEnd, {direction});
    EXPECT_EQ(AppRequestByte(AppRequest::kStart), 0);
    Send(scene_, xui::kMsgTransitionEnd, {2});
    EXPECT_EQ(AppRequestByte(AppRequest::kStateUpdate), 1);
    EXPECT_EQ(AppRequestByte(AppRequest::kStart), 1);
    EXPECT_EQ(int32_t(TheTitleApp()->input_mode), 2);
    EXPECT_TRUE(State(scene_).flag);
    EXPECT_TRUE(g_calls.empty());
}

// Online the end of the scene asks for the state update but not for the start, and the input mode
// stays unset. The user slots are refreshed before the callbacks are removed.
TEST_F(MatchOptionsTest, TransitionEndOnlineRemovesTheSelectionCallbacks) {
    OpenOptions(6);
    Send(scene_, xui::kMsgTransitionEnd, {2});
    EXPECT_EQ(AppRequestByte(AppRequest::kStateUpdate), 1);
    EXPECT_EQ(AppRequestByte(AppRequest::kStart), 0);
    EXPECT_EQ(int32_t(TheTitleApp()->input_mode), kNoInputMode);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"refresh slots 1", "remove selection callbacks"}));
}

}  // namespace
