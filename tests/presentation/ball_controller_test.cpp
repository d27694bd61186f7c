// The ball controller: the ring of render points, the own and second slots,
// the scene focus by ball state and gate, and the trail's switch and feed.

#include "generated/default/presentation/ball_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/effects/timed_object.h"
#include "generated/default/effects/timed_object_array.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/render/objects/placed_model_object.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sim/ball_record.h"
#include "runtime/cpu/function_table.h"
#include "tests/presentation/controller_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace ct = title::controller_tuning;

int32_t FakeFindTrailDefinition(Guest&, GuestPtr<char> name) {
    const std::string text(reinterpret_cast<const char*>(GuestToHost(name.address())));
    return text == "balltrail" ? 5 : text == "ballglow" ? 6 : -1;
}
TITLE_FUNCTION_SYNTHETIC(FakeFindTrailDefinition);

struct Created {
    int32_t definition;
    float position[4];
    float orientation[4];
    float scale;
    uint32_t object;
};
// The point is copied at call time, since the controller reuses one trail object and moves it
// again for the next sample.
struct Sample {
    float point[4];
    float time;
};
std::vector<Created> g_created;
std::vector<uint32_t> g_unlinked;
std::vector<Sample> g_samples;
// Guest address of the table given to created trail objects; the fixture constructor allocates it
// anew for each test.
uint32_t g_trail_vtable = 0;

// The sample call carries only a time. The point comes from the object's own position, so the
// controller has to store the position before it makes this call.
int32_t FakeTrailSample(Guest&, GuestPtr<TimedObjectBase> object, float time) {
    g_samples.push_back(
        {{object->position[0], object->position[1], object->position[2], object->position[3]}, time});
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(FakeTrailSample);

uint32_t FakeCreateTrail(Guest& g, int32_t definition, GuestPtr<be<float>> position,
                         GuestPtr<be<float>> orientation, float, float scale) {
    Created c{definition, {}, {}, scale, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        c.position[i] = position[i];
        c.orientation[i] = orientation[i];
    }
    GuestPtr<TimedObjectBase> object(crt::Malloc(sizeof(TimedObject)));
    // Zeroing the whole object gives the fields that this function does not set a known value.
    std::memset(GuestToHost(object.address()), 0, sizeof(TimedObject));
    // With this table in place, a virtual call through offset 4 of the object lands in
    // FakeTrailSample.
    object->vtable = g_trail_vtable;
    c.object = object.address();
    g_created.push_back(c);
    (void)g;
    return object.address();
}
TITLE_FUNCTION_SYNTHETIC(FakeCreateTrail);

// Only the address is logged and the object is not freed, so a test can still compare it with the
// one that was created.
void FakeUnlinkTrail(Guest&, uint32_t object) { g_unlinked.push_back(object); }
TITLE_FUNCTION_SYNTHETIC(FakeUnlinkTrail);

class BallControllerTest : public test::ControllerWorld {
  protected:
    BallControllerTest() {
        g_created.clear();
        g_unlinked.clear();
        g_samples.clear();
        // Room for two 4-byte entries, of which only the second, at offset 4, is filled in.
        g_trail_vtable = Alloc(8);
        Store32(g_trail_vtable + 4, GuestAddressOf<&FakeTrailSample>());
        Replace(GuestAddressOf<&FindTimedObjectDefinition>(), &TranslatedEntry<&FakeFindTrailDefinition>);
        Replace(GuestAddressOf<&CreateTimedObject>(), &TranslatedEntry<&FakeCreateTrail>);
        Replace(GuestAddressOf<&UnlinkTimedObject>(), &TranslatedEntry<&FakeUnlinkTrail>);
        manager->frame_data_handle = Slot(sizeof(RenderManagerFrameData));
        // Opposite directions for the two sides, so a focus computed from the wrong one changes
        // sign.
        match->attack_direction = 1.0f;
        match->defend_direction = -1.0f;

        session = New<MatchSession>();
        court = GuestPtr<BallState>(Alloc(sizeof(BallState)));
        // The record must be linked before the controller is created, because the controller takes
        // its ball record from the session at creation.
        session->ball_state = court.address();
        owner = New<PresentationObject>();
        c = BallControllerPtr(CreatePresentationControllerByName(
                                  guest(), GuestPtr<char>(cd::kBallControllerName), session.address())
                                  .address());
        c->base.slot = Slot(sizeof(PlacedModelFrame));
        c->secondSlot = Slot(68);
        // GetPreviousBallTrailEntry starts from the owner object, so this link is what lets it
        // reach the controller.
        owner->controller = c.address();
        ClearReports();
    }

    ~BallControllerTest() override {
        // Undone in reverse order, so an address replaced twice would still end with the function
        // it had first.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // OverrideFunction hands back the previous entry, which is kept for the destructor to restore.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }

    void Place(float x, float y, float h, float vx = 0.0f, float vy = 0.0f, float vh = 0.0f) {
        // Entries 0 to 2 are the position and 6 to 8 the velocity, which is why the second copy
        // reads at 6 + i; the three zeros between them are not stored.
        const float values[9] = {x, y, h, 0, 0, 0, vx, vy, vh};
        for (uint32_t i = 0; i < 3; ++i) {
            court->position[i] = values[i];
            court->velocity[i] = values[6 + i];
        }
    }
    // The on flag drives the trail's switch, the reference point decides whether a trail may
    // start, and kind selects the definition: 1 gives the first (5), 0 the second (6).
    void Trail(uint8_t on, float ref_x = 0.0f, float ref_y = 0.0f, float ref_h = 0.0f, uint8_t kind = 1) {
        court->has_receiver = on;
        court->receiver_position[0] = ref_x;
        court->receiver_position[1] = ref_y;
        court->receiver_position[2] = ref_h;
        court->receiver_on_side0 = kind;
    }
    // The phase scales the velocity added to the position before it is used, so phase 0 gives the
    // placed position itself.
    void Frame(float phase = 0.0f, float dt = 0.016f) {
        CallVirtual(guest(), c.address(), kControllerUpdateSlot, phase, dt);
    }
    GuestPtr<RenderManagerFrameData> Focus() {
        return GuestPtr<RenderManagerFrameData>(Buffer(manager->frame_data_handle));
    }

    GuestPtr<MatchSession> session;
    GuestPtr<BallState> court;
    GuestPtr<PresentationObject> owner;
    BallControllerPtr c;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(BallControllerTest, TheControllerKeepsTheSessionsBallRecordAndBothTrailDefinitions) {
    EXPECT_EQ(uint32_t(c->court), court.address());
    // An index of -1 marks a ring that has not been filled yet; the first update then writes all
    // three entries.
    EXPECT_EQ(int32_t(c->ringIndex), -1);
    EXPECT_EQ(int32_t(c->trailDefA), 5);
    EXPECT_EQ(int32_t(c->trailDefB), 6);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(BallControllerTest, TheFirstUpdateFillsTheRingAndTheAccessorGivesThatPoint) {
    Place(1.0f, 2.0f, 3.0f, 10.0f, 20.0f, 30.0f);
    Frame(0.5f);
    // Position plus half the velocity is (6, 12, 18). The render point puts height second and
    // negates the ball's y, giving (6, 18, -12) with a fourth component of 1.
    const float expected[4] = {6.0f, 18.0f, -12.0f, 1.0f};
    for (uint32_t e = 0; e < 3; ++e)
        for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(float(c->ring[e][i]), expected[i]) << e << "," << i;
    // The accessor returns the entry before the newest, which is valid after a single update only
    // because that update filled the whole ring.
    const uint32_t entry = GetPreviousBallTrailEntry(guest(), owner);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(LoadF32(entry + 4 * i), expected[i]);

    Place(7.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(int32_t(c->ringIndex), 1);
    EXPECT_FLOAT_EQ(float(c->ring[1][0]), 7.0f);
    EXPECT_FLOAT_EQ(LoadF32(GetPreviousBallTrailEntry(guest(), owner)), 6.0f);  // one frame late
}

TEST_F(BallControllerTest, TheAccessorNamesTheEntryBeforeTheNewest) {
    // The entry is the index minus one, wrapped around three: index 0 gives 2, index 1 gives 0 and
    // index 2 gives 1.
    for (auto [index, entry] : {std::pair{0, 2u}, {1, 0u}, {2, 1u}}) {
        c->ringIndex = index;
        // The ring starts 16 bytes into the controller and each point takes 16 bytes, so index 0
        // expects offset 16 + 32 = 48.
        EXPECT_EQ(GetPreviousBallTrailEntry(guest(), owner), c.address() + 16 + 16 * entry) << index;
    }
    owner->controller = 0;
    EXPECT_EQ(GetPreviousBallTrailEntry(guest(), owner), 0u);
}

TEST_F(BallControllerTest, TheGateDecidesTheOwnSlotAndTheFocusTimeAndActiveByte) {
    struct Case {
        int32_t gate;
        bool own;
        uint8_t active;
        float frame_time;
    };
    // Gate 1 writes the own slot and passes the frame time through. Gate 0 clears the active byte
    // and leaves the time field alone. Gate 2 keeps the active byte set but writes a time of zero.
    for (Case k : {Case{1, true, 1, 0.25f}, Case{0, false, 0, 99.0f}, Case{2, false, 1, 0.0f}}) {
        SCOPED_TRACE(k.gate);
        SetGate(k.gate);
        Fill(c->base.slot, 0, sizeof(PlacedModelFrame));
        // A value no case computes, so a field left untouched (still 99) can be told from one
        // written as zero.
        Focus()->focusGate = 99.0f;
        Place(1.0f, 2.0f, 3.0f);
        court->free_in_play = 1;
        court->presentation_mode = 1;
        // The written flags are indexed by the low 16 bits of the slot handle. They are cleared
        // for each case because the same slots are reused and an earlier write would otherwise
        // count.
        table->written[uint32_t(table->write_bank)][c->base.slot & 0xFFFF] = 0;
        table->written[uint32_t(table->write_bank)][uint32_t(c->secondSlot) & 0xFFFF] = 0;
        Frame(0.0f, 0.25f);
        EXPECT_EQ(Written(c->base.slot), k.own);
        if (k.own) {
            const GuestPtr<PlacedModelFrame> frame(Buffer(c->base.slot));
            // Elements 12 to 14 hold the translation: ball (1, 2) at height 3 becomes (1, 3, -2).
            EXPECT_FLOAT_EQ(float(frame->world.m[12]), 1.0f);
            EXPECT_FLOAT_EQ(float(frame->world.m[13]), 3.0f);
            EXPECT_FLOAT_EQ(float(frame->world.m[14]), -2.0f);
            EXPECT_FLOAT_EQ(float(frame->world.m[0]), 1.0f);
            EXPECT_EQ(frame->visible, 1);
        }
        EXPECT_EQ(Focus()->keepView, k.active);
        EXPECT_EQ(float(Focus()->focusGate), k.frame_time);
        EXPECT_EQ(int32_t(Focus()->chaseMode), 1);
        EXPECT_TRUE(Written(c->secondSlot));  // kept current whatever the gate
    }
}

TEST_F(BallControllerTest, TheFocusFollowsTheBallState) {
    const float kx = 0.8f, kz = 0.5f, h3 = 3.0f, h4 = 4.5f, centre = 0.5f, length = 14.0f;
    StoreF32(ct::kBallFocusXFactor, kx);
    StoreF32(ct::kBallFocusZFactor, kz);
    StoreF32(ct::kBallFocusHeight3, h3);
    StoreF32(ct::kBallFocusHeight4, h4);
    StoreF32(ct::kBallFocusCentreFactor, centre);
    StoreF32(ct::kBallCourtLength, length);
    // Preset into the height field, so the states that do not write a height show this value
    // unchanged.
    const float unset = -7.0f;
    // Ball at (2, 4) moving by (1, 2) per unit, phase 1: P = (3, 6).
    struct Case {
        int32_t state;
        float d0, x, z, height;
        bool reset;
    };
    const float px = 3.0f, py = 6.0f;
    // States 1 and 2 use the raw y, negated, for z, while the others scale the phase-advanced y.
    // States 0 and 7 share the default branch, which moves x by a quarter of the distance to the
    // end, truncated toward zero: 11 / 4 gives 2 and -17 / 4 gives -4.
    const Case cases[] = {
        {1, 1.0f, 2.0f, -4.0f, unset, false},
        {2, -1.0f, kx * length * -1.0f, -4.0f, unset, false},
        {3, 1.0f, kx * length, kz * py, h3, false},
        {4, 1.0f, kx * length, kz * py, h4, false},
        {5, 1.0f, kx * length * -1.0f, kz * py, unset, false},  // side 1's direction
        {-1, 1.0f, centre * px, kz * py, unset, false},
        {6, 1.0f, centre * px, kz * py, unset, false},
        // k = 14 - 3 = 11, q = 2; toward the other end k = -14 - 3 = -17, q = -4.
        {0, 1.0f, px + 2.0f, kz * py, unset, true},
        {7, -1.0f, px - 4.0f, kz * py, unset, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        match->attack_direction = k.d0;
        match->defend_direction = -k.d0;
        Place(2.0f, 4.0f, 0.0f, 1.0f, 2.0f, 0.0f);
        court->presentation_mode = k.state;
        Focus()->focusRise = unset;
        // Set to a nonzero value before each update, so the zero expected in the default branch
        // can only come from that update.
        StoreF32(ct::kFocusResetValue, 5.0f);
        Frame(1.0f);
        EXPECT_FLOAT_EQ(float(Focus()->focusSource), k.x);
        EXPECT_FLOAT_EQ(float(Focus()->dollyInput), k.z);
        EXPECT_FLOAT_EQ(float(Focus()->focusRise), k.height);
        EXPECT_EQ(int32_t(Focus()->chaseMode), k.state);
        EXPECT_EQ(LoadF32(ct::kFocusResetValue), k.reset ? 0.0f : 5.0f);
    }
}

TEST_F(BallControllerTest, TheDefaultFocusSaturatesAtTheIntegerLimits) {
    court->presentation_mode = 9;
    // The distance is converted to a 32-bit integer before the division by four. 3.0e10 is clamped
    // to 2147483647, a quarter of which is 536870911, and the negative length is clamped to
    // -2147483648, giving -536870912.
    for (auto [length, expected] : {std::pair{3.0e10f, 536870911.0f}, {-3.0e10f, -536870912.0f}}) {
        StoreF32(ct::kBallCourtLength, length);
        Place(0.0f, 0.0f, 0.0f);
        Frame();
        EXPECT_FLOAT_EQ(float(Focus()->focusSource), expected) << length;
    }
}

TEST_F(BallControllerTest, ATrailSwitchedOnNearTheReferencePointStaysOffForThatWholePeriod) {
    StoreF32(ct::kBallTrailSpawnDistance, 1.0f);
    // The ball is 0.5 from the reference point, inside the spawn distance of 1.
    Place(0.5f, 0.0f, 0.0f);
    Trail(1, 0.0f, 0.0f, 0.0f);
    Frame();
    Place(20.0f, 0.0f, 0.0f);  // far away now, but the trail was switched on near it
    Frame();
    Frame();
    EXPECT_TRUE(g_created.empty());
    EXPECT_EQ(uint32_t(c->trail), 0u);

    // One update with the switch off ends the period, so the distance is judged afresh at the next
    // switch-on, now with the ball 20 away.
    Trail(0);
    Frame();
    Trail(1, 0.0f, 0.0f, 0.0f, 0);
    Frame();
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_EQ(g_created[0].definition, 6);  // trail kind 0 picks the second definition
    EXPECT_EQ(uint32_t(c->trail), g_created[0].object);
}

TEST_F(BallControllerTest, ATrailIsMadeAtTheBallAndUnlinkedWhenSwitchedOff) {
    StoreF32(ct::kBallTrailSpawnParam, 2.5f);
    Place(3.0f, 4.0f, 1.0f);
    // The reference point differs from the ball only in x, leaving them 3 apart.
    Trail(1, 0.0f, 4.0f, 1.0f, 1);
    Frame();
    ASSERT_EQ(g_created.size(), 1u);
    const Created& made = g_created[0];
    EXPECT_EQ(made.definition, 5);
    // The ball's (3, 4) at height 1 in render order, and the identity quaternion, so the trail
    // starts without a rotation.
    const float position[4] = {3.0f, 1.0f, -4.0f, 1.0f}, orientation[4] = {0, 0, 0, 1.0f};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(made.position[i], position[i]);
        EXPECT_EQ(made.orientation[i], orientation[i]);
        EXPECT_EQ(float(c->trailLast[i]), position[i]);
    }
    EXPECT_EQ(made.scale, 2.5f);
    // The timer reads 1 once the trail has been made and -1 after it has been unlinked.
    EXPECT_EQ(float(c->trailTimer), 1.0f);
    Frame();
    EXPECT_EQ(g_created.size(), 1u);  // made once per on-period

    Trail(0);
    Frame();
    EXPECT_EQ(g_unlinked, std::vector<uint32_t>{made.object});
    EXPECT_EQ(uint32_t(c->trail), 0u);
    EXPECT_EQ(float(c->trailTimer), -1.0f);
}

TEST_F(BallControllerTest, TheTrailIsFedEvenlySpacedSamplesFromTheLastEmittedPoint) {
    Store32(ct::kBallTrailSamples, 4);
    StoreF32(ct::kBallTrailMove, 0.01f);
    Place(10.0f, 0.0f, 0.0f);
    // The reference point defaults to the origin, 10 away from the ball, so the trail can start on
    // the first update.
    Trail(1);
    Frame();  // made at x 10; the pending segment is still empty
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_TRUE(g_samples.empty());
    Place(14.0f, 0.0f, 0.0f);
    Frame();  // the segment is still empty: the point is only remembered
    EXPECT_TRUE(g_samples.empty());
    // The newest point is held in trailPrev while trailLast stays at 10. The next update covers
    // the segment between the two, so samples run one frame late.
    EXPECT_EQ(float(c->trailPrev[0]), 14.0f);
    Frame();  // from 10 to 14 in four samples
    ASSERT_EQ(g_samples.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        // Each step is (14 - 10) / 4 = 1, giving 11, 12, 13 and 14: the start point is left out
        // because it was already emitted, and the end point is included.
        EXPECT_FLOAT_EQ(g_samples[i].point[0], 11.0f + float(i)) << i;
        EXPECT_EQ(g_samples[i].point[3], 1.0f);
        if (i) EXPECT_GE(g_samples[i].time, g_samples[i - 1].time);
    }
    // The end of the emitted segment becomes the start of the next one, in both position and time.
    EXPECT_FLOAT_EQ(float(c->trailLast[0]), 14.0f);
    EXPECT_EQ(float(c->trailTime), g_samples.back().time);

    Frame();  // no movement: the trail object rests on the point
    EXPECT_EQ(g_samples.size(), 4u);
    EXPECT_EQ(LoadF32(uint32_t(c->trail) + offsetof(TimedObjectBase, position)), 14.0f);
}

TEST_F(BallControllerTest, NoSamplesPerFeedEmitsNothingAndTheSegmentKeepsGrowing) {
    // With a count of zero there is no step to divide the segment into, and the update has to get
    // past that without emitting.
    Store32(ct::kBallTrailSamples, 0);
    StoreF32(ct::kBallTrailMove, 0.01f);
    Place(10.0f, 0.0f, 0.0f);
    Trail(1);
    Frame();
    Place(12.0f, 0.0f, 0.0f);
    Frame();  // the segment from 10 opens here
    const float time = c->trailTime;
    for (float x : {15.0f, 18.0f}) {
        Place(x, 0.0f, 0.0f);
        Frame();
    }
    Frame();
    EXPECT_TRUE(g_samples.empty());
    EXPECT_EQ(float(c->trailTime), time);
    // The last emitted point and its time advance only with samples, so the pending segment still
    // starts at 10 while its far end has followed the ball to 18.
    EXPECT_EQ(float(c->trailLast[0]), 10.0f);
    EXPECT_EQ(float(c->trailPrev[0]), 18.0f);
}

}  // namespace
