/*
 * Advances the particle pool by one frame. Every active particle is updated in index order, then
 * the free list is rebuilt from the active flags, and last the pool is published. For one particle
 * the order is expiry, motion, orientation, scale, view turn and tint, and later steps read what
 * earlier ones wrote. Pinned particles outlive their expiry time, and owner-driven ones keep the
 * fade and scale they were given, apart from a clamp at zero.
 */
#include "generated/default/effects/particle_update.h"

#include <algorithm>

#include "generated/default/core/math_matrix.h"
#include "generated/default/effects/curve_record.h"
#include "generated/default/effects/particle_light.h"
#include "generated/default/effects/particle_pool.h"
#include "generated/default/effects/particle_pool_data.h"
#include "generated/default/effects/particle_publish.h"
#include "generated/default/sdk/crt/crt_math.h"

namespace title {

using namespace effects_data;

namespace {

// Spawns the linked definition at the particle's ground point, at rest.
void SpawnOnGround(Guest& g, ParticlePtr p, float now) {
    // Three vectors of four floats, 16 bytes apart.
    StackBuffer args(g, 48);
    const ParticleFloats position(args.address());
    const ParticleFloats rotation(args.address() + 16);
    const ParticleFloats velocity(args.address() + 32);
    position[0] = float(p->position[0]);
    // The height is a fixed value, not the particle's own, which may already lie below the ground.
    position[1] = LoadF32(kParticleGroundSpawnHeight);
    position[2] = float(p->position[2]);
    position[3] = float(p->position[3]);
    for (const ParticleFloats v : {rotation, velocity}) {
        v[0] = 0.0f;
        v[1] = 0.0f;
        v[2] = 0.0f;
        v[3] = 1.0f;
    }
    SpawnParticle(g, p->linkedIndex, position, rotation, velocity, ParticleFloats(), now, p->spawnValue);
}

// The motion of one frame, for a particle with any flag set.
void MoveParticle(Guest& g, ParticlePtr p, uint32_t flags, float now, float step, float age,
                  float clamped_age) {
    // A particle born during the frame moves only for the time it has lived: at age 0.01 with a
    // step of 0.033, dt is 0.01. A start time still ahead gives a negative age and a dt of 0.
    const float dt = std::max(std::min(age, step), 0.0f);
    if (!p->ownerDriven) {
        float fade = 1.0f;
        if (flags & ParticleFlagFadeCurve) {
            // Only a pinned particle is still here after its expiry.
            fade =
                float(p->expiryTime) <= now ? 0.0f : EvaluateRange(g, p.At(&Particle::curveB), clamped_age);
        }
        p->fade = fade;
    }
    // Also covers a negative value from the curve or from the owner.
    if (float(p->fade) < 0.0f) p->fade = 0.0f;

    // Gravity and drag change the velocity before the position uses it. From rest with gravity 10
    // and dt 0.1, vy becomes -1 and y drops by 0.1 in the same frame.
    float vx = p->velocity[0], vy = p->velocity[1], vz = p->velocity[2];
    if (flags & ParticleFlagGravity) {
        const float fall = float(p->gravity) * dt;
        vy = vy - fall;
    }
    if (flags & ParticleFlagDrag) {
        // 1 - k is not clamped: a drag above 1 / dt turns the velocity round.
        const float k = float(p->drag) * dt;
        const auto damp = [k](float v) {
            const float loss = v * k;
            return v - loss;
        };
        vx = damp(vx);
        vy = damp(vy);
        vz = damp(vz);
        p->spin = damp(p->spin);
    }
    p->velocity[0] = vx;
    p->velocity[1] = vy;
    p->velocity[2] = vz;
    if (flags & ParticleFlagMove) {
        const float mx = vx * dt, my = vy * dt, mz = vz * dt;
        p->position[0] = float(p->position[0]) + mx;
        p->position[1] = float(p->position[1]) + my;
        p->position[2] = float(p->position[2]) + mz;
    }
    if (flags & ParticleFlagSpin) {
        const float turn = float(p->spin) * dt;
        p->rotation[2] = turn + float(p->rotation[2]);
    }
    // The ground is the plane y = 0 whatever the floor height, and the spawn
    // repeats on every frame the particle stays at or below it.
    if ((flags & ParticleFlagSpawnOnGround) && float(p->position[1]) <= 0.0f &&
        int32_t(p->linkedIndex) != -1) {
        SpawnOnGround(g, p, now);
    }
    if ((flags & ParticleFlagFloor) && float(p->position[1]) < float(p->floorHeight)) {
        if (flags & ParticleFlagBounce) {
            // Reflected about y = 0, not about the floor height.
            const float bounce = p->bounce;
            // With bounce 0.5, a y of -0.2 becomes 0.1 and a fall of -4 becomes a rise of 2.
            const float y = float(p->position[1]) * bounce;
            const float v = float(p->velocity[1]) * bounce;
            p->position[1] = -y;
            p->velocity[1] = -v;
        } else {
            // Without a bounce, the floor retires the particle unless it is pinned.
            p->active = p->pinned;
        }
    }
}

// Turns the position about the view origin by the view angle.
void FollowView(ParticlePtr p) {
    const GuestPtr<be<float>> origin(kParticleViewOrigin);
    const float orbit = p->orbitFactor;
    // The shifted coordinates are kept in a copy, because the new x and y each need both old
    // values. The turn is in the x-y plane and leaves z alone; the result is stored back, so the
    // next frame starts from it.
    float q[3];
    for (uint32_t i = 0; i < 3; ++i) {
        const float shift = float(origin[i]) * orbit;
        q[i] = float(p->position[i]) + shift;
    }
    const double a = double(LoadF32(kParticleViewAngle));
    const float c = float(crt::Cos(a));
    const float s = float(crt::Sin(a));
    const float xc = q[0] * c, ys = q[1] * s, xs = q[0] * s, yc = q[1] * c;
    p->position[0] = xc - ys;
    p->position[1] = xs + yc;
    p->position[2] = q[2];
    p->position[3] = 0.0f;
}

void UpdateParticle(Guest& g, ParticlePtr p, float now, float step) {
    p->aliveMark = 1;
    if (float(p->expiryTime) <= now) {
        // An expired particle stops here unless it is pinned; a pinned one goes on through the
        // whole update.
        p->active = p->pinned;
        if (!p->active) return;
    }
    p->updatedOnce = 1;
    const float age = now - float(p->startTime);
    const float clamped_age = std::max(age, 0.0f);
    const uint32_t flags = p->flags;
    // With no flags set, the motion step is skipped as a whole, and the fade keeps its value.
    if (flags != 0) MoveParticle(g, p, flags, now, step, age, clamped_age);
    // Placed after the motion, so the angles come from this frame's velocity.
    if (p->faceVelocity) DirectionToAngles(g, ParticleRotation(p), ParticleVelocity(p));
    if (!p->ownerDriven) p->scale = EvaluateRange(g, p.At(&Particle::curveA), clamped_age);
    if (float(p->scale) < 0.0f) p->scale = 0.0f;
    if (uint32_t(p->flags) & ParticleFlagViewRelative) FollowView(p);
    // A computed tint is worked out anew each frame, a particle with its own tint keeps it, and
    // the rest get the same default.
    if (p->computedTint) {
        ComputeParticleLighting(g, ParticleTint(p), p);
    } else if (!p->hasTint) {
        Vec4SetAxis(g, ParticleTint(p), 2);
    }
}

// Links every inactive particle in ascending order, so the lowest free index
// is handed out first.
void RebuildFreeList(Guest& g) {
    // previous is the last free index linked so far, -1 while none is found. With only 1 and 3
    // free, the head becomes 1, entry 1 points to 3 and entry 3 holds -1. Entries of active
    // particles keep old values, but the chain does not reach them. A full pool gets a head of -1.
    int32_t previous = -1;
    for (int32_t i = 0; i < kMaxParticles; ++i) {
        if (GetParticle(g, i)->active) continue;
        if (previous < 0) {
            Store32(kParticleFreeHead, uint32_t(i));
        } else {
            Store32(kParticleFreeNext + 4 * uint32_t(previous), uint32_t(i));
        }
        previous = i;
    }
    if (previous < 0) {
        Store32(kParticleFreeHead, uint32_t(-1));
    } else {
        Store32(kParticleFreeNext + 4 * uint32_t(previous), uint32_t(-1));
    }
}

}  // namespace

void UpdateParticles(Guest& g, float now, float step) {
    // A particle that becomes active at a higher index during this loop is still reached in the
    // same frame.
    for (int32_t i = 0; i < kMaxParticles; ++i) {
        const ParticlePtr p = GetParticle(g, i);
        if (p->active) UpdateParticle(g, p, now, step);
    }
    // Waits for the end of the loop, since updates both retire and spawn particles.
    RebuildFreeList(g);
    PublishParticlePool();
}
TITLE_FUNCTION_SYNTHETIC(UpdateParticles);

}  // namespace title
