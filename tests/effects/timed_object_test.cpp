/*
 * Runs timed objects against a simulated clock and checks their lifetime, their list and the
 * particles that their tracks launch. A test writes a small definition file, spawns an object by
 * name at a clock value and advances it with UpdateTimedObjectList, then reads the particle pool
 * or the track state. Clearing base.expires keeps an object alive past its end time, so that its
 * tracks can still be examined. Loops that reuse the pool unlink the object and reset the live
 * particles, or the next case would count them too.
 */
#include "generated/default/effects/timed_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/emitter_track_state.h"
#include "generated/default/effects/entry_row_track_state.h"
#include "generated/default/effects/particle_pool.h"
#include "generated/default/effects/particle_system.h"
#include "tests/effects/timed_object_fixture.h"

namespace {

using namespace title;
using namespace title::effects_data;

// Adds the particle pool and the object list to the parsed world. Both live at fixed guest
// addresses, so the constructor writes their start state and the destructor empties the list.
class TimedObjectTest : public test::TimedObjectFixture {
  protected:
    TimedObjectTest() {
        // The pool as start-up leaves it.
        for (int32_t i = 0; i < kMaxParticles; ++i) ConstructParticle(guest(), GetParticle(guest(), i));
        // The free list is a chain of indices: head 0, entry 0 naming 1, and so on up to the last
        // entry, which holds -1 as the end mark.
        Store32(kParticleFreeHead, 0);
        for (int32_t i = 0; i < kMaxParticles; ++i)
            Store32(kParticleFreeNext + 4 * uint32_t(i), uint32_t(i + 1 < kMaxParticles ? i + 1 : -1));
        Store32(kTimedObjectListHead, 0);
    }
    // The loop ends because unlinking the head makes the next object the head. It covers objects
    // that a test left alive.
    ~TimedObjectTest() override {
        while (const TimedObjectPtr head = GetTimedObjectListHead(guest())) UnlinkTimedObject(guest(), head);
    }

    // The file's objects under its root element.
    void Objects(const std::string& body) { Parse("<objects>" + body + "</objects>"); }
    // The lifetime is set straight in the definition record, since AddParticle gives it only a
    // name. It decides whether particles can expire during the clock range of a test.
    int32_t Particle(const std::string& name, float lifetime) {
        const int32_t index = AddParticle(name);
        GetParticleDefinition(index)->lifetime = lifetime;
        return index;
    }
    // Four big-endian floats in guest memory, 16 bytes in all. Callers pass the address on to
    // guest functions, so a host array would not do.
    GuestPtr<be<float>> Vec(float x, float y, float z, float w = 1.0f) {
        const GuestPtr<be<float>> v(Alloc(16));
        v[0] = x, v[1] = y, v[2] = z, v[3] = w;
        return v;
    }
    // A null direction stands for +x with length 1, which keeps expected positions and row counts
    // simple.
    TimedObjectPtr Spawn(const std::string& name, float clock, GuestPtr<be<float>> direction = {}) {
        return SpawnTimedObject(guest(), GuestPtr<char>(GuestText(name)), Vec(0, 0, 0),
                                direction ? direction : Vec(1, 0, 0, 1), clock, 1.0f);
    }
    // Collected in pool index order, which need not be launch order.
    std::vector<ParticlePtr> Live() {
        std::vector<ParticlePtr> live;
        for (int32_t i = 0; i < kMaxParticles; ++i)
            if (GetParticle(guest(), i)->active) live.push_back(GetParticle(guest(), i));
        return live;
    }
    // The entry holds the guest address of the track's state as a plain word. The cast is
    // unchecked, so track i must be an emitter that already has its state.
    GuestPtr<EmitterTrackState> EmitterOf(TimedObjectPtr o, int32_t i = 0) {
        return GuestPtr<EmitterTrackState>(uint32_t(*TrackStateEntry(o, i)));
    }
};

TEST_F(TimedObjectTest, TheListRunsNewestFirstAndSurvivesObjectsThatEnd) {
    Objects(
        R"~(<object name="a"><cue start="0"/></object><object name="zero"><cue start="0" hold="0"/></object>)~");
    const TimedObjectPtr first = Spawn("a", 0.0f);
    const TimedObjectPtr second = Spawn("a", 0.0f);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(GetTimedObjectListHead(guest()), second);
    EXPECT_EQ(second->base.next.address(), first.address());
    EXPECT_EQ(Spawn("missing", 0.0f), TimedObjectPtr());
    // A negative index is what a failed name lookup yields, so creation has to answer it with null
    // as well.
    EXPECT_EQ(CreateTimedObject(guest(), -1, Vec(0, 0, 0), Vec(0, 0, 0), 0, 1), TimedObjectPtr());

    // Both end at 1: clearing the expiry of the older one keeps it; the newer
    // one, destroyed first in the walk, does not stop it.
    first->base.expires = 0;
    // The second object ends at 0 + 1 = 1 and is destroyed by this update at 5. The older one
    // behind it must still be reached, which its lastUpdateTime of 5 shows.
    UpdateTimedObjectList(guest(), 5.0f);
    EXPECT_EQ(GetTimedObjectListHead(guest()), first);
    EXPECT_EQ(float(first->lastUpdateTime), 5.0f);
    UnlinkTimedObject(guest(), first);
    EXPECT_EQ(GetTimedObjectListHead(guest()), TimedObjectPtr());

    // A definition of length 0 ends with the first later update.
    const TimedObjectPtr zero = Spawn("zero", 2.0f);
    ASSERT_TRUE(zero);
    EXPECT_EQ(float(zero->base.endTime), 2.0f);
    // The end time is 2 + 0 = 2, and an update at exactly that time keeps the object. Only a later
    // clock, 2.5 here, removes it.
    UpdateTimedObjectList(guest(), 2.0f);
    EXPECT_EQ(GetTimedObjectListHead(guest()), zero);
    UpdateTimedObjectList(guest(), 2.5f);
    EXPECT_EQ(GetTimedObjectListHead(guest()), TimedObjectPtr());
}

TEST_F(TimedObjectTest, DirectionIsMadeUnitAndAZeroOneGivesLengthOne) {
    Objects(R"~(<object name="a"><cue start="0"/></object>)~");
    // The length is sqrt(9 + 16) = 5, giving 3/5 and 4/5. The fourth component takes no part in it
    // and is passed through unchanged.
    const TimedObjectPtr o = Spawn("a", 0.0f, Vec(3, 0, 4, 7));
    EXPECT_EQ(float(o->length), 5.0f);
    EXPECT_FLOAT_EQ(float(o->base.direction[0]), 0.6f);
    EXPECT_FLOAT_EQ(float(o->base.direction[2]), 0.8f);
    EXPECT_EQ(float(o->base.direction[3]), 7.0f);
    // With no length to divide by, the components stay 0 instead of becoming NaN, and the stored
    // length falls back to 1.
    const TimedObjectPtr z = Spawn("a", 0.0f, Vec(0, 0, 0, 2));
    EXPECT_EQ(float(z->length), 1.0f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(float(z->base.direction[k]), 0.0f);
    EXPECT_EQ(float(z->base.direction[3]), 2.0f);
}

TEST_F(TimedObjectTest, StreamsEmitOnScheduleCappedOrNot) {
    Particle("spark", 100.0f);
    Objects(
        R"~(<object name="capped"><emitter start="0" duration="100" rate="result(8)" particle="spark"/></object>
<object name="follow"><emitter start="0" duration="100" rate="result(8)" follow="1" particle="spark"/></object>)~");
    for (const char* name : {"capped", "follow"}) {
        SCOPED_TRACE(name);
        const TimedObjectPtr o = Spawn(name, 0.0f);
        o->base.expires = 0;
        // A full second at 8 per second has passed since the spawn, yet the first update launches
        // a single particle. Its start time is 1 - 1/8 = 0.875.
        UpdateTimedObjectList(guest(), 1.0f);
        auto live = Live();
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(float(live[0]->startTime), 0.875f);  // clock - interval
        // 30 emissions due: the capped stream launches 20 and drops the rest.
        UpdateTimedObjectList(guest(), 4.75f);
        // The 3.75 seconds since the last update make 3.75 * 8 = 30 emissions. With the first
        // particle that gives 1 + 20 = 21 for the capped stream and 1 + 30 = 31 for the following
        // one.
        EXPECT_EQ(Live().size(), std::string(name) == "capped" ? 21u : 31u);
        // Both streams end up at the current clock, so the 10 emissions that the capped one
        // dropped are not made up later.
        EXPECT_EQ(float(EmitterOf(o)->nextEmissionTime), 4.75f);
        UnlinkTimedObject(guest(), o);
        // A lifetime of 100 would keep these particles live into the next case and spoil its
        // counts.
        for (const ParticlePtr p : Live()) ResetParticle(guest(), p);
    }
}

TEST_F(TimedObjectTest, AFollowingStreamCarriesItsParticlesAlong) {
    Particle("spark", 100.0f);
    Objects(
        R"~(<object name="f"><emitter start="0" duration="100" rate="result(8)" follow="1" particle="spark"/>
</object>)~");
    const TimedObjectPtr o = Spawn("f", 0.0f);
    UpdateTimedObjectList(guest(), 1.0f);
    const ParticlePtr p = Live().at(0);
    EXPECT_EQ(p->pinned, 1);
    const float x = p->position[0];
    o->base.position[0] = 2.0f;
    // Only 0.05 has passed, less than the emission interval of 0.125, so the particle's shift
    // comes from the object's move of 2 alone.
    UpdateTimedObjectList(guest(), 1.05f);
    EXPECT_EQ(float(p->position[0]), x + 2.0f);
}

TEST_F(TimedObjectTest, AnOwnedBurstStaysPinnedUntilItsObjectIsDestroyed) {
    Particle("spark", 0.5f);
    Objects(R"~(<object name="b"><emitter start="0" duration="0" rate="result(5)" keep="1" particle="spark"/>
</object>)~");
    const TimedObjectPtr o = Spawn("b", 0.0f);
    // A duration of 0 puts the object's end at 0, so the update at 0.1 would otherwise destroy it.
    o->base.expires = 0;
    UpdateTimedObjectList(guest(), 0.1f);
    UpdateTimedObjectList(guest(), 10.0f);  // long past the particles' expiry
    auto live = Live();
    // With a duration of 0 the rate is a plain count: 5 particles at once. Their lifetime of 0.5
    // has long run out by clock 10, so pinning alone keeps them live.
    ASSERT_EQ(live.size(), 5u);
    for (const ParticlePtr p : live) EXPECT_EQ(p->pinned, 1);
    UnlinkTimedObject(guest(), o);
    EXPECT_TRUE(Live().empty());
}

TEST_F(TimedObjectTest, LaunchOffsetFollowsTheObjectsFrame) {
    Particle("spark", 2.0f);
    Objects(
        R"~(<object name="side"><emitter start="0" duration="0" rate="result(1)" offset="0 0 5" speed="result(1)"
particle="spark"/></object>
<object name="in"><emitter start="0" duration="0" rate="result(1)" offset="1 0 0" speed="result(3)" converge="1"
particle="spark"/></object>)~");
    struct Case {
        const char* name;
        float dx, dy, dz;
        std::vector<float> position, velocity;
    };
    // The first offset component runs along the direction and the third along the right vector.
    // Facing +x, an offset of 5 at speed 1 gives a velocity of -5 in y. For the converging case
    // the start is offset 1 times lifetime 2, which is 2, and the velocity is 1 times 3, turned
    // back to -3.
    const Case cases[] = {
        {"side", 0, 0, 1, {0, 0, 0}, {0, 0, 0}},   // straight up: no right vector
        {"side", 1, 0, 0, {0, 0, 0}, {0, -5, 0}},  // right of +x is -y
        {"in", 1, 0, 0, {2, 0, 0}, {-3, 0, 0}},    // starts one lifetime out, comes back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimedObjectPtr o = Spawn(c.name, 0.0f, Vec(c.dx, c.dy, c.dz));
        o->base.expires = 0;
        UpdateTimedObjectList(guest(), 0.1f);
        const auto live = Live();
        ASSERT_EQ(live.size(), 1u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(float(live[0]->position[k]), c.position[k]) << k;
            EXPECT_FLOAT_EQ(float(live[0]->velocity[k]), c.velocity[k]) << k;
        }
        UnlinkTimedObject(guest(), o);
        for (const ParticlePtr p : Live()) ResetParticle(guest(), p);
    }
}

TEST_F(TimedObjectTest, AnEntryRowSpacesBlendsAndResetsItsParticles) {
    Particle("dust", 100.0f);
    Objects(
        R"~(<object name="r"><row start="0" duration="1" rate="4" startscale="result(1)" endscale="result(3)"
particle="dust"/></object>)~");
    const TimedObjectPtr o = Spawn("r", 0.0f);
    o->base.expires = 0;
    // The rate counts particles per unit of length, so 4 on a direction of length 1 gives 4. They
    // sit at 0.25 steps up to 1.0, and the scale runs from 1 to 3 with position: at 0.25 it is 1 +
    // 2 * 0.25 = 1.5.
    UpdateTimedObjectList(guest(), 0.0f);
    const auto row = GuestPtr<EntryRowTrackState>(uint32_t(*TrackStateEntry(o, 0)));
    ASSERT_EQ(int32_t(row->count), 4);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int32_t k = 0; k < 4; ++k) {
        const ParticlePtr p = row->particles[k];
        EXPECT_FLOAT_EQ(float(p->position[0]), expected[k]);
        EXPECT_FLOAT_EQ(float(p->scale), 1.0f + 2.0f * expected[k]);
        EXPECT_EQ(p->pinned, 1);
        EXPECT_EQ(p->ownerDriven, 1);
    }
    UpdateTimedObjectList(guest(), 5.0f);  // the window (0, 5] still holds the track
    // The window (5, 6] lies past the track's end at 1. The particles have a lifetime of 100, so
    // they vanish because the row resets them and clears its state entry, not because they expire.
    UpdateTimedObjectList(guest(), 6.0f);
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(uint32_t(*TrackStateEntry(o, 0)), 0u);
}

// The wrapped phase lies in (0, 1] for positive input: 7.75 gives 0.75, while 2.0 gives 1.0 and
// not 0. Exact equality is fair, since taking 1 from these floats loses no bits.
TEST(RowPhase, WrapsLikeRepeatedSubtractionInConstantTime) {
    for (float phase : {0.5f, 1.0f, 1.25f, 2.0f, 7.75f, 1000.5f, 16777215.0f, 12345.678f}) {
        float looped = phase;
        while (looped > 1.0f) looped -= 1.0f;
        EXPECT_EQ(WrapRowPhase(phase), looped) << phase;
    }
    // Infinity minus 1 is still infinity, so the reference loop would never end. The expected
    // value is therefore written out.
    EXPECT_EQ(WrapRowPhase(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_TRUE(std::isnan(WrapRowPhase(std::nanf(""))));
}

// Each finishes quickly and writes through no null array.
TEST_F(TimedObjectTest, HostileCountsAndRatesFinish) {
    Particle("spark", 100.0f);
    const std::string values[] = {"div(0, 0)", "-5", "1000000000"};
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        // The three objects take different paths: b is a burst that owns its particles, c a capped
        // stream and f a following stream without the cap.
        Objects("<object name=\"b\"><emitter start=\"0\" duration=\"0\" keep=\"1\" rate=\"result(" + v +
                ")\" particle=\"spark\"/></object><object name=\"c\"><emitter start=\"0\" duration=\"100\" "
                "rate=\"result(" +
                v +
                ")\" particle=\"spark\"/></object><object name=\"f\"><emitter start=\"0\" duration=\"100\" "
                "follow=\"1\" "
                "rate=\"result(" +
                v + ")\" particle=\"spark\"/></object>");
        for (const char* name : {"b", "c", "f"}) {
            const TimedObjectPtr o = Spawn(name, 1000.0f);
            ASSERT_TRUE(o) << name;
            o->base.expires = 0;
            UpdateTimedObjectList(guest(), 1000.1f);
            // The long step runs far past the streams' duration of 100 and makes a huge number of
            // emissions due at the highest rate. The pool size still bounds what is live.
            UpdateTimedObjectList(guest(), 2000.0f);
            EXPECT_LE(Live().size(), size_t(kMaxParticles));
            UnlinkTimedObject(guest(), o);
            for (const ParticlePtr p : Live()) ResetParticle(guest(), p);
        }
    }
    // The rates cover a negative count and products of rate and length too large for a 32-bit
    // integer. The duration of 100000000 keeps the row active at clock 1.0e7.
    for (const char* rate : {"-3", "1000000000", "1e30"}) {
        Objects(std::string("<object name=\"r\"><row start=\"0\" duration=\"100000000\" rate=\"") + rate +
                "\" particle=\"spark\"/></object>");
        const TimedObjectPtr o = Spawn("r", 0.0f);
        o->base.expires = 0;
        UpdateTimedObjectList(guest(), 1.0e7f);
        UnlinkTimedObject(guest(), o);
    }
    EXPECT_TRUE(Live().empty());
}

}  // namespace
