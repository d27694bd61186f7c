/*
 * Feeds small XML texts to the timed object parser and checks the resulting table: which
 * definitions and tracks are kept, how long they last, and what is reported. Parsing fills one
 * shared table, which lookups by name or index then read. A test that parses more than once
 * destroys the table in between, because definitions from the earlier text would otherwise still
 * be there. Report counts are checked along with the contents, so a silent rejection fails as well
 * as a noisy success.
 */
#include "generated/default/effects/timed_object_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/presentation/controller_data.h"
#include "tests/effects/timed_object_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;

class TimedObjectArrayTest : public test::TimedObjectFixture {};

// One element more than the table holds: d0 to d619 fill indices 0 to 619, and d620 is dropped
// with a single report.
TEST_F(TimedObjectArrayTest, AFullFileKeepsThe620FirstInOrderAndSaysSoOnce) {
    std::string body = "<objects>\n";
    for (int i = 0; i < 621; ++i)
        body += "<object name=\"d" + std::to_string(i) + "\"><cue start=\"1\"/></object>\n";
    Parse(body + "</objects>\n");
    ASSERT_EQ(Count(), 620);
    EXPECT_EQ(Find("d0"), 0);
    EXPECT_EQ(Find("d345"), 345);
    EXPECT_EQ(Find("d619"), 619);
    EXPECT_EQ(Find("d620"), -1);
    EXPECT_EQ(CountReports(ReportKind::DebugPrintfPrefixed, "620"), 1);
    // The refused element's track read as a top-level element: nothing else was reported.
    EXPECT_EQ(ReportCount(), 1u);
    // The cursor is cleared once parsing ends, even when the table overflowed.
    EXPECT_FALSE(TheTimedObjectArray()->cursor);
}

TEST_F(TimedObjectArrayTest, TheEarlierOfTwoDefinitionsOfOneNameIsFound) {
    Parse(R"~(<objects>
<object name="twin"><emitter/></object>
<object><row/></object>
<object name="twin"><cue/><cue/></object>
</objects>)~");
    ASSERT_EQ(Count(), 3);
    // Both definitions stay in the table, at 0 and 2; the lookup returns the lower index, so the
    // later one can be reached by index but not by name.
    EXPECT_EQ(Find("twin"), 0);
    EXPECT_EQ(Kinds("twin"), std::vector<int32_t>{kTrackKindEmitter});
    EXPECT_EQ(Find(""), 1) << "a definition without a name has the empty name";
    EXPECT_EQ(Find("nobody"), -1);
    // A null name is answered like an unknown one and does not match the unnamed definition at
    // index 1.
    EXPECT_EQ(FindTimedObjectDefinition(guest(), GuestPtr<char>()), -1);
}

TEST_F(TimedObjectArrayTest, OnlyTheFirstElementOfTheFileIsRead) {
    // A lone definition written as an empty-element tag is created and closed at
    // once; the definition after it lies outside the first element.
    Parse(R"~(<object name="only" start="7" unknown="x"/><object name="after"/>)~");
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Find("only"), 0);
    EXPECT_EQ(Find("after"), -1);
    EXPECT_FALSE(TheTimedObjectArray()->cursor);
    // The start attribute on the definition itself has no effect: the length comes from tracks,
    // and this one has none.
    EXPECT_EQ(float(Definition("only")->length), 0.0f);
    EXPECT_EQ(ReportCount(), 0u) << "a definition ignores attributes it does not know";
}

// The group is not a definition and its name is not entered, but the object inside it is. The
// emitter beside that object has no definition to join and is dropped without a report.
TEST_F(TimedObjectArrayTest, ElementsOutsideADefinitionAreIgnoredButTheirChildrenAreLookedAt) {
    Parse(R"~(<objects version="3">
  <group kind="a" name="not-a-definition">
    text outside any definition
    <object name="inner"><emitter/></object>
    <emitter start="1"/>
  </group>
  <object name="second">text inside a definition<row/></object>
</objects>)~");
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Find("inner"), 0);
    EXPECT_EQ(Find("second"), 1);
    EXPECT_EQ(Find("not-a-definition"), -1);
    EXPECT_EQ(Kinds("second"), std::vector<int32_t>{kTrackKindEntryRow});
    EXPECT_EQ(ReportCount(), 0u);
}

// After a rejected child the rest of that definition is skipped, while the tracks read before it
// are kept. In the first case the row after the unknown element is therefore missing from the
// expected kinds.
TEST_F(TimedObjectArrayTest, ARejectedChildEndsItsDefinition) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<int32_t> first_kinds;  // the tracks definition "a" keeps
        ReportKind report;
        const char* report_part;
    };
    std::string seventeen;
    // Eighteen cues against a limit of sixteen: the 17th is reported and the 18th is passed over,
    // which is why one report is expected and not two.
    for (int i = 0; i < 18; ++i) seventeen += "<cue start=\"" + std::to_string(i) + "\"/>";
    const Case cases[] = {
        {"an unknown keyword between two known tracks",
         R"~(<emitter start="1"/><flare start="2"/><row start="3"/>)~",
         {kTrackKindEmitter},
         ReportKind::AssertMsgValue,
         "flare"},
        {"a 17th and an 18th track", seventeen, std::vector<int32_t>(16, kTrackKindCue),
         ReportKind::AssertMsg, "'a'"},
        {"a child element of a track",
         R"~(<vectors start="1"><emitter/></vectors><cue/>)~",
         {kTrackKindVectorPair},
         ReportKind::AssertMsgValue,
         "no child element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same table and the same names, so the previous result and its reports
        // have to go first.
        DestroyTimedObjectArray(guest());
        ClearReports();
        Parse("<objects><object name=\"a\">" + c.body +
              "</object><object name=\"b\"><row/></object></objects>");
        ASSERT_EQ(Count(), 2);
        EXPECT_EQ(Kinds("a"), c.first_kinds);
        EXPECT_EQ(Kinds("b"), std::vector<int32_t>{kTrackKindEntryRow}) << "the next definition still parses";
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_EQ(CountReports(c.report, c.report_part), 1);
    }
    // A leaf keeps the attributes it had before its rejected child.
    EXPECT_EQ(float(Track("a", 0)->start), 1.0f);
}

// Sixteen is the most tracks a definition keeps, so this fills it exactly. The start values equal
// the indices, which would expose a swapped or lost track.
TEST_F(TimedObjectArrayTest, SixteenTracksKeepTheirAttributesInFileOrder) {
    std::string body = "<object name=\"a\">";
    for (int i = 0; i < 16; ++i) body += "<cue start=\"" + std::to_string(i) + "\"/>";
    Parse(body + "</object>");
    const TimedObjectDefinitionPtr d = Definition("a");
    ASSERT_EQ(int32_t(d->trackCount), 16);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(float(GetTrack(guest(), d, i)->start), float(i));
    EXPECT_EQ(float(d->length), 16.0f) << "the last cue starts at 15 and lasts 1.0";
}

TEST_F(TimedObjectArrayTest, TheLengthIsTheLatestEndOfTheTracks) {
    struct Case {
        const char* tracks;
        float length;
    };
    // The end of a track is its start plus its duration, or its hold for a cue. The first two
    // cases both give max(0.5 + 1.5, 2 + 3.5) = 5.5, whatever the order. Tracks that end before
    // zero leave the length at 0. In the last case the cue that starts first ends last: -1 + 10 =
    // 9 against 2 + 1 = 3.
    const Case cases[] = {
        {R"~(<emitter start="0.5" duration="1.5"/><row start="2" duration="3.5"/>)~", 5.5f},
        {R"~(<row start="2" duration="3.5"/><emitter start="0.5" duration="1.5"/>)~", 5.5f},
        {"", 0.0f},
        {R"~(<emitter start="-3" duration="1"/><vectors start="-1"/>)~", 0.0f},
        {R"~(<cue start="2"/><cue start="-1" hold="10"/>)~", 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracks);
        DestroyTimedObjectArray(guest());
        Parse(std::string("<object name=\"x\">") + c.tracks + "</object>");
        const TimedObjectDefinitionPtr d = Definition("x");
        ASSERT_TRUE(d);
        EXPECT_EQ(float(d->length), c.length);
        // Parsing has already computed the length; a repeat must start afresh and not add to the
        // stored value.
        ComputeLength(guest(), d);
        EXPECT_EQ(float(d->length), c.length) << "running it again changes nothing";
    }
}

// A repeated attribute replaces the earlier value, so the first name can no longer be found. An
// explicitly empty name is a name like any other and matches the empty string.
TEST_F(TimedObjectArrayTest, TheSecondNameAttributeWins) {
    Parse(R"~(<objects><object name="first" name="second"/><object name=""/></objects>)~");
    EXPECT_EQ(Find("second"), 0);
    EXPECT_EQ(Find("first"), -1);
    EXPECT_EQ(Find(""), 1);
}

TEST_F(TimedObjectArrayTest, DefinitionsAreReadOnlyByIndicesInUse) {
    Parse(R"~(<objects><object name="a"/><object name="b"/></objects>)~");
    EXPECT_EQ(GetTimedObjectDefinition(guest(), 1), Definition("b"));
    EXPECT_EQ(ReportCount(), 0u);
    // Two definitions make 0 and 1 the valid indices. 2 and 619 lie within the table's 620 slots
    // but are unused, and are refused just like those outside it.
    for (int32_t index : {-1, 2, 619, 620, 100000}) {
        SCOPED_TRACE(index);
        ClearReports();
        EXPECT_FALSE(GetTimedObjectDefinition(guest(), index));
        EXPECT_EQ(CountReports(ReportKind::AssertMsg, std::to_string(index)), 1);
    }
}

TEST_F(TimedObjectArrayTest, TracksAreReadOnlyByIndicesInUse) {
    Parse(R"~(<object name="a"><emitter start="4"/></object>)~");
    const TimedObjectDefinitionPtr d = Definition("a");
    EXPECT_EQ(float(GetTrack(guest(), d, 0)->start), 4.0f);
    // The same rule for tracks: 1 is a free slot and 16 is past the last one, and both give null
    // with a report that names the index.
    for (int32_t index : {-1, 1, 16}) {
        SCOPED_TRACE(index);
        ClearReports();
        EXPECT_FALSE(GetTrack(guest(), d, index));
        EXPECT_EQ(CountReports(ReportKind::AssertMsg, "track index " + std::to_string(index)), 1);
    }
}

TEST_F(TimedObjectArrayTest, AMissingFileLeavesTheTableEmpty) {
    // Parsed first so that a name left behind by an incomplete destroy would show up in the later
    // lookup.
    Parse("<object name=\"stale\"/>");
    ASSERT_EQ(Count(), 1);
    DestroyTimedObjectArray(guest());
    ClearReports();
    ParseTimedObjectArray(guest(), GuestPtr<char>(GuestText("fx\\absent.xml")));
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Find("stale"), -1);
    EXPECT_GE(ReportCount(), 1u) << "the loader reports the missing file";
    // Destroying a table that was never filled must also work and leave the count at 0.
    DestroyTimedObjectArray(guest());
    EXPECT_EQ(Count(), 0);
}

TEST_F(TimedObjectArrayTest, AFileCutShortStopsAtTheEndOfItsData) {
    // The text ends inside the row's start attribute. The row was already added when its tag was
    // read, so it counts as a track, and the length is still the emitter's 2 + 1 = 3.
    Parse(R"~(<objects><object name="open"><emitter start="2" duration="1"/><row start="1)~");
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Kinds("open"), (std::vector<int32_t>{kTrackKindEmitter, kTrackKindEntryRow}));
    EXPECT_EQ(float(Definition("open")->length), 3.0f) << "every definition is finished";
    EXPECT_FALSE(TheTimedObjectArray()->cursor);
}

TEST_F(TimedObjectArrayTest, DestroyingTheTableGivesBackEveryDefinitionTrackProgramAndText) {
    AddParticle("spark");
    // Measured after the particle is added, so its memory is part of the baseline and not mistaken
    // for a leak from the table.
    const uint32_t before = heap().bytes_in_use();
    // Covers each kind of track. The repeated text and rate attributes matter most: the value
    // being replaced has to be given back as well as the one that stays.
    Parse(R"~(<objects>
<object name="full">
  <emitter start="0" duration="2" rate="result(mul(time(), 10))" speed="result(3)" particle="spark" offset="1 2 3"/>
  <row rate="4" startscale="result(1)" endscale="result(2)" particle="spark"/>
  <vectors program="result(5)" from="1 0 0" to="0 1 0"/>
  <cue text="crowd cheer" text="crowd roar"/>
</object>
<object name="reprogrammed"><emitter rate="result(1)" rate="result(2)"/></object>
</objects>)~");
    ASSERT_EQ(Count(), 2);
    // Shows that parsing did allocate from this heap; otherwise the equality at the end would
    // prove nothing.
    EXPECT_GT(heap().bytes_in_use(), before);
    DestroyTimedObjectArray(guest());
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(TheTimedObjectArray()->definitions[0]);
    EXPECT_EQ(heap().bytes_in_use(), before);
}

// The ball controller looks up its trail and glow definitions when it is
// built and keeps what it spawns from them until it drops it: the demo
// folder's file defines both, lasting far longer than a pass, and reads
// without a report.
TEST_F(TimedObjectArrayTest, TheDemoFolderDefinesTheBallsTrailAndGlow) {
    // The directory object has to live until the file written into it has been read.
    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    Parse(test::TempDir::Read(folder / "fx" / "timedobjects.xml"));
    // These are guest addresses of the names the controller uses, so the test follows the
    // controller's own strings and not a second copy of them.
    for (const uint32_t name : {controller_data::kBallTrailDefNameA, controller_data::kBallTrailDefNameB}) {
        const std::string text = GuestPtr<char>(name).get();
        // Stops here if the name is missing, because the next line reads through the definition it
        // finds.
        ASSERT_GE(Find(text), 0) << text;
        EXPECT_GE(float(Definition(text)->length), 600.0f) << text;
    }
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
