// One frame of the particle update: what each behaviour flag does, how age
// limits the step, expiry, the ground spawn, the tint, and the free list.

#include "generated/default/effects/particle_update.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "generated/default/effects/curve_record.h"
#include "generated/default/effects/particle_pool_data.h"
#include "tests/effects/particle_fixture.h"

namespace {

using namespace title;
using namespace title::effects_data;

// Returns its input, so a curve built on it follows the age directly and expected values can be
// worked out by hand. The registration gives it a guest address that a definition's evaluator
// field can hold.
float ParticleCurveIdentity(Guest&, float x) { return x; }
TITLE_FUNCTION_SYNTHETIC(ParticleCurveIdentity);

class ParticleUpdate : public test::ParticleFixture {
  protected:
    // A definition whose scale is 2 x age and whose fade curve is the age.
    ParticleDefinitionPtr DefineMoving(int32_t index, uint32_t flags) {
        const ParticleDefinitionPtr d = Define(index, flags);
        d->curveA.evaluator = GuestAddressOf<&ParticleCurveIdentity>();
        d->curveA.values[0] = 2.0f;
        d->curveB.evaluator = GuestAddressOf<&ParticleCurveIdentity>();
        d->gravity = 10.0f;
        d->drag = 0.5f;
        d->bounce = 0.5f;
        d->spin = 2.0f;
        // Above the spawn height of 2 used in the flag table, so the floor flag acts on the first
        // step.
        d->floorHeight = 2.5f;
        return d;
    }
};

// One row of the flag table: the flags to set and the particle state expected after a single step.
// The fourth velocity component is not compared.
struct FlagCase {
    const char* name;
    uint32_t flags;
    float position[4];
    float velocity[3];
    float spin;
    float rotationZ;
    float fade;
    uint8_t active;
};

// Spawned at (1, 2, 3) with velocity (4, 8, -2) and a fade of -0.5, then one
// step of 0.25 s at age 0.25: scale is 2 x 0.25 in every row.
TEST_F(ParticleUpdate, EachFlagChangesOnlyItsOwnPartOfTheParticle) {
    // The combined row shows the order. Gravity takes the y velocity from 8 to 8 - 10 x 0.25 =
    // 5.5, drag scales it by 1 - 0.5 x 0.25 = 0.875 to 4.8125, and the move adds 4.8125 x 0.25 to
    // y = 2, giving 3.203125. Drag also slows the spin, 2 x 0.875 = 1.75. In the bounce row, y and
    // its velocity are both multiplied by -0.5: 2 becomes -1 and 8 becomes -4.
    const FlagCase cases[] = {
        {"no flag: nothing moves, fade is left as it was", 0, {1, 2, 3, 1}, {4, 8, -2}, 2, 0, -0.5f, 1},
        {"move", ParticleFlagMove, {2, 4, 2.5f, 1}, {4, 8, -2}, 2, 0, 1, 1},
        {"gravity", ParticleFlagGravity, {1, 2, 3, 1}, {4, 5.5f, -2}, 2, 0, 1, 1},
        {"drag", ParticleFlagDrag, {1, 2, 3, 1}, {3.5f, 7, -1.75f}, 1.75f, 0, 1, 1},
        {"bounce without floor", ParticleFlagBounce, {1, 2, 3, 1}, {4, 8, -2}, 2, 0, 1, 1},
        {"fade curve", ParticleFlagFadeCurve, {1, 2, 3, 1}, {4, 8, -2}, 2, 0, 0.25f, 1},
        {"ground spawn above the ground", ParticleFlagSpawnOnGround, {1, 2, 3, 1}, {4, 8, -2}, 2, 0, 1, 1},
        {"spin", ParticleFlagSpin, {1, 2, 3, 1}, {4, 8, -2}, 2, 0.5f, 1, 1},
        {"floor above the particle ends it", ParticleFlagFloor, {1, 2, 3, 1}, {4, 8, -2}, 2, 0, 1, 0},
        {"floor with bounce reflects about y = 0",
         ParticleFlagFloor | ParticleFlagBounce,
         {1, -1, 3, 1},
         {4, -4, -2},
         2,
         0,
         1,
         1},
        {"view relative at rest", ParticleFlagViewRelative, {1, 2, 3, 0}, {4, 8, -2}, 2, 0, 1, 1},
        {"all motion: gravity, then drag, then move",
         ParticleFlagMove | ParticleFlagGravity | ParticleFlagDrag,
         {1.875f, 3.203125f, 2.5625f, 1},
         {3.5f, 4.8125f, -1.75f},
         1.75f,
         0,
         1,
         1},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        DefineMoving(0, c.flags);
        const ParticlePtr p = Spawn(0, {1, 2, 3, 1}, {4, 8, -2, 1});
        ASSERT_TRUE(p);
        // A negative start value tells three outcomes apart: left alone it stays -0.5, the fade
        // curve gives 0.25, and the other flags give 1.
        p->fade = -0.5f;
        UpdateParticles(guest(), 0.25f, 0.25f);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(float(p->position[i]), c.position[i]) << "position " << i;
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(float(p->velocity[i]), c.velocity[i]) << "velocity " << i;
        EXPECT_EQ(float(p->spin), c.spin);
        EXPECT_EQ(float(p->rotation[2]), c.rotationZ);
        EXPECT_EQ(float(p->fade), c.fade);
        EXPECT_EQ(float(p->scale), 0.5f);
        EXPECT_EQ(p->active, c.active);
        EXPECT_EQ(p->updatedOnce, 1);
        // The reset makes the particle inactive and the update then links its slot back into the
        // free list, so each row starts from an empty pool.
        ResetParticle(guest(), p);
        UpdateParticles(guest(), 0.25f, 0.25f);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ParticleUpdate, AParticleMovesForTheTimeItHasLivedWithinTheStep) {
    struct Case {
        const char* name;
        float start;
        float x;
        float scale;
    };
    // now 1.0, step 0.25, velocity 8 along x, scale 2 x age.
    const Case cases[] = {
        {"older than the step: the whole step", 0.5f, 2.0f, 1.0f},
        {"born within the step: its age only", 0.875f, 1.0f, 0.25f},
        {"born exactly now: no motion", 1.0f, 0.0f, 0.0f},
        {"starting later: no motion, age 0 for the curves", 2.0f, 0.0f, 0.0f},
    };
    // The distance is 8 x min(age, step), with the age held at zero or above. Started at 0.5 the
    // age is 0.5, so the full 0.25 s counts and x is 2; started at 0.875 the age is 0.125, so x is
    // 1 and the scale 2 x 0.125 = 0.25.
    DefineMoving(0, ParticleFlagMove);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParticlePtr p = Spawn(0, {0, 0, 0, 1}, {8, 0, 0, 1}, c.start);
        UpdateParticles(guest(), 1.0f, 0.25f);
        EXPECT_EQ(float(p->position[0]), c.x);
        EXPECT_EQ(float(p->scale), c.scale);
        ResetParticle(guest(), p);
        UpdateParticles(guest(), 1.0f, 0.25f);
    }
}

TEST_F(ParticleUpdate, AtExpiryAnUnpinnedParticleIsFreedUntouchedAndAPinnedOneFadesOutAndKeepsMoving) {
    // With a lifetime of 1, the update at time 1.0 meets an age equal to the lifetime, which
    // already counts as expired.
    Define(0, ParticleFlagMove | ParticleFlagFadeCurve, 1.0f);
    const ParticlePtr loose = Spawn(0, {0, 0, 0, 1}, {8, 0, 0, 1});
    const ParticlePtr pinned = Spawn(0, {0, 0, 0, 1}, {8, 0, 0, 1});
    pinned->pinned = 1;
    // Cleared by hand so that the 1 expected below can only come from the update.
    loose->aliveMark = 0;
    UpdateParticles(guest(), 1.0f, 0.25f);

    EXPECT_EQ(loose->active, 0);
    EXPECT_EQ(loose->aliveMark, 1);
    // Still 0, and position and fade are unchanged too: an expired loose particle leaves the
    // update before any of the per-particle work.
    EXPECT_EQ(loose->updatedOnce, 0);
    EXPECT_EQ(float(loose->position[0]), 0.0f);
    EXPECT_EQ(float(loose->fade), 1.0f);

    EXPECT_EQ(pinned->active, 1);
    EXPECT_EQ(pinned->updatedOnce, 1);
    EXPECT_EQ(float(pinned->fade), 0.0f);
    EXPECT_EQ(float(pinned->position[0]), 2.0f);
    // A second step after expiry: the pinned particle covers another 8 x 0.25 = 2 units.
    UpdateParticles(guest(), 1.25f, 0.25f);
    EXPECT_EQ(float(pinned->position[0]), 4.0f);

    EXPECT_EQ(FreeList().front(), 0) << "the freed particle is handed out first";
}

TEST_F(ParticleUpdate, OwnerDrivenParticlesKeepTheFadeAndScaleTheirOwnerSet) {
    // At age 0.25 the curves would give a fade of 0.25 and a scale of 0.5, so the owner's 0.75 and
    // 3 surviving shows that they were skipped.
    DefineMoving(0, ParticleFlagMove | ParticleFlagFadeCurve);
    const ParticlePtr p = Spawn(0);
    p->ownerDriven = 1;
    p->fade = 0.75f;
    p->scale = 3.0f;
    UpdateParticles(guest(), 0.25f, 0.25f);
    EXPECT_EQ(float(p->fade), 0.75f);
    EXPECT_EQ(float(p->scale), 3.0f);
    // The curves are skipped for an owner's values, but the lower limit of zero still applies to
    // them.
    p->fade = -1.0f;
    p->scale = -2.0f;
    UpdateParticles(guest(), 0.5f, 0.25f);
    EXPECT_EQ(float(p->fade), 0.0f) << "still never below zero";
    EXPECT_EQ(float(p->scale), 0.0f);
}

TEST_F(ParticleUpdate, TheTintIsLitResetToWhiteOrKeptAsGiven) {
    Define(0, 0);
    const ParticlePtr lit = Spawn(0);
    lit->computedTint = 1;
    // Set together with computedTint to show that the computed tint wins over a given one.
    lit->hasTint = 1;
    const ParticlePtr plain = Spawn(0);
    const ParticlePtr given = SpawnParticle(guest(), 0, Vec(0, 0, 0, 1), Vec(0, 0, 0, 1), Vec(0, 0, 0, 1),
                                            Vec(0.5f, 0.25f, 0.125f, 0.0625f), 0.0f, 1.0f);
    // Only these two are overwritten: 0.3 appears in no expected row, so the update must replace
    // it, while the third particle has to keep the tint it was spawned with.
    for (const ParticlePtr p : {lit, plain}) {
        for (uint32_t i = 0; i < 4; ++i) p->tint[i] = 0.3f;
    }
    UpdateParticles(guest(), 0.25f, 0.25f);
    // Rows follow the order of the particles array below: lit, plain, given.
    const float expected[3][4] = {{1, 0, 0, 0}, {1, 1, 1, 1}, {0.5f, 0.25f, 0.125f, 0.0625f}};
    const ParticlePtr particles[3] = {lit, plain, given};
    for (int k = 0; k < 3; ++k) {
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(float(particles[k]->tint[i]), expected[k][i]) << k << " " << i;
    }
}

TEST_F(ParticleUpdate, AParticleAtOrBelowTheGroundSpawnsItsLinkedDefinitionEveryFrame) {
    const ParticleDefinitionPtr d = Define(0, ParticleFlagMove | ParticleFlagSpawnOnGround);
    d->linkedIndex = 1;
    Define(1, 0);
    // Falls 4 x 0.0625 = 0.25 per frame, so y goes 0.25, 0, -0.25 over the three updates: above,
    // exactly at, and below the ground. These values are exact in binary, which lets y be compared
    // with 0.
    const ParticlePtr falling = Spawn(0, {3, 0.5f, -4, 1}, {0, -4, 0, 1});
    falling->spawnValue = 0.375f;
    UpdateParticles(guest(), 0.0625f, 0.0625f);
    EXPECT_EQ(At(1)->active, 0) << "above the ground";
    UpdateParticles(guest(), 0.125f, 0.0625f);
    EXPECT_EQ(float(falling->position[1]), 0.0f);
    // Slot 0 holds the falling particle, so the first spawn takes slot 1 and the next one slot 2.
    const ParticlePtr spawned = At(1);
    ASSERT_EQ(spawned->active, 1) << "at the ground";
    EXPECT_EQ(int32_t(spawned->definitionIndex), 1);
    EXPECT_EQ(float(spawned->position[0]), 3.0f);
    // The height comes from a global and not from the falling particle; x, z and spawnValue are
    // copied from it.
    EXPECT_EQ(float(spawned->position[1]), LoadF32(kParticleGroundSpawnHeight));
    EXPECT_EQ(float(spawned->position[2]), -4.0f);
    EXPECT_EQ(float(spawned->startTime), 0.125f);
    EXPECT_EQ(float(spawned->spawnValue), 0.375f);
    EXPECT_EQ(float(spawned->velocity[0]), 0.0f);
    EXPECT_EQ(float(spawned->velocity[3]), 1.0f);
    EXPECT_EQ(spawned->hasTint, 0);

    UpdateParticles(guest(), 0.1875f, 0.0625f);
    EXPECT_EQ(At(2)->active, 1) << "below the ground it spawns again";
    EXPECT_LT(float(falling->position[1]), 0.0f) << "without a floor it keeps falling";
}

TEST_F(ParticleUpdate, ABouncingParticleBetweenTheGroundAndAHigherFloorIsReflectedEveryFrame) {
    // There is no move flag, so reflection alone changes y. Each frame multiplies it by -0.5: 0.5
    // becomes -0.25, then 0.125. Both values lie below the floor of 1, yet the bounce flag keeps
    // the particle alive.
    const ParticleDefinitionPtr d = Define(0, ParticleFlagFloor | ParticleFlagBounce);
    d->floorHeight = 1.0f;
    d->bounce = 0.5f;
    const ParticlePtr p = Spawn(0, {0, 0.5f, 0, 1}, {0, 0, 0, 1});
    UpdateParticles(guest(), 0.25f, 0.25f);
    EXPECT_EQ(float(p->position[1]), -0.25f);
    UpdateParticles(guest(), 0.5f, 0.25f);
    EXPECT_EQ(float(p->position[1]), 0.125f);
    EXPECT_EQ(p->active, 1);
}

TEST_F(ParticleUpdate, TheFreeListLinksEveryInactiveParticleInAscendingOrder) {
    Define(0, ParticleFlagMove, 1.0f);
    Define(1, ParticleFlagMove, 5.0f);
    // Slots 1 and 4 get the one-second definition and the others the five-second one, so the
    // update at 2.0 frees exactly those two.
    for (int32_t i = 0; i < 6; ++i) Spawn(i % 3 == 1 ? 0 : 1);  // 1 and 4 expire first
    UpdateParticles(guest(), 2.0f, 0.25f);
    std::vector<int32_t> expected = {1, 4};
    for (int32_t i = 6; i < kMaxParticles; ++i) expected.push_back(i);
    EXPECT_EQ(FreeList(), expected);
    // Spawning takes slots from the head of the list, so the freed ones come back in ascending
    // order.
    EXPECT_EQ(Spawn(1), At(1));
    EXPECT_EQ(Spawn(1), At(4));

    // Fills the pool and stops as soon as the list runs out, so no spawn is tried on an empty
    // list.
    while (Spawn(1)) {
        if (Load32(kParticleFreeHead) == uint32_t(-1)) break;
    }
    // The same time as before, so nothing expires, and the rebuilt list has to be empty, with -1
    // as its head.
    UpdateParticles(guest(), 2.0f, 0.25f);
    EXPECT_EQ(int32_t(Load32(kParticleFreeHead)), -1) << "every particle is live";

    // Emptying the whole pool makes the next update link every slot, from 0 upwards.
    for (int32_t i = 0; i < kMaxParticles; ++i) ResetParticle(guest(), At(i));
    UpdateParticles(guest(), 2.0f, 0.25f);
    std::vector<int32_t> all(kMaxParticles);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(FreeList(), all);
}

}  // namespace
