#pragma once
// Textured particles as quads: the frame's queue of 2048 quad slots, the
// builder that writes one particle's quad into it, and the drawing of the
// whole queue in runs of equal texture. The first batch fills the queue from
// slot 2047 downwards, the second from slot 0 upwards.

#include <array>
#include <cstddef>
#include <cstdint>

#include "generated/default/effects/particle_pool.h"
#include "generated/default/title_function.h"

namespace title {

// The dual-textured triangle-list vertex the graphics layer draws.
struct ParticleQuadVertex {
    be<float> x, y, z;
    be<uint32_t> colour;  // A8R8G8B8
    be<float> texU, texV;
    be<float> offsetU, offsetV;  // corner offset of a screen-facing quad
};
static_assert(sizeof(ParticleQuadVertex) == 32);

constexpr int32_t kParticleQuadSlots = 2048;
constexpr uint32_t kParticleQuadSlotBytes = 6 * sizeof(ParticleQuadVertex);

// Render thread only, apart from the allocation at start-up and the release
// at shutdown.
struct ParticleQuadQueue {
    uint32_t vertices = 0;  // guest block of kParticleQuadSlots slots; 0 before start-up
    std::array<uint32_t, kParticleQuadSlots> textures{};
    std::array<uint32_t, kParticleQuadSlots> secondTextures{};
    int32_t countHigh = 0;  // first batch: slots 2048 - countHigh .. 2047
    int32_t countLow = 0;   // second batch: slots 0 .. countLow - 1
};
ParticleQuadQueue& TheParticleQuadQueue();
// The six vertices of one slot.
inline GuestPtr<ParticleQuadVertex> ParticleQuadSlot(int32_t slot) {
    return GuestPtr<ParticleQuadVertex>(TheParticleQuadQueue().vertices +
                                        uint32_t(slot) * kParticleQuadSlotBytes);
}

void AllocateParticleQuadQueue(Guest& g);
void FreeParticleQuadQueue(Guest& g);

// Writes p's quad into the next slot of its batch; nothing when the queue is
// not allocated or full.
void QueueParticleQuadOf(Guest& g, const Particle& p);
// The same for the pool's record at `index`.
void QueueParticleQuad(Guest& g, int32_t index);

// Draws the queued quads; sets the common quad state even when none is queued.
void DrawParticleQuadBatches(Guest& g);

}  // namespace title
