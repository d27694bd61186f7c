// The match event sink and its presentation controller: dispatch against
// recorders and a seeded rand, clip names, the hold, and the controller's
// slots and render data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/app/event_presentation_controller.h"
#include "generated/default/app/event_render_data.h"
#include "generated/default/app/match_event_data.h"
#include "generated/default/app/match_event_sink.h"
#include "generated/default/app/match_event_table.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_description_writer.h"
#include "tests/support/render_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/demo_models.h"

namespace {

using namespace title;
namespace data = title::match_event_data;

// Reads a guest string, giving "(none)" for address 0 so that a missing name fails a comparison
// instead of being read.
std::string EventText(uint32_t address) { return address ? GuestPtr<char>(address).get() : "(none)"; }

// The fakes are plain functions without a fixture to reach, so their models and their log are
// global. The fixture's constructor empties both.
std::map<std::string, uint32_t> g_event_models;
std::vector<std::string> g_event_calls;

// Logs the path before looking it up, so a failed search is seen too. An unregistered path gives
// 0, which is how a missing resource looks to the caller.
uint32_t EventFakeFindModel(Guest&, GuestPtr<char> path) {
    g_event_calls.push_back("find " + std::string(path.get()));
    const auto it = g_event_models.find(path.get());
    return it == g_event_models.end() ? 0u : it->second;
}
// Logs the group and then the cue; the last argument is ignored.
void EventFakeStartCue(Guest&, NamedTablePtr, int32_t group, int32_t cue, uint32_t) {
    g_event_calls.push_back("cue " + std::to_string(group) + " " + std::to_string(cue));
}

// Wires a sink to a presentation object and that to a real controller, with model lookup and sound
// cues replaced by recorders. Events are added to an event table built in memory, so a test needs
// no file unless it loads one itself.
class MatchEventPresentationTest : public test::RenderFixture {
  protected:
    MatchEventPresentationTest() {
        g_event_models.clear();
        g_event_calls.clear();
        Replace(GuestAddressOf<&FindResourceKind7>(), &TranslatedEntry<&EventFakeFindModel>);
        Replace(GuestAddressOf<&AddNamedTableEntry>(), &TranslatedEntry<&EventFakeStartCue>);
        Store32(render_manager_data::kRenderManagerGlobal, manager.address());
        Store32(0x822c50b4, Alloc(64));  // the sound cue table

        const auto block = New<SharedRecordBlock>();
        // The levels repeat as 0, 1, 2, so the tests can choose a record by index and know its
        // level: record 4 has level 1.
        for (int i = 0; i < 20; ++i) block->records64[i].word4 = i % 3;
        Store32(0x822c4980, block.address());

        sink = New<MatchEventSink>();
        for (auto& skeleton : sink->skeletons) skeleton = Skeleton(2);
        // A countdown at the floor is a hold that is over, so a test starts with no event in
        // progress.
        sink->hold_countdown = Floor();
        const auto object = New<PresentationObject>();
        object->vtable = presentation_objects::kPairedVtable;
        // The controller's block comes from the tracked heap because the deletion test has the
        // controller free itself and then checks the block.
        controller = EventPresentationControllerPtr(
            ConstructEventPresentationController(guest(), PresentationControllerPtr(AllocTracked(
                                                              guest(), sizeof(EventPresentationController))))
                .address());
        object->controller = controller.address();
        sink->presentation = object.address();
        Store32(kMatchEventSinkGlobal, sink.address());

        // The root is built by hand: zeroed, given its vtable, then given room for 8 events before
        // AddEvent hangs nodes on it.
        root = EventTableNodePtr(AllocTracked(guest(), sizeof(EventTableNode)));
        std::memset(static_cast<void*>(root.get()), 0, sizeof(EventTableNode));
        root->base.vtable = data::kEventTableNodeVtable;
        SetEventTableAttribute(guest(), root, Text(data::kTableCapacityKey), Text("8"));
        sink->event_table = root.address();
    }
    ~MatchEventPresentationTest() override {
        // Undone from last to first, so an address replaced twice ends with the function it had
        // before the first replacement.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // Keeps the function that was installed before, which the destructor needs to put it back.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }

    GuestPtr<char> Text(uint32_t address) { return GuestPtr<char>(address); }
    GuestPtr<char> Text(const std::string& text) { return GuestPtr<char>(GuestText(text)); }
    static float Floor() { return LoadF32(data::kFloor); }

    // A skeleton of `bones` bones, each at rest on the identity.
    uint32_t Skeleton(int32_t bones) {
        const uint32_t identity = Alloc(64);
        // Steps of 20 bytes are one row of 16 plus one element of 4, so the ones land at 0, 20, 40
        // and 60, the diagonal of the 64-byte matrix.
        for (int i = 0; i < 4; ++i) StoreF32(identity + 20 * i, 1.0f);
        const auto def = New<SkeletonDefinition>();
        def->boneCount = bones;
        // The 4 extra bytes keep the block from having size 0 when a skeleton has no bones, a case
        // the size test uses.
        const uint32_t array = Alloc(sizeof(BoneDefinition) * uint32_t(bones) + 4);
        for (int32_t i = 0; i < bones; ++i) {
            const BoneDefinitionPtr bone(array + sizeof(BoneDefinition) * uint32_t(i));
            // The bones form a chain: bone 0 has parent -1 and is the root, bone 1 hangs on bone
            // 0, and so on. Parents therefore come before their children in the array.
            bone->parent = i - 1;
            bone->rest = identity;
            bone->matrixKind = kFullMatrixKind;
        }
        def->bones = array;
        return def.address();
    }
    // A bound clip is read by the player: an empty one (no channels) plays nothing.
    uint32_t EmptyClip() { return New<AnimationClip>().address(); }
    // A model found by `name` with a skeleton of `bones` and the given entries
    // (word +0, word +4 each); its clips word is `clip`.
    uint32_t Model(const std::string& name, int32_t bones, std::vector<std::pair<uint32_t, uint32_t>> entries,
                   uint32_t clip) {
        const auto model = New<ModelResource>();
        model->skeletons = Skeleton(bones);
        model->materialCount = int32_t(entries.size());
        // An entry takes 180 bytes, of which only the first two words are filled. The extra 4
        // bytes allow for an empty list.
        const uint32_t array = Alloc(180 * uint32_t(entries.size()) + 4);
        for (size_t i = 0; i < entries.size(); ++i) {
            Store32(array + 180 * uint32_t(i), entries[i].first);
            Store32(array + 180 * uint32_t(i) + 4, entries[i].second);
        }
        model->materials = array;
        model->clips = clip;
        // Registering under a name already used replaces the former model, so a loop can give the
        // same path a different skeleton each round.
        g_event_models[name] = model.address();
        return model.address();
    }

    // One action of an event; an empty clip leaves the clip attribute unset.
    struct ActionSpec {
        int32_t kind;
        std::string clip;
    };
    // Builds the event through the same node and attribute calls that a table uses, and writes the
    // hold and the cue directly. A cue of -1 means none and takes group -1; another cue gets group
    // 5, so cue 9 is logged as "cue 5 9".
    EventDefNodePtr AddEvent(const std::string& name, float hold, int32_t cue,
                             std::vector<ActionSpec> actions) {
        const EventDefNodePtr event(CreateEventDefNode(guest(), root, Text(data::kEventElement)));
        SetEventDefAttribute(guest(), event, Text(data::kNameKey), Text(name));
        // The capacity is set from the number of actions before the first action node is created.
        SetEventDefAttribute(guest(), event, Text(data::kEventCapacityKey),
                             Text(std::to_string(actions.size())));
        event->hold = hold;
        event->cue = cue;
        event->cue_group = cue == -1 ? -1 : 5;
        for (const ActionSpec& spec : actions) {
            const EventActionNodePtr action(
                CreateEventActionNode(guest(), event, Text(data::kActionElement)));
            action->kind = spec.kind;
            if (!spec.clip.empty())
                SetEventActionAttribute(guest(), action, Text(data::kClipKey), Text(spec.clip));
        }
        return event;
    }
    // The defaults are the plain case: no flag, and -1 for both indexes, meaning the caller
    // supplies none.
    void Dispatch(const std::string& name, uint32_t flag = 0, int32_t index1 = -1, int32_t index2 = -1) {
        DispatchMatchEvent(guest(), sink, Text(name), flag, index1, index2);
    }
    EventObjectPtr ObjectIn(int32_t slot) { return EventObjectPtr(controller->objects[slot]); }
    // Counts the camera slot as well as the general ones.
    int32_t ObjectCount() {
        int32_t n = 0;
        for (const auto& o : controller->objects) n += o != 0u;
        return n;
    }
    uint32_t RenderSlotsInUse() { return Load32(table.address() + 6916); }
    // The low byte of a handle selects the size word: a handle ending in 0x07 is read at 4100 + 28
    // = 4128.
    uint32_t RenderDataSize(uint32_t handle) { return Load32(table.address() + 4100 + 4 * (handle & 0xFF)); }

    GuestPtr<MatchEventSink> sink;
    EventPresentationControllerPtr controller;
    EventTableNodePtr root;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

// Foretells what the code under test will draw from a seed. It leaves the generator n draws
// further on, so a test must seed again before the call it examines.
std::vector<int32_t> Draws(uint32_t seed, int n, int32_t modulo) {
    crt::Srand(seed);
    std::vector<int32_t> draws;
    for (int i = 0; i < n; ++i) draws.push_back(crt::Rand() % modulo);
    return draws;
}

// Even without actions an event sets the hold, marks the controller busy and starts its sound;
// only the object slots stay empty.
TEST_F(MatchEventPresentationTest, AnEventWithoutActionsHoldsMarksBusyAndStartsItsCue) {
    const EventDefNodePtr event = AddEvent("timeout", 2.5f, 9, {});
    Dispatch("timeout");
    EXPECT_EQ(sink->current_event, event.address());
    EXPECT_FLOAT_EQ(sink->hold_countdown, 2.5f);
    EXPECT_EQ(controller->busy, 1);
    EXPECT_EQ(g_event_calls, (std::vector<std::string>{"cue 5 9"}));
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(EventText(GetCurrentMatchEventName(guest(), sink)), "timeout");
    EXPECT_FLOAT_EQ(GetLinkedFloatOrDefault(guest(), sink), 2.5f);
}

// With the low byte of the flag set, a busy controller takes over the new event's name and hold
// but gets neither its sound nor its objects.
TEST_F(MatchEventPresentationTest, ABusyControllerWithTheFlagSetOnlyResetsTheHold) {
    AddEvent("foul", 1.0f, 2, {{2, "anims/a"}});
    AddEvent("dunk", 3.0f, 4, {{2, "anims/b"}, {4, "anims/c"}});
    Dispatch("foul");
    g_event_calls.clear();
    sink->hold_countdown = 0.25f;
    // 0x101 has the low byte 1, so the flag counts as set.
    Dispatch("dunk", 0x100 | 1);
    EXPECT_FLOAT_EQ(sink->hold_countdown, 3.0f);
    EXPECT_EQ(EventText(GetCurrentMatchEventName(guest(), sink)), "dunk");
    EXPECT_TRUE(g_event_calls.empty());
    // The single object is still the one from "foul".
    EXPECT_EQ(ObjectCount(), 1);
    // Only the low byte of the flag counts: 0x100 presents while busy (and reports the busy start).
    Dispatch("dunk", 0x100);
    // The two actions of "dunk" join the object already there, 1 + 2 = 3: presenting while busy
    // does not clear first.
    EXPECT_EQ(ObjectCount(), 3);
}

TEST_F(MatchEventPresentationTest, AnUnknownNameIsReportedAndPresentsNothing) {
    AddEvent("foul", 1.0f, 2, {{2, "anims/a"}});
    sink->hold_countdown = 0.75f;
    // A damaged entry of the event file loses its event: the log says which,
    // once a process (a name of its own for each run of this test).
    static int run = 0;
    const std::string missing = "nobody" + std::to_string(++run);
    test::LogCapture log;
    // Dispatched twice with the same name to show that the second failure adds no further line to
    // the log.
    Dispatch(missing);
    Dispatch(missing);
    EXPECT_GE(ReportCount(), 1u);
    std::vector<std::string> naming;
    for (const std::string& l : log.Texts("title"))
        if (l.find("\"" + missing + "\"") != std::string::npos) naming.push_back(l);
    ASSERT_EQ(naming.size(), 1u);
    EXPECT_NE(naming[0].find("events.xml"), std::string::npos) << naming[0];
    // A failed lookup leaves the sink as it was: no current event, the countdown untouched and the
    // controller idle.
    EXPECT_EQ(sink->current_event, 0u);
    EXPECT_FLOAT_EQ(sink->hold_countdown, 0.75f);
    EXPECT_EQ(controller->busy, 0);
    EXPECT_TRUE(g_event_calls.empty());
    EXPECT_FLOAT_EQ(GetLinkedFloatOrDefault(guest(), sink), Floor());
    ClearReports();
    // Asking for the name when there is no current event gives 0 and files a report of its own,
    // counted from the cleared state.
    EXPECT_EQ(GetCurrentMatchEventName(guest(), sink), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(MatchEventPresentationTest, FigureActionsTakeTheirIndexFromTheCallerOrRand) {
    const std::string marked = "anims/dunk" + EventText(data::kSecondIndexMarker);
    struct Case {
        int32_t index1, index2;
        std::vector<int32_t> expected;  // by slot 1..3; -1: the draw of that action
    };
    const Case cases[] = {{-1, -1, {-1, -1, -1}}, {7, 9, {7, 9, -1}}, {7, -1, {7, -1, -1}}};
    // The first action is a figure without the marker and takes index1, the second is a marked
    // figure and takes index2, and the third is another kind that keeps its draw even when indexes
    // are passed.
    AddEvent("play", 1.0f, -1, {{1, "anims/run"}, {1, marked}, {2, "anims/x"}});
    for (const Case& c : cases) {
        // Three draws serve the three actions; the fourth shows afterwards where the generator
        // stands.
        const std::vector<int32_t> draws = Draws(1234, 4, 5);
        crt::Srand(1234);
        ClearReports();
        Dispatch("play", 0, c.index1, c.index2);
        for (int32_t slot = 1; slot <= 3; ++slot) {
            // An expected -1 has two meanings. Normally it stands for the draw of that slot, but
            // for the figures in slots 1 and 2 with index1 given it is the literal value. So with
            // indexes 7 and -1 the marked figure in slot 2 must really hold -1.
            const int32_t want = c.expected[slot - 1] == -1 && !(c.index1 != -1 && slot <= 2)
                                     ? draws[slot - 1]
                                     : c.expected[slot - 1];
            ASSERT_TRUE(ObjectIn(slot)) << slot;
            EXPECT_EQ(ObjectIn(slot)->index, want) << c.index1 << " " << c.index2 << " slot " << slot;
        }
        // One draw per action, whatever the kind and the index taken.
        EXPECT_EQ(crt::Rand() % 5, draws[3]);
        // A marked clip with no second index is reported.
        if (c.index1 != -1 && c.index2 == -1) {
            EXPECT_GE(ReportCount(), 1u);
        }
        EXPECT_EQ(controller->figure_shown, 1u);
        // Empties slots 1 to 3, so the next case fills the same ones.
        ClearEventObjects(guest(), controller);
    }
}

TEST_F(MatchEventPresentationTest, ActionsCarryTheirFlagValuesAndClip) {
    const uint32_t clip = EmptyClip();
    Model("anims/wave", 2, {}, clip);
    const EventDefNodePtr event = AddEvent("wave", 1.0f, -1, {{2, "anims/wave"}});
    // The event has one action, so the first word of its children array is that action's node.
    const EventActionNodePtr action(Load32(event->children));
    // The values go in as text, as attributes do, and are compared as numbers on the object, which
    // covers both the parsing and the copy.
    SetEventActionAttribute(guest(), action, Text(data::kFlagKey), Text("true"));
    SetEventActionAttribute(guest(), action, Text(data::kValuesKey), Text("1 2 3 4"));
    SetEventActionAttribute(guest(), action, Text(data::kValue40Key), Text("5"));
    SetEventActionAttribute(guest(), action, Text(data::kValue44Key), Text("6"));
    Dispatch("wave");
    const EventObjectPtr o = ObjectIn(1);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, 2);
    EXPECT_EQ(o->visible, 1);
    EXPECT_EQ(o->flag, 1);
    EXPECT_EQ(
        (std::vector<float>{o->values[0], o->values[1], o->values[2], o->values[3], o->value40, o->value44}),
        (std::vector<float>{1, 2, 3, 4, 5, 6}));
    ASSERT_NE(o->player, 0u);
    EXPECT_EQ(uint32_t(GuestPtr<AnimationPlayer>(o->player)->clip), clip);
    // The player must write into the object's own pose, since that is the one the object holds for
    // rendering.
    EXPECT_EQ(uint32_t(GuestPtr<AnimationPlayer>(o->player)->pose), uint32_t(o->pose));
    EXPECT_EQ(RenderDataSize(o->slot), 8364u);
}

TEST_F(MatchEventPresentationTest, ClipNamesByKind) {
    const std::string marker = EventText(data::kDigitMarker);
    const std::string fixed = EventText(data::kKind6Model);
    // The lookups list gives the exact searches expected, so an empty list states that no search
    // was made. Kind 1 replaces the marker with a digit and reports a name without one but still
    // searches; kinds 6 and 8 ignore the text, which is why 300 characters trouble kind 2 and not
    // kind 6.
    struct Case {
        int32_t kind, index;
        std::string text;
        std::vector<std::string> lookups;
        bool reported;
    };
    // Record i has level i % 3, so index 4 gives the digit 2 and index 2 the digit 3.
    const Case cases[] = {
        {1, 4, "anims/dunk" + marker + "x", {"find anims/dunk2x"}, false},
        {1, 2, "anims/dunk" + marker, {"find anims/dunk3"}, false},
        {1, 2, "anims/plain", {"find anims/plain"}, true},
        {2, 2, "anims/dunk" + marker, {"find anims/dunk" + marker}, false},
        {5, 0, "anims/ball", {"find anims/ball"}, false},
        {6, 0, "anything", {"find " + fixed}, false},
        {8, 0, "anything", {"find " + fixed}, false},
        {7, 0, "anims/fans", {}, false},
        {2, 0, std::string(300, 'n'), {}, true},
        {6, 0, std::string(300, 'n'), {"find " + fixed}, false},
    };
    for (const Case& c : cases) {
        // Dropping the 5 characters of "find " leaves the path to register. 0xC0DE is only
        // compared as a word here and not followed as an address.
        for (const std::string& lookup : c.lookups) Model(lookup.substr(5), 2, {}, 0xC0DE);
        g_event_calls.clear();
        ClearReports();
        const uint32_t clip = ResolveEventActionClip(guest(), sink, c.kind, c.index, Text(c.text));
        EXPECT_EQ(g_event_calls, c.lookups) << c.kind << " " << c.text;
        EXPECT_EQ(clip, c.lookups.empty() ? 0u : 0xC0DEu) << c.kind << " " << c.text;
        EXPECT_EQ(ReportCount() != 0, c.reported) << c.kind << " " << c.text;
        // The models go after each case, so a search for a path from an earlier case would find
        // nothing.
        g_event_models.clear();
    }
    // A name with no resource is reported and finds no clip.
    ClearReports();
    EXPECT_EQ(ResolveEventActionClip(guest(), sink, 2, 0, Text("anims/none")), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(MatchEventPresentationTest, TheHoldEndsAtTheFloorAndClearsThePresentation) {
    AddEvent("foul", 0.25f, -1, {{2, "anims/a"}, {3, "anims/b"}});
    Dispatch("foul");
    ASSERT_EQ(ObjectCount(), 2);
    const uint32_t slots = RenderSlotsInUse();
    std::vector<uint32_t> over;
    for (int step = 0; step < 4; ++step) {
        // From 0.25 the steps of 0.1 leave about 0.15 and 0.05, both still holding. The third step
        // reaches the floor and clears the presentation, and the fourth finds the countdown
        // already there and stays.
        TickMatchEventHold(guest(), sink, 0.1f);
        over.push_back(IsFloat48AtOrBelowDefault(guest(), sink));
    }
    EXPECT_EQ(over, (std::vector<uint32_t>{0, 0, 1, 1}));
    // Compared exactly: the countdown is set to the floor itself and does not keep the amount by
    // which the step overshot.
    EXPECT_EQ(float(sink->hold_countdown), Floor());
    EXPECT_EQ(controller->busy, 0);
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(RenderSlotsInUse(), slots - 1);  // the kind-3 object has no render slot
}

// A NaN compares false with every number, so a plain test for at or below the floor would hold the
// event forever. The check must come out as over and the tick must clear as usual.
TEST_F(MatchEventPresentationTest, ANaNHoldCountsAsOver) {
    AddEvent("foul", 1.0f, -1, {{2, "anims/a"}});
    Dispatch("foul");
    sink->hold_countdown = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(IsFloat48AtOrBelowDefault(guest(), sink), 1u);
    TickMatchEventHold(guest(), sink, 0.1f);
    EXPECT_EQ(float(sink->hold_countdown), Floor());
    EXPECT_EQ(ObjectCount(), 0);
}

// Resetting changes the countdown alone. The controller stays busy and its object remains, unlike
// the end reached through a tick.
TEST_F(MatchEventPresentationTest, ResetEndsTheHoldWithoutClearing) {
    AddEvent("foul", 1.0f, -1, {{2, "anims/a"}});
    Dispatch("foul");
    ResetFloat48ToDefault(guest(), sink);
    EXPECT_EQ(IsFloat48AtOrBelowDefault(guest(), sink), 1u);
    EXPECT_EQ(controller->busy, 1);
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(MatchEventPresentationTest, ObjectsTakeTheLowestFreeSlotAndSlotOneAgainAfterAClear) {
    // Marks the controller busy. Without this the clear further down would do nothing.
    BeginEventPresentation(guest(), controller);
    EXPECT_EQ(AddEventObject(guest(), controller, 2, 0), 1);
    EXPECT_EQ(controller->figure_shown, 0u);
    EXPECT_EQ(AddEventObject(guest(), controller, 4, 0), 2);
    // Kind 3 goes to slot 0 although slots 1 and 2 are already taken, and the next object
    // continues at 3, so the camera uses up no general slot.
    EXPECT_EQ(AddEventObject(guest(), controller, 3, 0), 0);
    EXPECT_EQ(AddEventObject(guest(), controller, 1, 0), 3);
    // Adding kinds 2, 4 and 3 left this at 0 or would have; it is the kind 1 object that must
    // leave it at 1.
    EXPECT_EQ(controller->figure_shown, 1u);
    EXPECT_EQ(RenderDataSize(ObjectIn(2)->slot), 2076u);
    // The camera has no render data, and its slot word stays 0.
    EXPECT_EQ(ObjectIn(0)->slot, 0u);
    ClearEventObjects(guest(), controller);
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(RenderSlotsInUse(), 0u);
    EXPECT_EQ(AddEventObject(guest(), controller, 5, 0), 1);
    EXPECT_EQ(RenderDataSize(ObjectIn(1)->slot), 6932u);
    EXPECT_EQ(controller->figure_shown, 1u);  // kept until construction
}

TEST_F(MatchEventPresentationTest, ASecondCameraIsReportedAndReplacesTheFirst) {
    BeginEventPresentation(guest(), controller);
    ASSERT_EQ(AddEventObject(guest(), controller, 3, 0), 0);
    // Measured with one camera in place, so the replacement has to free the old object before the
    // totals can agree again.
    const uint32_t heap_with_one = heap().bytes_in_use();
    ClearReports();
    ASSERT_EQ(AddEventObject(guest(), controller, 3, 1), 0);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(ObjectIn(0)->index, 1);
    EXPECT_EQ(ObjectCount(), 1);
    // The first camera went with its pose: no more memory than for one.
    EXPECT_EQ(heap().bytes_in_use(), heap_with_one);
}

// The demo folder's events bring their camera: every event plays the camera on
// its clip, and the pass's view is the frame view's default view, so the court
// shows under the event's caption and no pass draws from matrices nobody wrote.
TEST_F(MatchEventPresentationTest, TheDemoEventsCameraGivesTheDefaultView) {
    test::TempDir folder;
    // Makes the temporary folder the place where game paths are opened, so the event table is read
    // from the files written next.
    xapi::SetDataRoot("game", folder.path());
    demo_game::DemoGameWriter out(folder.path());
    demo_game::WriteEventFiles(out);
    // Turns a demo model into file bytes and loads it through the real model loader, so the camera
    // and its clip are checked in the form the game would read. A return of 1 means the load
    // succeeded.
    auto load = [&](const demo_game::hx::Model& model, const char* name) {
        const std::string bytes = demo_game::hx::WriteModel(model);
        const uint32_t data =
            test::PlaceAgainstUncommitted(memory(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        const ModelResourcePtr resource(AllocTracked(guest(), sizeof(ModelResource)));
        ConstructModelResource(guest(), resource);
        EXPECT_EQ(LoadModelResource(guest(), resource, GuestPtr<char>(GuestText(name)), data,
                                    uint32_t(bytes.size())),
                  1u)
            << name;
        return resource;
    };
    const ModelResourcePtr camera = load(demo_game::EventCameraModel(), demo_game::kEventCameraModel);
    const ModelResourcePtr clip = load(demo_game::EventCameraClip(), demo_game::kEventCameraClip);
    // The lookup is still the fake, so the loaded clip has to be registered under the path that
    // the events name.
    g_event_models[demo_game::kEventCameraClip] = clip.address();
    sink->skeletons[6] = GetModelField296(guest(), camera);  // the kind-3 camera's skeleton word
    // The fixture's table is dropped first; a non-zero word after the load then proves that a
    // table came from the file.
    sink->event_table = 0;
    {
        ScopedGameString name(guest(), GuestText("events.xml"));
        LoadMatchEventTable(guest(), sink, name.ptr());
    }
    ASSERT_NE(sink->event_table, 0u);
    // The view is written into render data reached through this handle, so the slot must exist
    // before the controller is updated.
    manager->frame_data_handle = AllocateRenderSlot(guest(), table, 156);
    Store32(kTitleApp + 0x9c, 1);

    // The default view: a move by minus the default eye, then a turn about x.
    const float c = std::cos(LoadF32(render_manager_data::kDefaultViewAngle));
    const float s = std::sin(LoadF32(render_manager_data::kDefaultViewAngle));
    const float y = LoadF32(render_manager_data::kDefaultEyeY),
                z = LoadF32(render_manager_data::kDefaultEyeZ);
    // Rows with the move in the last one. The point (0, -y, -z) goes through the turn, which gives
    // -y*c + z*s and -y*s - z*c; with an angle of 0 that is simply -y and -z.
    const float expected[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, -y * c - z * -s, -y * s - z * c, 1};

    for (const char* event : {"PERIOD_START", "SCORE_SIDE0_UP", "STOP9_DOWN", "TICK_UP", "match_restart"}) {
        SCOPED_TRACE(event);
        ClearReports();
        Dispatch(event);
        EXPECT_EQ(ReportCount(), 0u);
        ASSERT_TRUE(bool(ObjectIn(0)));
        UpdateEventPresentationController(guest(), controller, 0.0f, 0.5f);
        // The low byte of the handle picks the buffer, and the bank must be the one being written,
        // since that is where the update has just put the view.
        const uint32_t view = table->buffers[table->write_bank][manager->frame_data_handle & 0xFF];
        EXPECT_EQ(Load8(view + event_render_data::kViewBusy), 1u) << "the view is the event's";
        EXPECT_EQ(Load8(view + event_render_data::kViewValid), 1u) << "the camera gave it";
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_NEAR(LoadF32(view + event_render_data::kViewMatrix + 4 * i), expected[i], 1e-4f) << i;
        EXPECT_NE(LoadF32(view + event_render_data::kViewProjection), 0.0f);
        // Without this the next event would add a second camera, which is reported, and its check
        // for no reports would fail.
        ClearEventObjects(guest(), controller);
    }
    // The files are closed and the root is dropped while the folder still exists; it goes away
    // when the test returns.
    crt::CloseAllFiles();
    xapi::ClearDataRoots();
}

TEST_F(MatchEventPresentationTest, SkinnedRenderDataIsSizedByBoneCount) {
    // The sizes step with the bone count and fit 196 + 64 * capacity, with capacities of 12, 32,
    // 64, 96 and 160: 13 bones take 196 + 64 * 32 = 2244. The pairs sit on both sides of the
    // steps, and 0 bones still get the smallest size.
    const std::pair<int32_t, uint32_t> cases[] = {{12, 964},  {13, 2244}, {32, 2244},  {33, 4292},
                                                  {64, 4292}, {96, 6340}, {97, 10436}, {0, 964}};
    for (const auto& [bones, size] : cases) {
        // Kind 8 finds its model under a fixed path, so registering there again gives each round
        // its own bone count. The middle entry has 0 in its second word to show a value being left
        // out.
        Model(EventText(data::kKind8Model), bones, {{0xAAAA, 1}, {0xBBBB, 0}, {0xCCCC, 2}}, 0);
        BeginEventPresentation(guest(), controller);
        const int32_t slot = AddEventObject(guest(), controller, 8, 0);
        ASSERT_EQ(slot, 1);
        const EventObjectPtr o = ObjectIn(slot);
        EXPECT_EQ(RenderDataSize(o->slot), size) << bones;
        EXPECT_EQ(SkinnedRenderDataSize(bones), size) << bones;
        const GuestPtr<WeightTable> weights(o->weights);
        ASSERT_TRUE(weights) << bones;
        ASSERT_EQ(weights->count, 3);
        // An entry's value is its word +0 when its word +4 is set.
        std::vector<uint32_t> values;
        // A weight entry is 8 bytes with its value in the second word, so entry 1 is read at
        // offset 12.
        for (uint32_t i = 0; i < 3; ++i) values.push_back(Load32(weights->entries + 8 * i + 4));
        EXPECT_EQ(values, (std::vector<uint32_t>{0xAAAA, 0, 0xCCCC}));
        ClearEventObjects(guest(), controller);
    }
}

TEST_F(MatchEventPresentationTest, WithAllGeneralSlotsTakenNoObjectIsMade) {
    BeginEventPresentation(guest(), controller);
    // Fills the general slots 1 to 31 in order, which leaves only slot 0 free.
    for (int32_t s = 1; s <= 31; ++s) ASSERT_EQ(AddEventObject(guest(), controller, 2, 0), s);
    const uint32_t slots = RenderSlotsInUse();
    // A full controller answers -1, and the render slot count must not move, so a refused object
    // leaves no render data behind.
    EXPECT_EQ(AddEventObject(guest(), controller, 2, 0), -1);
    EXPECT_EQ(AddEventObject(guest(), controller, 1, 0), -1);
    EXPECT_EQ(RenderSlotsInUse(), slots);
    EXPECT_EQ(ObjectCount(), 31);
    // The camera slot is apart from them.
    EXPECT_EQ(AddEventObject(guest(), controller, 3, 0), 0);
}

// The clip's start is a random draw from 0 to 99 times a fixed step, so a draw of 3 starts it
// three steps in and a draw of 0 at the beginning.
TEST_F(MatchEventPresentationTest, AKind5ClipStartsAtOneOf100EvenlySpacedTimes) {
    const float spacing = LoadF32(data::kStartTimeStep) * LoadF32(data::kClipTimeScale);
    for (uint32_t seed : {1u, 2u, 77u}) {
        const int32_t draw = Draws(seed, 1, 100)[0];
        // Seeded again because computing the expected draw has already advanced the generator.
        crt::Srand(seed);
        BeginEventPresentation(guest(), controller);
        const int32_t slot = AddEventObject(guest(), controller, 5, 0);
        // The start time lives in the player, so it can be read only after a clip has been set.
        SetEventObjectClip(guest(), controller, slot, EmptyClip());
        const float time = GuestPtr<AnimationPlayer>(ObjectIn(slot)->player)->time;
        EXPECT_FLOAT_EQ(time, float(draw) * LoadF32(data::kStartTimeStep) * LoadF32(data::kClipTimeScale));
        EXPECT_NEAR(std::fmod(time, spacing), 0.0f, 1e-3f);
        ClearEventObjects(guest(), controller);
    }
}

// No presentation is begun here, so the controller is not busy although it holds objects. The
// clear must then leave its 148 bytes as they are, object words included.
TEST_F(MatchEventPresentationTest, AClearOnAnIdleControllerChangesNothing) {
    AddEventObject(guest(), controller, 2, 0);
    AddEventObject(guest(), controller, 3, 0);
    const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(controller.get()),
                                      reinterpret_cast<uint8_t*>(controller.get()) + 148);
    ClearEventObjects(guest(), controller);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(controller.get()),
                                   reinterpret_cast<uint8_t*>(controller.get()) + 148),
              before);
}

TEST_F(MatchEventPresentationTest, DeletingABusyControllerReleasesItsObjects) {
    AddEvent("foul", 1.0f, -1, {{2, "anims/a"}, {3, "anims/b"}, {8, "anims/c"}});
    // The kind 8 action uses this fixed model and not the "anims/c" of its spec, so it gets
    // skinned render data and weights to release as well.
    Model(EventText(data::kKind8Model), 20, {{1, 1}}, 0);
    Dispatch("foul");
    ASSERT_EQ(ObjectCount(), 3);
    // The addresses are copied out now, because the controller's own slots cannot be read once it
    // has been deleted.
    const std::vector<uint32_t> objects = {controller->objects[0], controller->objects[1],
                                           controller->objects[2]};
    // Entry 0 of the vtable with argument 1 destroys the controller and frees its block too; a
    // block size of 0 shows that an address is no longer allocated.
    CallVirtual(guest(), controller.address(), 0, 1u);
    EXPECT_EQ(RenderSlotsInUse(), 0u);
    for (uint32_t o : objects) EXPECT_EQ(heap().BlockSize(o), 0u);
    EXPECT_EQ(heap().BlockSize(controller.address()), 0u);
    // The presentation object still points at the freed controller, so the word is cleared before
    // anything can follow it.
    PresentationObjectPtr(sink->presentation)->controller = 0;
}

TEST_F(MatchEventPresentationTest, TheSinkIsMadeWithItsSkeletonsAndControllerAndDestroyedWhole) {
    // The fixture's sink is taken out of the global, so what is found there afterwards must have
    // been made by the call.
    Store32(kMatchEventSinkGlobal, 0);
    // The five figure models must be registered beforehand, because creation looks them up by path
    // and takes the skeleton words from them.
    for (int n = 1; n <= 5; ++n) Model("models/event_figure" + std::to_string(n) + ".x", 2, {}, 0);
    CreateMatchEventSink(guest());
    const MatchEventSinkPtr made(Load32(kMatchEventSinkGlobal));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->hold_countdown, LoadF32(data::kHoldInitial));
    EXPECT_EQ(made->current_event, 0u);
    // Figure n fills skeleton n - 1, compared by address, so a swapped pair would be noticed.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(
            uint32_t(made->skeletons[n - 1]),
            uint32_t(GuestPtr<ModelResource>(g_event_models["models/event_figure" + std::to_string(n) + ".x"])
                         ->skeletons));
    const PresentationObjectPtr object(made->presentation);
    ASSERT_TRUE(object);
    EXPECT_EQ(Load32(object->controller), kEventPresentationControllerVtable);
    EXPECT_TRUE(std::find(g_event_calls.begin(), g_event_calls.end(),
                          "find " + EventText(data::kSceneModel)) != g_event_calls.end());
    // Destroying takes no sink argument; it works on the one in the global and leaves 0 there.
    DestroyMatchEventSink(guest());
    EXPECT_EQ(Load32(kMatchEventSinkGlobal), 0u);
}

}  // namespace
