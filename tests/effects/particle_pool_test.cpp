// Allocation order, the steal rule of a full pool and what a spawn copies.

#include "generated/default/effects/particle_pool.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "generated/default/effects/particle_pool_data.h"
#include "generated/default/effects/particle_update.h"
#include "tests/effects/particle_fixture.h"

namespace {

using namespace title;
using namespace title::effects_data;

class ParticlePool : public test::ParticleFixture {};

// The reset pool links its free list in index order, so spawn i must return particle i. The last
// spawn empties the list, which leaves -1 in the head, and using up the pool is not reported as an
// error.
TEST_F(ParticlePool, SpawnsTakeIndicesInOrderUntilThePoolIsFull) {
    Define(0, ParticleFlagMove);
    for (int32_t i = 0; i < kMaxParticles; ++i) ASSERT_EQ(Spawn(0), At(i)) << i;
    EXPECT_EQ(int32_t(Load32(kParticleFreeHead)), -1);
    EXPECT_EQ(ReportCount(), 0u);
}

// Fills the pool, gives some particles a fade and a pin, and spawns once more.
struct StealCase {
    const char* name;
    struct Mark {
        int32_t index;
        float fade_in_thresholds;  // fade as a multiple of the steal threshold; < 0: keep 1.0
        bool pinned;
    };
    std::vector<Mark> marks;
    int32_t expected;  // -1: no particle
};

// Below the threshold the first unpinned particle in index order wins, even if a later one has a
// lower fade: 5 is taken at 0.5 thresholds although 9 is at 0.1. Only when none qualifies does the
// lowest fade decide.
TEST_F(ParticlePool, TheSpawnAfterAFullPoolStealsByFadeAndPin) {
    const float threshold = LoadF32(kParticleStealThreshold);
    ASSERT_LT(threshold, 0.5f) << "the cases put fades above the threshold below 1.0";
    // Marks hold multiples of the threshold, so dividing here and multiplying when the mark is
    // applied gives back a fade of 0.5. With a threshold of 0.1, for example, this is 5, and 5 *
    // 0.1 = 0.5. Unmarked particles keep the 1.0 their spawn gave them.
    const float above = 0.5f / threshold;  // 0.5, above the threshold
    const std::vector<StealCase> cases = {
        {"the first below the threshold, not the lowest", {{9, 0.1f, false}, {5, 0.5f, false}}, 5},
        {"a pinned particle below the threshold is passed over", {{3, 0.1f, true}, {9, 0.5f, false}}, 9},
        {"none below: the lowest fade", {{100, above, false}, {40, 0.6f / threshold, false}}, 100},
        {"none below: the lower index on a tie", {{100, above, false}, {50, above, false}}, 50},
        {"none below: a pinned lowest is passed over", {{60, 2.0f, true}, {70, above, false}}, 70},
        {"all fades equal: the first unpinned", {{0, -1, true}, {1, -1, true}}, 2},
    };
    Define(0, ParticleFlagMove);
    for (const StealCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a freshly filled pool: the records are reset, one update runs at time
        // zero, and kMaxParticles spawns follow. The marks must come after the refill, because a
        // spawn sets the fade back to 1.0.
        for (int32_t i = 0; i < kMaxParticles; ++i) ResetParticle(guest(), At(i));
        UpdateParticles(guest(), 0.0f, 0.0f);
        for (int32_t i = 0; i < kMaxParticles; ++i) ASSERT_TRUE(Spawn(0));
        for (const auto& m : c.marks) {
            if (m.fade_in_thresholds >= 0) At(m.index)->fade = m.fade_in_thresholds * threshold;
            At(m.index)->pinned = m.pinned;
        }
        EXPECT_EQ(Spawn(0), At(c.expected));
        EXPECT_EQ(ReportCount(), 0u);
    }
}

// The refused spawn uses another definition with other flags, so if it wrote into particle 0 after
// finding nothing to steal, the index would read 1 and the flags would change.
TEST_F(ParticlePool, WithEveryParticlePinnedASpawnGetsNothingAndParticleZeroStaysItsOwners) {
    Define(0, ParticleFlagMove);
    Define(1, ParticleFlagSpin, 7.0f);
    for (int32_t i = 0; i < kMaxParticles; ++i) Spawn(0)->pinned = 1;
    EXPECT_FALSE(SpawnParticle(guest(), 1, Vec(1, 2, 3, 1), Vec(0, 0, 0, 1), Vec(0, 0, 0, 1),
                               ParticleFloats(), 4.0f, 1.0f));
    EXPECT_GE(ReportCount(), 1u);
    EXPECT_EQ(int32_t(At(0)->definitionIndex), 0);
    EXPECT_EQ(uint32_t(At(0)->flags), uint32_t(ParticleFlagMove));
}

TEST_F(ParticlePool, ASpawnWithoutADefinitionTakesNoParticle) {
    Define(0, ParticleFlagMove);
    // One index below the table, the first one past its 680 slots, and one inside it that was
    // never defined.
    for (int32_t definition : {-1, 680, 1}) {
        SCOPED_TRACE(definition);
        // Without this the count would add up over the loop, and the check for exactly one report
        // would fail on the second index.
        ClearReports();
        EXPECT_FALSE(Spawn(definition));
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_EQ(Load32(kParticleFreeHead), 0u) << "the free list is untouched";
        EXPECT_EQ(At(0)->active, 0);
    }
}

TEST_F(ParticlePool, AStartTimeOfZeroTakesTheParticleClock) {
    Define(0, ParticleFlagMove, 2.5f);
    // The first spawn passes 0, takes 5.0 from the clock and expires at 5.0 + 2.5 = 7.5. The
    // second passes 3.0, which is kept although it lies behind the clock, and expires at 5.5.
    StoreF32(kParticleClock, 5.0f);
    const ParticlePtr now = Spawn(0, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f);
    EXPECT_EQ(float(now->startTime), 5.0f);
    EXPECT_EQ(float(now->expiryTime), 7.5f);
    const ParticlePtr given = Spawn(0, {0, 0, 0, 1}, {0, 0, 0, 1}, 3.0f);
    EXPECT_EQ(float(given->startTime), 3.0f);
    EXPECT_EQ(float(given->expiryTime), 5.5f);
}

// Nearly every number differs from the others, so a value copied into the wrong field shows up as
// a mismatch.
TEST_F(ParticlePool, ASpawnCopiesEveryFieldFromItsDefinitionAndArguments) {
    const ParticleDefinitionPtr d = Define(3, ParticleFlagGravity | ParticleFlagDrag, 2.0f);
    d->fixedOrientation = 1;
    d->secondBatch = 1;
    d->faceVelocity = 1;
    d->computedTint = 1;
    d->curveA.values[0] = 3.0f;
    d->curveB.values[1] = 4.0f;
    d->extraRate = 5.0f;
    d->gravity = 6.0f;
    d->drag = 7.0f;
    d->bounce = 8.0f;
    d->spin = 9.0f;
    d->floorHeight = 10.0f;
    d->linkedIndex = 11;
    // Particle 0 heads the free list, so the next spawn gets this record. Filling it with
    // leftovers first shows which fields a spawn resets and which it leaves alone: the scale and,
    // without a tint argument, the tint.
    const ParticlePtr old = At(0);
    old->scale = 0.75f;
    old->fade = 0.25f;
    old->ownerDriven = 1;
    old->updatedOnce = 1;
    old->orbitFactor = 2.0f;
    old->linkIndex = 6;
    old->aliveMark = 0;
    for (uint32_t i = 0; i < 4; ++i) old->tint[i] = 0.5f;

    // The null tint pointer means no tint. The start time of 1.0 plus the lifetime of 2.0 gives
    // the expiry of 3.0 checked below.
    const ParticlePtr p = SpawnParticle(guest(), 3, Vec(1, 2, 3, 4), Vec(5, 6, 7, 8), Vec(9, 10, 11, 12),
                                        ParticleFloats(), 1.0f, 0.125f);
    ASSERT_EQ(p, old);
    EXPECT_EQ(p->active, 1);
    EXPECT_EQ(int32_t(p->linkIndex), -1);
    EXPECT_EQ(int32_t(p->definitionIndex), 3);
    EXPECT_EQ(uint32_t(p->flags), uint32_t(ParticleFlagGravity | ParticleFlagDrag));
    EXPECT_EQ(p->fixedOrientation, 1);
    EXPECT_EQ(p->secondBatch, 1);
    EXPECT_EQ(p->faceVelocity, 1);
    EXPECT_EQ(p->computedTint, 1);
    EXPECT_EQ(float(p->curveA.values[0]), 3.0f);
    EXPECT_EQ(float(p->curveB.values[1]), 4.0f);
    EXPECT_EQ(uint32_t(p->curveA.evaluator), uint32_t(d->curveA.evaluator));
    EXPECT_EQ(float(p->extraRate), 5.0f);
    EXPECT_EQ(float(p->gravity), 6.0f);
    EXPECT_EQ(float(p->drag), 7.0f);
    EXPECT_EQ(float(p->bounce), 8.0f);
    EXPECT_EQ(float(p->spin), 9.0f);
    EXPECT_EQ(float(p->floorHeight), 10.0f);
    EXPECT_EQ(int32_t(p->linkedIndex), 11);
    EXPECT_EQ(float(p->expiryTime), 3.0f);
    EXPECT_EQ(float(p->spawnValue), 0.125f);
    EXPECT_EQ(float(p->fade), 1.0f);
    EXPECT_EQ(p->ownerDriven, 0);
    EXPECT_EQ(p->updatedOnce, 0);
    EXPECT_EQ(p->aliveMark, 1);
    EXPECT_EQ(float(p->orbitFactor), 0.0f);
    EXPECT_EQ(float(p->scale), 0.75f) << "the update sets the scale";
    for (uint32_t i = 0; i < 4; ++i) {
        // The twelve vector components run from 1 to 12 across position, rotation and velocity, so
        // swapped arguments or components cannot pass.
        EXPECT_EQ(float(p->position[i]), 1.0f + float(i));
        EXPECT_EQ(float(p->rotation[i]), 5.0f + float(i));
        EXPECT_EQ(float(p->velocity[i]), 9.0f + float(i));
        EXPECT_EQ(float(p->tint[i]), 0.5f) << "without a tint the old one stays";
    }
    EXPECT_EQ(p->hasTint, 0);

    const ParticlePtr tinted = SpawnParticle(guest(), 3, Vec(0, 0, 0, 1), Vec(0, 0, 0, 1), Vec(0, 0, 0, 1),
                                             Vec(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 1.0f);
    EXPECT_EQ(tinted->hasTint, 1);
    EXPECT_EQ(float(tinted->tint[2]), 0.75f);
}

// With the view globals at rest, x, y and z come through unchanged. The fourth components of 7 and
// 9 are replaced by 1, and the particle records the orbit factor that was current at its spawn.
TEST_F(ParticlePool, AViewRelativeSpawnAtRestKeepsItsPointAndWeighsTheOriginByK) {
    Define(0, ParticleFlagViewRelative);
    const ParticlePtr p = Spawn(0, {1.5f, -2.0f, 3.0f, 7.0f}, {4.0f, 5.0f, -6.0f, 9.0f});
    const std::array<float, 3> position = {1.5f, -2.0f, 3.0f}, velocity = {4.0f, 5.0f, -6.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(float(p->position[i]), position[i]);
        EXPECT_EQ(float(p->velocity[i]), velocity[i]);
    }
    EXPECT_EQ(float(p->position[3]), 1.0f);
    EXPECT_EQ(float(p->velocity[3]), 1.0f);
    EXPECT_EQ(float(p->orbitFactor), LoadF32(kParticleOrbitFactor));
}

// The spawn takes the point into the turning view's frame and the update turns
// it back: a particle that does not move stays where it was spawned.
TEST_F(ParticlePool, AViewRelativeParticleThatDoesNotMoveStaysWhereItWasSpawned) {
    Define(0, ParticleFlagViewRelative);
    StoreF32(kParticleOrbitFactor, 0.5f);
    StoreF32(kParticleViewAngle, 0.75f);
    StoreF32(kParticleViewOrigin + 0, 2.0f);
    StoreF32(kParticleViewOrigin + 4, -3.0f);
    StoreF32(kParticleViewOrigin + 8, 4.0f);
    const ParticlePtr p = Spawn(0, {1.0f, 2.0f, 3.0f, 1.0f});
    EXPECT_NE(float(p->position[0]), 1.0f) << "the spawn stores the point in the view's frame";
    // Spawned at z = 3 with an orbit factor of 0.5 and a view origin at z = 4, the particle stores
    // 3 - 0.5 * 4 = 1. The update adds the same 2 back.
    EXPECT_EQ(float(p->position[2]), 1.0f) << "z moves by k x the origin only";
    UpdateParticles(guest(), 0.0f, 0.0f);
    // x and y are turned by the view angle and back again, which rounds, so they get a tolerance.
    // z sees only sums of values that a float holds exactly and must match to the bit.
    EXPECT_NEAR(float(p->position[0]), 1.0f, 1e-5f);
    EXPECT_NEAR(float(p->position[1]), 2.0f, 1e-5f);
    EXPECT_EQ(float(p->position[2]), 3.0f);
    EXPECT_EQ(float(p->position[3]), 0.0f);
}

}  // namespace
