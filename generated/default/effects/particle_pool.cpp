/*
 * Hands out records of a fixed pool and fills them from particle definitions. A spawn checks its
 * definition, takes an index from the free list or, when that is empty, steals an unpinned
 * particle, then writes the definition's values and the caller's motion into the record. The free
 * list is a head index and a table of next indices held outside the records. ResetParticle only
 * clears marks in a record and does not touch that list.
 */
#include "generated/default/effects/particle_pool.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/effects/particle_pool_data.h"
#include "generated/default/effects/particle_system.h"

namespace title {

using namespace effects_data;

namespace {

uint32_t FreeNextSlot(int32_t i) { return kParticleFreeNext + 4 * uint32_t(i); }

void CopyFloats(ParticleFloats to, ParticleFloats from) {
    for (uint32_t i = 0; i < 4; ++i) to[i] = float(from[i]);
}

void CopyRange(RangeRecord& to, const RangeRecord& from) {
    to.evaluator = uint32_t(from.evaluator);
    for (uint32_t i = 0; i < 4; ++i) to.values[i] = float(from.values[i]);
}

// Index of the particle a full pool gives up: the first unpinned one below the
// threshold, else the unpinned one with the lowest fade (the lower index on
// ties); -1 when none qualifies, as when every particle is pinned.
int32_t FindParticleToSteal(Guest& g) {
    // With fades 0.5, 0.3 and 0.3 and a threshold of 0.01 the result is index 1, since the strict
    // comparison keeps the earlier of two equals. A fade of 0.005 ends the scan at once, even if a
    // lower one follows.
    int32_t best = -1;
    float best_fade = LoadF32(kParticleStealStartFade);
    const float threshold = LoadF32(kParticleStealThreshold);
    for (int32_t i = 0; i < kMaxParticles; ++i) {
        const ParticlePtr p = GetParticle(g, i);
        if (p->pinned) continue;
        const float fade = p->fade;
        if (fade < threshold) return i;
        if (fade < best_fade) {
            best = i;
            best_fade = fade;
        }
    }
    return best;
}

// position (or velocity) turned by `m` and moved by -k x `offset` in x, y and z; w = 1.
void ViewRelative(Guest& g, ParticleFloats to, MatrixPtr m, ParticleFloats from, uint32_t offset, float k) {
    // The turned vector goes to its own buffer, then each shift is taken off: a turned x of 5 with
    // an offset of 2 and k = 1 gives 3.
    StackBuffer turned(g, 16);
    const ParticleFloats t = turned.As<be<float>>();
    Vec4Transform(g, t, m, from);
    const GuestPtr<be<float>> o(offset);
    for (uint32_t i = 0; i < 3; ++i) {
        const float shift = k * float(o[i]);
        to[i] = float(t[i]) - shift;
    }
    to[3] = 1.0f;
}

}  // namespace

void ConstructParticle(Guest& g, ParticlePtr p) {
    p->active = 0;
    p->linkIndex = 0;
    p->fixedOrientation = 0;
    p->faceVelocity = 0;
    p->computedTint = 0;
    p->fade = 0.0f;
    p->secondBatch = 0;
    p->hasTint = 0;
    p->aliveMark = 1;
    // Both draw paths refuse a negative definition, so a record in this first state draws nothing.
    p->definitionIndex = -1;
    for (uint32_t i = 0; i < 4; ++i) {
        p->tint[i] = 0.0f;
        p->position[i] = 0.0f;
        p->rotation[i] = 0.0f;
        p->velocity[i] = 0.0f;
    }
    p->scale = 0.0f;
    p->flags = 0u;
    InitRangeRecord(g, p.At(&Particle::curveA));
    p->bounce = 0.0f;
    p->drag = 0.0f;
    p->gravity = 0.0f;
    p->extraRate = 0.0f;
    InitRangeRecord(g, p.At(&Particle::curveB));
    p->expiryTime = 0.0f;
    p->linkedIndex = 0;
    p->floorHeight = 0.0f;
    p->spin = 0.0f;
    p->startTime = 0.0f;
    p->ownerDriven = 0;
    p->orbitFactor = 0.0f;
    p->pinned = 0;
    // A neutral factor: the quad size is scale times this value.
    p->spawnValue = 1.0f;
    p->updatedOnce = 0;
}

int32_t AllocateParticle(Guest& g) {
    const int32_t head = int32_t(Load32(kParticleFreeHead));
    if (head >= 0) {
        const ParticlePtr p = GetParticle(g, head);
        AssertMsg(g, !p->active && !p->pinned, kParticleFreeInUseMessage, head);
        // Pops the head: the index that followed it becomes the new head, negative once the list
        // is empty.
        Store32(kParticleFreeHead, Load32(FreeNextSlot(head)));
        return head;
    }
    // Reached only with an empty free list, so there is no link to repair. The stolen record is
    // not cleared here. Adding 1 below maps -1 to 0, the failing value, and index 0 to 1.
    const int32_t stolen = FindParticleToSteal(g);
    // Handing out a pinned particle would give one record two owners: the
    // caller gets no particle instead.
    AssertMsgValue(g, uint32_t(stolen + 1), kParticleNoneToStealMessage);
    return stolen;
}
TITLE_FUNCTION_SYNTHETIC(AllocateParticle);

ParticlePtr GetParticle(Guest& g, int32_t index) {
    AssertMsg(g, index >= 0 && index < kMaxParticles, kParticleIndexRangeMessage, index);
    return ParticlePtr(kTimedEntryPool + kTimedEntrySize * uint32_t(index));
}
TITLE_FUNCTION_SYNTHETIC(GetParticle);

void ResetParticle(Guest&, ParticlePtr p) {
    p->pinned = 0;
    p->active = 0;
}
TITLE_FUNCTION_SYNTHETIC(ResetParticle);

ParticlePtr SpawnParticle(Guest& g, int32_t definition, ParticleFloats position, ParticleFloats rotation,
                          ParticleFloats velocity, ParticleFloats tint, float start_time, float spawn_value) {
    const bool in_range = definition >= 0 && definition < kMaxParticleDefinitions;
    AssertMsg(g, in_range, kParticleIndexMessage, definition);
    // A bad index gives a null pointer and skips the next check, so it is reported once.
    const ParticleDefinitionPtr d = in_range ? GetParticleDefinition(definition) : ParticleDefinitionPtr();
    if (in_range) AssertMsgValue(g, d.address(), kParticleNoDefinitionMessage, definition);
    // Without a definition there is nothing to spawn from; no particle is taken.
    if (!d) return ParticlePtr();

    const int32_t i = AllocateParticle(g);
    if (i < 0) {
        AssertMsg(g, 0, kParticleSpawnNoParticleMessage, definition);
        return ParticlePtr();
    }
    // Zero stands for now. This must come before expiryTime is computed: with a clock of 10 and a
    // lifetime of 2 the particle expires at 12.
    if (start_time == 0.0f) start_time = LoadF32(kParticleClock);

    const ParticlePtr p = GetParticle(g, i);
    p->active = 1;
    const uint32_t flags = d->flags;
    p->flags = flags;
    p->faceVelocity = d->faceVelocity;
    CopyRange(p->curveA, d->curveA);
    p->bounce = float(d->bounce);
    p->drag = float(d->drag);
    p->gravity = float(d->gravity);
    p->extraRate = float(d->extraRate);
    CopyRange(p->curveB, d->curveB);
    p->expiryTime = float(d->lifetime) + start_time;
    p->linkedIndex = int32_t(d->linkedIndex);
    p->floorHeight = float(d->floorHeight);
    p->spin = float(d->spin);
    p->fade = 1.0f;
    p->computedTint = d->computedTint;
    p->startTime = start_time;
    p->orbitFactor = 0.0f;
    p->ownerDriven = 0;
    p->spawnValue = spawn_value;
    p->updatedOnce = 0;

    if (!(flags & ParticleFlagViewRelative)) {
        CopyFloats(ParticlePosition(p), position);
        CopyFloats(ParticleVelocity(p), velocity);
    } else {
        StackBuffer matrix(g, sizeof(Matrix44));
        const MatrixPtr m = matrix.As<Matrix44>();
        // Both vectors are turned about z by minus the view angle; velocity then loses the view
        // offset and position the view origin, each weighted by the k that the record keeps in
        // orbitFactor.
        MatrixSetTransform(g, m, MatrixModeRotateZ, -LoadF32(kParticleViewAngle), 0.0f, 0.0f);
        const float k = LoadF32(kParticleOrbitFactor);
        p->orbitFactor = k;
        ViewRelative(g, ParticleVelocity(p), m, velocity, kParticleViewOffset, k);
        ViewRelative(g, ParticlePosition(p), m, position, kParticleViewOrigin, k);
    }

    CopyFloats(ParticleRotation(p), rotation);
    p->linkIndex = -1;
    p->aliveMark = 1;
    p->definitionIndex = definition;
    // The quad path reads these: fixedOrientation picks ScreenQuad over WorldQuad, and secondBatch
    // picks the end of the queue.
    p->fixedOrientation = d->fixedOrientation;
    p->faceVelocity = d->faceVelocity;
    p->computedTint = d->computedTint;
    p->secondBatch = d->secondBatch;
    p->hasTint = tint ? 1 : 0;
    if (tint) CopyFloats(ParticleTint(p), tint);
    return p;
}
TITLE_FUNCTION_SYNTHETIC(SpawnParticle);

}  // namespace title
