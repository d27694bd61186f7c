/*
 * Checks timed-object tracks as parsed data: which attributes each kind accepts, how their texts
 * become fields and programs, in which time windows a track is active, and what gets reported for
 * input that is refused. Most tests parse one small object, fetch its tracks by definition name
 * and file position, and view them through the struct of their kind. Expression programs are run
 * at chosen times to show which attribute filled which program slot. The last tests also call
 * guest functions directly, by address or through the vtable.
 */
#include "generated/default/effects/timed_object_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/effects/definition_node.h"
#include "generated/default/effects/expression_evaluator.h"
#include "generated/default/effects/timed_object_data.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/effects/timed_object_fixture.h"

namespace {

using namespace title;

class TimedObjectTrackTest : public test::TimedObjectFixture {
  protected:
    // Views the same guest address as another struct, without any check. The caller has to name
    // the type that matches the track's kind.
    template <class T>
    GuestPtr<T> As(TrackPtr t) {
        return GuestPtr<T>(t.address());
    }
    // Converts the big-endian components to host floats, so that whole vectors compare at once and
    // a failure prints all four values.
    static std::vector<float> Floats(const be<float> (&v)[4]) {
        return {float(v[0]), float(v[1]), float(v[2]), float(v[3])};
    }
};

TEST_F(TimedObjectTrackTest, EachKindSaysWhatItIsAndWhenItEnds) {
    Parse(R"~(<object name="k"><emitter start="1" duration="2"/><row start="1" duration="2"/>
<vectors start="1" duration="2"/><cue start="1" hold="2"/></object>)~");
    // The order follows the elements in the file, since tracks are fetched by position.
    const int32_t kinds[] = {kTrackKindEmitter, kTrackKindEntryRow, kTrackKindVectorPair, kTrackKindCue};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TrackPtr t = Track("k", i);
        EXPECT_EQ(GetKind(guest(), t), kinds[i]);
        // The end is start + duration, 1 + 2 = 3, for all four kinds. A cue fills the duration
        // from its hold attribute instead.
        EXPECT_EQ(CallGetEndTime(guest(), t), 3.0f);
        EXPECT_EQ(t->base.parent.address(), Definition("k").address());
    }
}

TEST_F(TimedObjectTrackTest, WindowsOfOverlappingTracksAndOfCues) {
    Parse(R"~(<object name="w">
<emitter start="1" duration="2"/><row start="1" duration="0"/><cue start="1"/><cue start="1" hold="5"/>
</object>)~");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t track;
        float t0, t1;
        uint32_t active;
    };
    // The windows are open at t0 and closed at t1, so adjoining frames neither miss nor repeat a
    // cue: (0.9, 1.0] fires the one at 1.0 and (1.0, 2.0] does not. NaN compares false with
    // everything, so the outcome depends on how each test is phrased: NaN as t0 means inactive, as
    // t1 active. Swapping a comparison for its negated opposite would change these rows.
    const Case cases[] = {
        // Start 1.0, duration 2.0: active while (t0, t1] meets [1, 3).
        {0, 0.5f, 1.0f, 1},
        {0, 2.9f, 3.1f, 1},
        {0, 3.0f, 3.5f, 0},
        {0, 0.0f, 0.9f, 0},
        {0, nan, 2.0f, 0},
        {0, 2.0f, nan, 1},
        // Duration 0.0: only the frame whose window holds the start.
        {1, 0.9f, 1.0f, 1},
        {1, 0.99f, 1.5f, 1},
        {1, 1.0f, 1.5f, 0},
        // A cue: the one frame that passes its start, whatever its duration.
        {2, 0.9f, 1.0f, 1},
        {2, 1.0f, 2.0f, 0},
        {3, 0.9f, 1.0f, 1},
        {3, 1.0f, 2.0f, 0},
        {2, nan, 2.0f, 0},
        {2, 0.5f, nan, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << c.track << " (" << c.t0 << ", " << c.t1 << "]");
        EXPECT_EQ(IsActive(guest(), Track("w", c.track), c.t0, c.t1), c.active);
    }
}

TEST_F(TimedObjectTrackTest, EmitterAttributesSetTheirFields) {
    // Added before parsing, so that the name can be found while the attribute is read.
    const int32_t spark = AddParticle("spark");
    // The flags are written in different forms on purpose: "true", "TRUE" and "1" set a flag and
    // "0" leaves it clear.
    Parse(R"~(<object name="e"><emitter start="0.5" duration="2" randomspin="true" spinangle="45" follow="1"
converge="0" keep="TRUE" offset="1 2 3" spread="0.5 0.25" rate="result(mul(time(), 10))" particle="spark"
speed="result(3)"/><emitter/></object>)~");
    const auto e = As<EmitterTrack>(Track("e", 0));
    EXPECT_EQ(float(e->base.start), 0.5f);
    EXPECT_EQ(float(e->base.duration), 2.0f);
    EXPECT_EQ(e->randomSpin, 1);
    EXPECT_EQ(float(e->spinAngle), 45.0f);
    EXPECT_EQ(e->follow, 1);
    EXPECT_EQ(e->converge, 0);
    EXPECT_EQ(e->ownsParticles, 1);
    // Components missing from the text are filled from (0, 0, 0, 1), so three numbers get a fourth
    // of 1 and two numbers get 0 and 1.
    EXPECT_EQ(Floats(e->offset), (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(Floats(e->spread), (std::vector<float>{0.5f, 0.25f, 0, 1}));
    EXPECT_EQ(int32_t(e->particleDefinitionIndex), spark);
    // The rate is the first program and the speed the second. At time 1.5 the rate gives 1.5 * 10
    // = 15, which also shows that the time argument reaches time().
    EXPECT_EQ(EvaluateFirstProgram(guest(), Track("e", 0), 1.5f), 15.0f);
    EXPECT_EQ(EvaluateSecondProgram(guest(), Track("e", 0), 1.5f), 3.0f);
    EXPECT_EQ(ReportCount(), 0u);

    // Fields no attribute sets keep their construction values.
    const auto bare = As<EmitterTrack>(Track("e", 1));
    // An index of -1 means no particle definition, as 0 is a valid one. The programs are absent
    // too, and evaluating an absent program gives 0.
    EXPECT_EQ(int32_t(bare->particleDefinitionIndex), -1);
    EXPECT_EQ(bare->ownsParticles, 0);
    EXPECT_EQ(EvaluateFirstProgram(guest(), Track("e", 1), 1.0f), 0.0f);
    EXPECT_EQ(EvaluateSecondProgram(guest(), Track("e", 1), 1.0f), 0.0f);
}

TEST_F(TimedObjectTrackTest, EntryRowAttributesSetTheirFields) {
    AddParticle("smoke");
    // The second definition gets index 1, so a lookup that fell back to the first entry would be
    // noticed.
    const int32_t dust = AddParticle("dust");
    Parse(R"~(<object name="r"><row start="1" duration="4" rate="2.5 + time()" randomspin="1" particle="dust"
startscale="result(time())" endscale="result(mul(time(), 2))"/></object>)~");
    const TrackPtr t = Track("r", 0);
    const auto r = As<EntryRowTrack>(t);
    EXPECT_EQ(float(r->base.start), 1.0f);
    EXPECT_EQ(float(r->base.duration), 4.0f);
    EXPECT_EQ(float(r->countPerLength), 2.5f) << "a plain number: only what atof reads";
    EXPECT_EQ(r->randomSpin, 1);
    EXPECT_EQ(int32_t(r->particleDefinitionIndex), dust);
    // For a row the start scale is the first program and the end scale the second. At 0.75 they
    // give 0.75 and 2 * 0.75 = 1.5.
    EXPECT_EQ(EvaluateFirstProgram(guest(), t, 0.75f), 0.75f);
    EXPECT_EQ(EvaluateSecondProgram(guest(), t, 0.75f), 1.5f);
}

TEST_F(TimedObjectTrackTest, VectorPairAndCueAttributesSetTheirFields) {
    Parse(R"~(<object name="v"><vectors start="2" duration="3" program="result(9)" from="" value="0.5" to=""/>
<vectors from="4 5" to="6 7 8 9"/><cue start="1.5" hold="0.25" text="first" text="crowd cheer"/><cue/></object>)~");
    const auto v = As<VectorPairTrack>(Track("v", 0));
    EXPECT_EQ(float(v->base.start), 2.0f);
    EXPECT_EQ(float(v->base.duration), 3.0f);
    EXPECT_EQ(Floats(v->firstVector), (std::vector<float>{1, 0, 0, 0})) << "an empty text, the second parser";
    EXPECT_EQ(float(v->value), 0.5f);
    EXPECT_EQ(Floats(v->secondVector), (std::vector<float>{0, 0, 0, 1})) << "an empty text, the first parser";
    ASSERT_TRUE(v->program);
    const auto v2 = As<VectorPairTrack>(Track("v", 1));
    EXPECT_EQ(Floats(v2->firstVector)[1], 5.0f);
    EXPECT_EQ(Floats(v2->secondVector), (std::vector<float>{6, 7, 8, 9}));

    const auto cue = As<CueTrack>(Track("v", 2));
    EXPECT_EQ(float(cue->base.start), 1.5f);
    // The hold attribute lands in the duration field that all tracks share.
    EXPECT_EQ(float(cue->base.duration), 0.25f);
    // The attribute appears twice in the element, and the later text replaces the earlier one.
    EXPECT_EQ(std::string(cue->text.get()), "crowd cheer");
    EXPECT_EQ(int32_t(cue->reserved), -1);
    const auto bare = As<CueTrack>(Track("v", 3));
    // A cue without hold lasts 1 by default, whereas an emitter without duration has 0.
    EXPECT_EQ(float(bare->base.duration), 1.0f);
    EXPECT_FALSE(bare->text);
    // The other kinds' duration keyword is not a cue's.
    ClearReports();
    // Called on the node directly, so that the one report counted afterwards can only come from
    // this attribute. The value 8 differs from the default of 1, which would expose a write.
    SetAttribute(guest(), effects::DefinitionNodePtr(bare.address()), GuestPtr<char>(GuestText("duration")),
                 GuestPtr<char>(GuestText("8")));
    EXPECT_EQ(float(bare->base.duration), 1.0f);
    EXPECT_EQ(CountReports(ReportKind::AssertMsgValue, "duration=\"8\""), 1);
}

TEST_F(TimedObjectTrackTest, AProgramGivenTwiceRunsTheSecond) {
    Parse(R"~(<object name="p"><emitter rate="result(1)" rate="result(7)"/><row startscale="result(2)"
startscale="result(add(time(), 1))"/></object>)~");
    // The second text replaces the program and does not add to it: the emitter gives 7, not 8. The
    // row's second text gives 4 + 1 = 5 at time 4.
    EXPECT_EQ(EvaluateFirstProgram(guest(), Track("p", 0), 0.0f), 7.0f);
    EXPECT_EQ(EvaluateFirstProgram(guest(), Track("p", 1), 4.0f), 5.0f);
}

TEST_F(TimedObjectTrackTest, WithoutTheEvaluatorAProgramIsReportedAndLeftOut) {
    // A file parsed before the particle system's start-up finds no evaluator.
    ReleaseExpressionEvaluator(guest());
    // The fixture acquired the evaluator once, so one release has to bring the shared pointer back
    // to null. Otherwise the rest of the test would prove nothing.
    ASSERT_FALSE(SharedExpressionEvaluator());
    Parse(R"~(<object name="n"><emitter start="2" rate="result(4)"/></object>)~");
    const TrackPtr t = Track("n", 0);
    // Parsing carries on without the evaluator: plain attributes are still stored and only the
    // program stays null.
    EXPECT_EQ(float(t->start), 2.0f);
    EXPECT_FALSE(As<EmitterTrack>(t)->firstProgram);
    EXPECT_EQ(CountReports(ReportKind::AssertMsg, "evaluator"), 1);
    EXPECT_EQ(EvaluateFirstProgram(guest(), t, 1.0f), 0.0f);
}

TEST_F(TimedObjectTrackTest, AnUnknownAttributeIsReportedAndChangesNothing) {
    // Keywords belong to a kind. Here hold is valid for a cue but not for an emitter, and rate the
    // other way round, so both are refused just like colour.
    Parse(R"~(<object name="u"><emitter start="1" colour="red" hold="3"/><cue rate="2"/></object>)~");
    const TrackPtr e = Track("u", 0);
    EXPECT_EQ(float(e->start), 1.0f);
    // The refused hold leaves the emitter at its default duration of 0, and the refused rate
    // leaves the cue at 1.
    EXPECT_EQ(float(e->duration), 0.0f);
    EXPECT_EQ(CountReports(ReportKind::AssertMsgValue, "colour=\"red\""), 1);
    EXPECT_EQ(CountReports(ReportKind::AssertMsgValue, "hold=\"3\""), 1);
    EXPECT_EQ(CountReports(ReportKind::AssertMsgValue, "rate=\"2\""), 1);
    EXPECT_EQ(float(Track("u", 1)->duration), 1.0f);
}

TEST_F(TimedObjectTrackTest, AnUnknownParticleKeepsNoneAndIsReportedOncePerAttribute) {
    AddParticle("spark");
    Parse(
        R"~(<objects><object name="fx1"><emitter particle="ember" particle="ash"/><row particle="spark"/></object>
<object><row particle="soot"/></object></objects>)~");
    // Two unknown names in one element give two reports and leave the index at -1. The row next to
    // it still resolves spark to 0, so one bad track does not disturb another.
    EXPECT_EQ(int32_t(As<EmitterTrack>(Track("fx1", 0))->particleDefinitionIndex), -1);
    EXPECT_EQ(int32_t(As<EntryRowTrack>(Track("fx1", 1))->particleDefinitionIndex), 0);
    // One report each for ember, ash and soot; the name that was found adds none.
    EXPECT_EQ(ReportCount(), 3u);
    EXPECT_EQ(CountReports(ReportKind::DebugPrintfPrefixed, "'ember' in timed object 'fx1'"), 1);
    EXPECT_EQ(CountReports(ReportKind::DebugPrintfPrefixed, "'ash' in timed object 'fx1'"), 1);
    // A definition without a name is named by a null text.
    EXPECT_EQ(CountReports(ReportKind::DebugPrintfPrefixed, "'soot' in timed object '(null)'"), 1);
}

TEST_F(TimedObjectTrackTest, TextInsideATrackIsReported) {
    Parse(R"~(<object name="t"><cue start="2">cheer</cue><row/></object>)~");
    // The row after the text is still read, so the stray text costs neither its own track nor the
    // following one.
    EXPECT_EQ(Kinds("t"), (std::vector<int32_t>{kTrackKindCue, kTrackKindEntryRow})) << "text clears nothing";
    EXPECT_EQ(CountReports(ReportKind::AssertMsgValue, "no child element or text"), 1);
}

TEST_F(TimedObjectTrackTest, TheTimedValueIsTheFloatAtPlus8OfAPlayStateOrATrack) {
    // One guest function reads the float for both structs, which works only while the two fields
    // share an offset. The build stops if the layouts drift apart.
    static_assert(offsetof(PlayState, clock) == offsetof(TimedObjectTrack, start));
    const auto state = New<PlayState>();
    state->clock = 431.5f;
    EXPECT_EQ(CallGuest<float>(guest(), 0x8220c818, state.address()), 431.5f);
    Parse(R"~(<object name="s"><emitter start="6.25"/></object>)~");
    EXPECT_EQ(CallGuest<float>(guest(), 0x8220c818, Track("s", 0).address()), 6.25f);
}

TEST_F(TimedObjectTrackTest, TheBaseNodeRejectsChildrenAndFreesOnlyWhenAsked) {
    using namespace title::effects;
    const DefinitionNodePtr parent(Alloc(sizeof(DefinitionNode)));
    // The node comes from the tracked allocator because the delete call at the end returns it to
    // the heap. Its vtable and parent are filled in by hand, as no parser builds it here.
    const DefinitionNodePtr node(AllocTracked(guest(), sizeof(DefinitionNode)));
    node->vtable = kDefinitionNodeVtable;
    node->parent = parent;
    EXPECT_FALSE(CreateChild(guest(), node, GuestPtr<char>(GuestText("child"))));
    // Counted before the forwarded element start further down, which makes the node reject a
    // second child.
    EXPECT_EQ(CountReports(ReportKind::Assert, ""), 1);
    EXPECT_EQ(EndElement(guest(), node), parent);

    // The cursor is a guest word holding the address of the node that currently receives parser
    // events. With no node in it, the forwarding calls do nothing, and an element start answers
    // false.
    const uint32_t cursor = Alloc(4);
    ForwardElementEnd(guest(), cursor);
    ForwardAttribute(guest(), cursor, GuestPtr<char>(GuestText("a")), GuestPtr<char>(GuestText("b")));
    EXPECT_FALSE(ForwardElementStart(guest(), cursor, GuestPtr<char>(GuestText("x"))));
    EXPECT_EQ(Load32(cursor), 0u) << "a null cursor stays null";
    Store32(cursor, node.address());
    // The result is true because a node was there to take the event, even though it refused the
    // child. The null child then becomes the cursor, so later events reach no node.
    EXPECT_TRUE(ForwardElementStart(guest(), cursor, GuestPtr<char>(GuestText("x"))));
    EXPECT_EQ(Load32(cursor), 0u) << "a rejected child clears the cursor";

    const uint32_t block = heap().BlockSize(node.address());
    ASSERT_GT(block, 0u);
    // Bit 0 of the argument asks for the storage to be freed. With 0 the node stays allocated and
    // keeps its vtable, which the second virtual call needs.
    EXPECT_EQ(CallVirtual<DefinitionNodePtr>(guest(), node.address(), kDefinitionDeleteSlot, 0u), node);
    EXPECT_EQ(heap().BlockSize(node.address()), block) << "bit 0 clear: the storage stays";
    EXPECT_EQ(uint32_t(node->vtable), kDefinitionNodeVtable);
    EXPECT_EQ(CallVirtual<DefinitionNodePtr>(guest(), node.address(), kDefinitionDeleteSlot, 1u), node);
    // A size of 0 means the heap no longer has a block at that address, so the node must not be
    // read from here on.
    EXPECT_EQ(heap().BlockSize(node.address()), 0u);
}

}  // namespace
