// The match event table read from a small event file written by the test:
// order, capacities, defaults, cues and what a broken file does.

#include "generated/default/app/match_event_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/app/match_event_data.h"
#include "generated/default/app/match_event_sink.h"
#include "generated/default/match/possession_data.h"
#include "generated/default/match/rule_check_data.h"
#include "generated/default/match/stop_event_names.h"
#include "generated/default/render/game_string.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/snapshots/play_state_data.h"
#include "generated/default/users/named_table.h"
#include "runtime/cpu/function_table.h"
#include "runtime/logging/damaged_file.h"
#include "tests/support/file_damage.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;
namespace data = title::match_event_data;

// Copies the guest string at an address into a host string, so the tests spell elements and keys
// with the very bytes the loader compares against.
std::string TableText(uint32_t address) { return GuestPtr<char>(address).get(); }

// Stands in for FindEntryByName. Just the text at kCueGroupName gives a group, 7; another name
// gives -1. The number is arbitrary, but TableFakeFindCue and the expected cue_group values must
// use the same one.
int32_t TableFakeFindGroup(Guest&, NamedTablePtr, GuestPtr<char> name) {
    return std::string(name.get()) == TableText(data::kCueGroupName) ? 7 : -1;
}
// Stands in for the lookup inside a group: "whistle" in group 7 gives cue 3. Another name, such as
// "nothing" in the first test, gives -1 even though the group was found.
int32_t TableFakeFindCue(Guest&, NamedTablePtr, int32_t group, GuestPtr<char> name) {
    return group == 7 && std::string(name.get()) == "whistle" ? 3 : -1;
}

// Texts of the file format, as the title image holds them.
struct Words {
    std::string root = TableText(data::kRootElement), event = TableText(data::kEventElement),
                action = TableText(data::kActionElement), count = TableText(data::kTableCapacityKey),
                actions = TableText(data::kEventCapacityKey), name = TableText(data::kNameKey),
                hold = TableText(data::kHoldKey), cue = TableText(data::kCueKey),
                kind = TableText(data::kKindKey), clip = TableText(data::kClipKey),
                flag = TableText(data::kFlagKey), values = TableText(data::kValuesKey),
                v40 = TableText(data::kValue40Key), v44 = TableText(data::kValue44Key);
    // Searches kKindNames for the text that stands for kind k. A number without an entry gives an
    // empty string, so a test file built from it would carry an empty kind value.
    std::string Kind(int32_t k) const {
        for (const auto& entry : data::kKindNames)
            if (entry.kind == k) return TableText(entry.name);
        return "";
    }
};

// Each test builds an XML text from the words in w, has LoadMatchEventTable read it into sink_,
// and walks the resulting nodes with EventAt and ActionAt. Reports raised on the way are counted
// by the base fixture. Cue lookups go to the two fakes above, so no real cue data is needed.
class MatchEventTableTest : public test::GuestFixture {
  protected:
    // The "game" data root points at the temporary folder, which is how a bare name such as
    // "events.xml" reaches the file a test wrote there.
    MatchEventTableTest() {
        xapi::SetDataRoot("game", folder_.path());
        Store32(0x822c50b4, Alloc(64));  // a cue table for the cue key to look in
        Replace(GuestAddressOf<&FindEntryByName>(), &TranslatedEntry<&TableFakeFindGroup>);
        Replace(GuestAddressOf<&FindEntryChildByName>(), &TranslatedEntry<&TableFakeFindCue>);
        sink_ = New<MatchEventSink>();
    }
    // Puts the replaced functions back in reverse order, so that an address replaced twice would
    // end with its first function. Files are closed before the data roots go, and folder_ is
    // destroyed only after this body has run.
    ~MatchEventTableTest() override {
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
        crt::CloseAllFiles();
        xapi::ClearDataRoots();
    }
    // OverrideFunction hands back the function that stood at the address before; it is kept so the
    // destructor can reinstall it.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }

    // Reads `text` as the event file; gives the root (0 for none).
    EventTableNodePtr Read(const std::string& text) {
        // Every text goes under the same name, so one test can read several in turn and needs just
        // one guest copy of the name.
        folder_.Write("events.xml", text);
        return ReadFile("events.xml");
    }
    // Loads a file that is already in the folder. The result is whatever the sink holds after the
    // call, and nothing here clears the sink first, so a test that expects no table after earlier
    // loads has to set event_table to 0 itself.
    EventTableNodePtr ReadFile(const std::string& file) {
        // The guest copy of a file name is made once, so a read leaves the heap as it found it.
        if (!file_names_.count(file)) file_names_[file] = GuestText(file);
        // Must live until the load returns, since the loader is given a pointer to it.
        ScopedGameString name(guest(), file_names_[file]);
        LoadMatchEventTable(guest(), sink_, name.ptr());
        return EventTableNodePtr(sink_->event_table);
    }

    // The children array holds 32-bit guest addresses, so entry 2 is read at children + 8. There
    // is no range check: i must be below the root's count.
    static EventDefNodePtr EventAt(EventTableNodePtr root, int32_t i) {
        return EventDefNodePtr(Load32(root->children + 4 * uint32_t(i)));
    }
    // An event keeps its actions in the same kind of array, so the same rule holds: i must be
    // below the event's count.
    static EventActionNodePtr ActionAt(EventDefNodePtr event, int32_t i) {
        return EventActionNodePtr(Load32(event->children + 4 * uint32_t(i)));
    }
    // Address 0 means the name was not given. It becomes "(none)" so that a missing name shows as
    // a plain mismatch instead of a read at address 0.
    static std::string Name(uint32_t text) { return text ? GuestPtr<char>(text).get() : "(none)"; }

    // Built after the GuestFixture base and before the constructor body, because its initialisers
    // read guest memory.
    Words w;
    test::TempDir folder_;
    GuestPtr<MatchEventSink> sink_;
    std::map<std::string, uint32_t> file_names_;
    // Address and earlier function of each replacement, in the order they were made; the
    // destructor walks it backwards.
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

// One load covers three situations: "foul" gives every event key, "dunk" gives just a name, and
// "quiet" names a cue that the group lacks. The second action likewise gives just a name and a
// kind, to show the action defaults.
TEST_F(MatchEventTableTest, EventsAndActionsKeepFileOrderWithTheirValuesAndDefaults) {
    const std::string file =
        "<" + w.root + " " + w.count + "=\"3\">\n" +                                       //
        " <" + w.event + " " + w.name + "=\"foul\" " + w.hold + "=\"1.5\" " + w.actions +  //
        "=\"2\" " + w.cue + "=\"whistle\">\n" +                                            //
        "  <" + w.action + " " + w.name + "=\"first\" " + w.kind + "=\"" + w.Kind(1) +     //
        "\" " + w.clip + "=\"anims/foul#\" " + w.flag + "=\"true\" " + w.values +          //
        "=\"1 2 3 4\" " + w.v40 + "=\"0.5\" " + w.v44 + "=\"-0.25\"/>\n" +                 //
        "  <" + w.action + " " + w.name + "=\"second\" " + w.kind + "=\"" + w.Kind(7) +    //
        "\"/>\n" +                                                                         //
        " </" + w.event + ">\n" +                                                          //
        " <" + w.event + " " + w.name + "=\"dunk\"/>\n" +                                  //
        " <" + w.event + " " + w.name + "=\"quiet\" " + w.cue + "=\"nothing\"/>\n" +       //
        "</" + w.root + ">\n";
    const EventTableNodePtr root = Read(file);
    ASSERT_TRUE(root);
    // The unknown cue of "quiet" is part of this file, so a count of 0 also shows that the loader
    // accepts a cue it cannot find without a report.
    EXPECT_EQ(ReportCount(), 0u);
    ASSERT_EQ(root->count, 3);
    EXPECT_EQ(root->capacity, 3);
    EXPECT_EQ(Load32(0x822c50bc), 0u);  // the globals are left clear
    EXPECT_EQ(Load32(0x822c50c0), 0u);

    const EventDefNodePtr foul = EventAt(root, 0);
    EXPECT_EQ(Name(foul->name), "foul");
    EXPECT_EQ(Name(EventAt(root, 1)->name), "dunk");
    EXPECT_EQ(Name(EventAt(root, 2)->name), "quiet");
    // The parent field holds the guest address of the node above: the root for an event, the event
    // for an action.
    EXPECT_EQ(foul->base.parent, root.address());
    EXPECT_FLOAT_EQ(foul->hold, 1.5f);
    EXPECT_EQ(foul->cue_group, 7);
    EXPECT_EQ(foul->cue, 3);
    // A cue the group does not hold leaves -1; no cue key leaves both -1.
    EXPECT_EQ(EventAt(root, 2)->cue_group, 7);
    EXPECT_EQ(EventAt(root, 2)->cue, -1);
    EXPECT_EQ(EventAt(root, 1)->cue, -1);
    EXPECT_EQ(EventAt(root, 1)->cue_group, -1);
    // "dunk" has no hold key. The default is a copy of the constant and not a parsed number, so an
    // exact comparison is right here.
    EXPECT_EQ(EventAt(root, 1)->hold, LoadF32(data::kFloor));
    EXPECT_EQ(EventAt(root, 1)->count, 0);

    ASSERT_EQ(foul->count, 2);
    const EventActionNodePtr first = ActionAt(foul, 0);
    EXPECT_EQ(Name(first->name), "first");
    EXPECT_EQ(first->kind, 1);
    // The clip text is kept as written, with the trailing # still on it.
    EXPECT_EQ(Name(first->clip), "anims/foul#");
    EXPECT_EQ(first->flag, 1);
    // The one attribute "1 2 3 4" is split at its spaces into four floats. Small whole numbers are
    // exact in a float, so the vectors can be compared with ==.
    EXPECT_EQ((std::vector<float>{first->values[0], first->values[1], first->values[2], first->values[3]}),
              (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(first->value40, 0.5f);
    EXPECT_FLOAT_EQ(first->value44, -0.25f);
    EXPECT_EQ(first->base.parent, foul.address());

    const EventActionNodePtr second = ActionAt(foul, 1);
    EXPECT_EQ(Name(second->name), "second");
    EXPECT_EQ(second->kind, 7);
    // Without a clip key the address stays 0; there is no empty string to point to.
    EXPECT_EQ(second->clip, 0u);
    EXPECT_EQ(second->flag, 0);
    const float floor = LoadF32(data::kFloor);
    // The defaults are not uniform: the fourth of the values starts at kFloatOne, while the other
    // three, value40 and value44 start at kFloor.
    EXPECT_EQ((std::vector<float>{second->values[0], second->values[1], second->values[2], second->values[3],
                                  second->value40, second->value44}),
              (std::vector<float>{floor, floor, floor, LoadF32(data::kFloatOne), floor, floor}));
}

// Writes one action for each kind from 1 to 8 into a single event with room for exactly eight.
// Kinds count from 1 and array entries from 0, so kind 1 is looked for at entry 0 and kind 8 at
// entry 7.
TEST_F(MatchEventTableTest, EveryKindNameGivesItsKind) {
    std::string actions;
    for (int32_t k = 1; k <= 8; ++k) actions += "<" + w.action + " " + w.kind + "=\"" + w.Kind(k) + "\"/>";
    const EventTableNodePtr root =
        Read("<" + w.root + " " + w.count + "=\"1\"><" + w.event + " " + w.actions + "=\"8\">" + actions +
             "</" + w.event + "></" + w.root + ">");
    ASSERT_TRUE(root);
    ASSERT_EQ(EventAt(root, 0)->count, 8);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(ActionAt(EventAt(root, 0), k - 1)->kind, k) << w.Kind(k);
}

// Children beyond a capacity are reported and stored nowhere; the reader
// still hands them their attributes and end, and the file reads on after them.
TEST_F(MatchEventTableTest, ChildrenBeyondTheCapacityAreReportedAndKeptOutOfTheArray) {
    std::string actions;
    // Makes a0 to a3 for an event whose capacity is 3, so a3 is the one that finds no room.
    for (int i = 0; i < 4; ++i)
        actions += "<" + w.action + " " + w.name + "=\"a" + std::to_string(i) + "\" " + w.kind + "=\"" +
                   w.Kind(2) + "\"/>";
    const std::string file = "<" + w.root + " " + w.count + "=\"2\">" +  //
                             "<" + w.event + " " + w.name + "=\"full\" " + w.actions + "=\"3\">" +
                             actions +                                                               //
                             "</" + w.event + ">" +                                                  //
                             "<" + w.event + " " + w.name + "=\"next\"/>" +                          //
                             "<" + w.event + " " + w.name + "=\"third\" " + w.actions + "=\"1\">" +  //
                             "<" + w.action + " " + w.name + "=\"inner\"/></" + w.event + ">" +      //
                             "</" + w.root + ">";
    folder_.Write("events.xml", file);
    // Calling virtual slot 0 with 1 frees the whole table. This first load and release run before
    // the heap is measured, so allocations that outlast a load are already part of the baseline.
    CallVirtual(guest(), ReadFile("events.xml").address(), 0, 1u);  // the first load's lasting set-up
    // The warm-up load raised the same two reports; left in place, the count below would be 4.
    ClearReports();
    const uint32_t heap_before = heap().bytes_in_use();
    const EventTableNodePtr root = ReadFile("events.xml");
    ASSERT_TRUE(root);
    // The action inside "third" adds no report of its own, because that event has a capacity of 1
    // even though the table has no place for the event.
    EXPECT_EQ(ReportCount(), 2u);  // the fourth action, the third event
    ASSERT_EQ(root->count, 2);
    const EventDefNodePtr full = EventAt(root, 0);
    ASSERT_EQ(full->count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Name(ActionAt(full, i)->name), "a" + std::to_string(i));
    EXPECT_EQ(Name(EventAt(root, 1)->name), "next");
    // The capacity stays as the file gave it; a fourth action does not make the array grow.
    EXPECT_EQ(full->capacity, 3);
    // What did not fit was freed at its end; the tree frees the rest.
    CallVirtual(guest(), root.address(), 0, 1u);
    EXPECT_EQ(heap().bytes_in_use(), heap_before);
}

TEST_F(MatchEventTableTest, ZeroAndUnallocatableCapacitiesHoldNothing) {
    // 1073741824 is 2^30. At four bytes an entry the array would need 2^32 bytes, which wraps to 0
    // in 32 bits, so a size computed that way would look like an empty allocation.
    for (const char* capacity : {"0", "-1", "1073741824"}) {
        ClearReports();
        const EventTableNodePtr root = Read("<" + w.root + " " + w.count + "=\"" + capacity + "\"><" +
                                            w.event + " " + w.name + "=\"x\"/></" + w.root + ">");
        ASSERT_TRUE(root) << capacity;
        EXPECT_EQ(root->count, 0) << capacity;
        // A refused capacity is stored as 0, not as the number in the file, so later code that
        // trusts the field finds no room.
        EXPECT_EQ(root->capacity, 0) << capacity;
        // Asks for at least one report, as the exact number for each capacity is not part of what
        // this test fixes.
        EXPECT_GE(ReportCount(), 1u) << capacity;
        // Frees this round's table before the next Read replaces the address in the sink.
        CallVirtual(guest(), root.address(), 0, 1u);
    }
}

TEST_F(MatchEventTableTest, UnknownKeysAndKindNamesAreReportedAndChangeNothing) {
    const std::string file = "<" + w.root + " " + w.count + "=\"1\" colour=\"red\">" +  //
                             "<" + w.event + " " + w.name + "=\"e\" speed=\"9\" " + w.actions +
                             "=\"1\">" +                                                           //
                             "<" + w.action + " " + w.kind + "=\"" + w.Kind(4) + "\" " + w.kind +  //
                             "=\"spaceship\" size=\"3\"/>" +                                       //
                             "</" + w.event + "></" + w.root + ">";
    const EventTableNodePtr root = Read(file);
    ASSERT_TRUE(root);
    // One report each for colour on the root, speed on the event, and the kind "spaceship" and
    // size on the action. Giving the kind key twice is not reported in itself.
    EXPECT_EQ(ReportCount(), 4u);
    ASSERT_EQ(root->count, 1);
    const EventDefNodePtr event = EventAt(root, 0);
    EXPECT_EQ(Name(event->name), "e");
    EXPECT_EQ(event->hold, LoadF32(data::kFloor));
    ASSERT_EQ(event->count, 1);
    // The valid kind comes first and the unknown one second, so 4 here shows that an unknown name
    // leaves the earlier value alone and does not reset it.
    EXPECT_EQ(ActionAt(event, 0)->kind, 4);
}

// Repeats both a text and a capacity. A repeated key is no error, hence no reports, and the later
// capacity replaces the earlier one: 5 and then 1 ends at 1.
TEST_F(MatchEventTableTest, AKeyGivenTwiceKeepsTheLastValue) {
    const EventTableNodePtr root =
        Read("<" + w.root + " " + w.count + "=\"1\"><" + w.event + " " + w.name + "=\"old\" " + w.name +
             "=\"new\" " + w.actions + "=\"5\" " + w.actions + "=\"1\"/></" + w.root + ">");
    ASSERT_TRUE(root);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(Name(EventAt(root, 0)->name), "new");
    EXPECT_EQ(EventAt(root, 0)->capacity, 1);
}

// One damaged text and the number of events that must survive it. "No table" has its own value,
// -1, because a table with 0 events is a different outcome.
struct BrokenFile {
    const char* what;
    std::string text;  // %R root, %E event, %C capacity key, %N name key
    int32_t events;    // -1: no table
};

TEST_F(MatchEventTableTest, BrokenFilesKeepWhatWasReadAndNeverReadPastTheText) {
    // In the first case the second event counts although its tag breaks off inside an attribute,
    // giving 2. In the second case neither the event nor the root is ever closed, yet the event is
    // kept, giving 1.
    const BrokenFile cases[] = {
        {"cut inside a tag", "<%R %C=\"3\"><%E %N=\"a\"/><%E %N", 2},
        {"cut after a start tag", "<%R %C=\"2\"><%E %N=\"a\">", 1},
        {"an event before any root", "<%E %N=\"a\"/>", -1},
        {"empty", "", -1},
    };
    for (const BrokenFile& c : cases) {
        std::string text = c.text;
        const std::pair<const char*, std::string> words[] = {
            {"%R", w.root}, {"%E", w.event}, {"%C", w.count}, {"%N", w.name}};
        // Each mark is two characters long, hence the 2 in replace. The search starts again from
        // the front after every replacement, so a word must not contain its own mark or the loop
        // would not end.
        for (const auto& [mark, word] : words)
            for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 2, word);
        // Read returns what the sink holds, so without this the table of an earlier case could
        // pass for the result of one that should give none.
        sink_->event_table = 0;
        const EventTableNodePtr root = Read(text);
        if (c.events < 0) {
            EXPECT_FALSE(root) << c.what;
        } else {
            ASSERT_TRUE(root) << c.what;
            EXPECT_EQ(root->count, c.events) << c.what;
        }
    }
}

// The second root sits inside the first and is read later. The outer one would give capacity 1 and
// one event; the expected 4 and 0 can come only from the inner one.
TEST_F(MatchEventTableTest, TheLastRootOfAFileIsTheTable) {
    const EventTableNodePtr root = Read("<" + w.root + " " + w.count + "=\"1\"><" + w.event + " " + w.name +
                                        "=\"a\"/><" + w.root + " " + w.count + "=\"4\"/></" + w.root + ">");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->capacity, 4);
    EXPECT_EQ(root->count, 0);
}

// The sink is new for each test, so no earlier load can have left a table in it.
TEST_F(MatchEventTableTest, AMissingFileIsReportedAndLeavesNoTable) {
    EXPECT_FALSE(ReadFile("absent.xml"));
    EXPECT_GE(ReportCount(), 1u);
}

// A nested element inside an action is refused: the action keeps what it had,
// and the rest of the file has no node to go to.
TEST_F(MatchEventTableTest, AnElementInsideAnActionIsRefused) {
    const EventTableNodePtr root =
        Read("<" + w.root + " " + w.count + "=\"2\"><" + w.event + " " + w.actions + "=\"1\"><" + w.action +
             " " + w.kind + "=\"" + w.Kind(2) + "\"><deeper/></" + w.action + "></" + w.event + "><" +
             w.event + " " + w.name + "=\"lost\"/></" + w.root + ">");
    ASSERT_TRUE(root);
    EXPECT_GE(ReportCount(), 1u);
    // The table has room for two events, so a count of 1 comes from the refusal and not from a
    // full array.
    ASSERT_EQ(root->count, 1);
    ASSERT_EQ(EventAt(root, 0)->count, 1);
    EXPECT_EQ(ActionAt(EventAt(root, 0), 0)->kind, 2);
}

// Every name the match posts (the play-state codes for both attacking
// directions, the period starts, the restart, the openings, the lineup
// changes and the two stops of awarded attempts) is an event of the demo
// folder's table: a missing one would be reported and shown as nothing.
TEST_F(MatchEventTableTest, TheDemoTableHasEveryEventTheMatchPosts) {
    // Holds guest addresses of names, not copies. The two loops give 14 codes times 2 directions,
    // 28 entries, and the list after them adds 11, making 39. A name that occurs twice is simply
    // looked up twice.
    std::vector<uint32_t> posted;
    for (int32_t code = 0; code < 14; ++code)
        for (bool down : {false, true}) posted.push_back(play_state_data::EventText(code, down));
    // The two period start texts lie one stride apart, so the second address is the first plus
    // kEventTextStride.
    posted.insert(posted.end(),
                  {play_state_data::kPeriodStartTexts,
                   play_state_data::kPeriodStartTexts + play_state_data::kEventTextStride,
                   rule_check_data::kRestartEvent, rule_check_data::kSide0OpensEvent,
                   rule_check_data::kSide1OpensEvent, kLineupEventName, kLineupEventNameForward,
                   possession_data::kAwardEventOtherwise, possession_data::kAwardEventBelow,
                   possession_data::kAdvanceEventOtherwise, possession_data::kAdvanceEventBelow});
    demo_game::DemoGameWriter out(folder_.path());
    demo_game::WriteEventFiles(out);
    const EventTableNodePtr root = ReadFile("events.xml");
    ASSERT_TRUE(root);
    // No reports means the demo file uses known keys and kinds only, and that its capacities are
    // large enough for what it holds.
    EXPECT_EQ(ReportCount(), 0u);
    std::string names;
    for (const uint32_t name : posted) {
        names += (names.empty() ? "" : " ") + TableText(name);
        // FindMatchEventDef gives 0 for a name the table lacks. This is EXPECT and not ASSERT, so
        // one run lists every missing name.
        EXPECT_NE(FindMatchEventDef(guest(), root.address(), GuestPtr<char>(name)), 0u) << TableText(name);
    }
    std::cout << posted.size() << " event names the match posts, each in the demo table: " << names << "\n";
}

// The demo's event table damaged as a player's copy may be: the table keeps
// what it could read, and one warning names the file, however often it is read.
TEST_F(MatchEventTableTest, ADamagedDemoTableIsNamedOnceByItsPath) {
    demo_game::DemoGameWriter out(folder_.path());
    demo_game::WriteEventFiles(out);
    // Read back once, so each kind of damage is applied to the whole text and not to the result of
    // the previous one.
    const std::string original = test::TempDir::Read(folder_ / "events.xml");
    ASSERT_FALSE(original.empty());
    const test::DamageSpec spec{40, nullptr};  // inside the first event: the text holds no count of its own
    for (const test::FileDamage damage : test::DamagesFor(spec)) {
        SCOPED_TRACE(test::FileDamageName(damage));
        // The names already warned about outlive a single load. Without forgetting them, the
        // second kind of damage would find the file already named and log nothing.
        tern::ForgetNamedDamagedFilesForTesting();
        test::PutDamagedFile(folder_ / "events.xml", original, damage, spec);
        test::LogCapture log;
        ReadFile("events.xml");
        // The second read is what tests "once": a loader that warned on every read would give two
        // lines.
        ReadFile("events.xml");
        bool below_warning = false;
        const auto naming = test::LinesNaming(log, "events.xml", &below_warning);
        std::printf("| event table (XML) | %s | %zu | %s |\n", test::FileDamageName(damage), naming.size(),
                    naming.empty() ? "" : naming.front().c_str());
        // Zero lines would mean the damage passed unmentioned, two that the warning was repeated.
        EXPECT_EQ(naming.size(), 1u);
        EXPECT_FALSE(below_warning);
    }
}

}  // namespace
