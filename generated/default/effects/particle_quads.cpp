/*
 * Collects particles as textured quads in one vertex buffer and draws them in two blended batches.
 * The buffer must be allocated first; without it, queueing does nothing and drawing stops after
 * setting render state. Each queued particle takes one slot of six vertices, with its two textures
 * kept beside it in host arrays. The first batch fills slots from the top down and the second from
 * the bottom up, so both share one capacity. Drawing leaves the counts as they are, so queueing
 * after a draw adds to the same set.
 */
#include "generated/default/effects/particle_quads.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/core/image_resource.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/particle_draw_data.h"
#include "generated/default/effects/particle_model_draw.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/render/render_frame.h"
#include "generated/default/sdk/crt/crt_math.h"

namespace title {

namespace {

using namespace effects_data;

struct Corner {
    float u, v;
};
// Vertex k of a slot takes corner kQuadCorners[k] with these coordinates.
constexpr int kQuadCorners[6] = {0, 1, 2, 0, 2, 3};
// Corners run around the quad, so the six vertices form triangles 0-1-2 and 0-2-3, which share the
// diagonal from 0 to 2. WorldQuad and ScreenQuad must keep this corner order for the texture to
// match.
constexpr Corner kQuadTexCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Width over height in whole numbers: 256 x 128 gives 2 and 300 x 200 gives 1. No texture or a
// zero height gives 1.
float QuadAspect(Guest& g, uint32_t texture) {
    if (!texture) return 1.0f;
    StackBuffer info(g, 16);
    const GuestPtr<be<uint32_t>> type = info.As<be<uint32_t>>();
    const GuestPtr<be<uint32_t>> width(info.address() + 4);
    const GuestPtr<be<uint32_t>> height(info.address() + 8);
    GetImageInfo(g, GuestPtr<RenderTarget>(texture), type, width, height);
    const int32_t h = int32_t(uint32_t(*height));
    if (h == 0) return 1.0f;
    // An integer division on purpose: a texture narrower than it is high gives 0.
    const int32_t w = int32_t(uint32_t(*width));
    // INT32_MIN / -1 overflows int32_t, which is undefined in C++, so this case skips the
    // division.
    if (h == -1 && w == INT32_MIN) return float(w);
    return float(w / h);
}

void WorldQuad(Guest& g, const Particle& p, GuestPtr<ParticleQuadVertex> v, float aspect, float size) {
    const float lo = LoadF32(kParticleQuadLow);
    const float hi = LoadF32(kParticleQuadHigh);
    StackBuffer block(g, sizeof(Matrix44) + 4 * 16 + 16);
    const MatrixPtr m = block.As<Matrix44>();
    const FloatPtr scale(m.address() + 64);
    const FloatPtr angles(m.address() + 80);
    const FloatPtr translation(m.address() + 96);
    const FloatPtr corner(m.address() + 112);
    const FloatPtr out(m.address() + 128);
    for (int i = 0; i < 3; ++i) scale[i] = size;
    scale[3] = 1.0f;
    for (int i = 0; i < 4; ++i) {
        angles[i] = float(p.rotation[i]);
        translation[i] = float(p.position[i]);
    }
    // A particle that faces its velocity drops its x angle and adds a loaded offset to z; the y
    // angle stays.
    if (p.faceVelocity) {
        angles[0] = 0.0f;
        angles[2] = float(p.rotation[2]) + LoadF32(kParticleQuadFacingOffset);
    }
    ComposeScaleRotateTranslate(g, m, scale, angles, translation, MatrixPtr());
    const float xs[4] = {aspect * lo, aspect * hi, aspect * hi, aspect * lo};
    const float ys[4] = {lo, lo, hi, hi};
    float corners[4][3];
    for (int c = 0; c < 4; ++c) {
        corner[0] = xs[c];
        corner[1] = ys[c];
        corner[2] = 0.0f;
        corner[3] = 1.0f;
        Vec3TransformPoint(g, out, m, corner);
        for (int k = 0; k < 3; ++k) corners[c][k] = out[k];
    }
    for (int k = 0; k < 6; ++k) {
        const float* c = corners[kQuadCorners[k]];
        v[k].x = c[0];
        v[k].y = c[1];
        v[k].z = c[2];
        // Each vertex already holds its own corner position, so the offsets are zero. ScreenQuad
        // does the reverse: the centre in all six vertices and the corner in the offsets.
        v[k].offsetU = 0.0f;
        v[k].offsetV = 0.0f;
    }
}

void ScreenQuad(const Particle& p, GuestPtr<ParticleQuadVertex> v, float aspect, float size) {
    const float lo = LoadF32(kParticleQuadLow);
    const float hi = LoadF32(kParticleQuadHigh);
    const float angle = p.rotation[2];
    const float c = float(crt::Cos(double(angle)));
    const float s = float(crt::Sin(double(angle)));
    const float sc = size * c;
    // a is size x (cos + sin) and b is size x (cos - sin). At angle 0 both equal size; at a
    // quarter turn a is size and b is -size, so corner 0 goes from (lo, lo) to (lo, -lo), times
    // size and before aspect.
    const float a = MulAdd(size, s, sc);
    const float b = MulAdd(-size, s, sc);
    // Entries follow kQuadCorners, so 3 and 4 repeat 0 and 2.
    const Corner offsets[6] = {
        {aspect * lo * a, lo * b}, {aspect * hi * b, lo * a}, {aspect * hi * a, hi * b},
        {aspect * lo * a, lo * b}, {aspect * hi * a, hi * b}, {aspect * lo * b, hi * a},
    };
    for (int k = 0; k < 6; ++k) {
        v[k].x = float(p.position[0]);
        v[k].y = float(p.position[1]);
        v[k].z = float(p.position[2]);
        v[k].offsetU = offsets[k].u;
        v[k].offsetV = offsets[k].v;
    }
}

// Draws slots first .. end - 1 in runs of equal texture.
void DrawQuadRuns(Guest& g, int32_t first, const int32_t* end) {
    ParticleQuadQueue& q = TheParticleQuadQueue();
    const GraphicsDevicePtr device = TheGraphicsDevice();
    int32_t i = first;
    while (i < *end) {
        const uint32_t texture = q.textures[size_t(i)];
        // Only neighbours are merged, which keeps slot order: textures 5, 5, 9, 5 make three draws
        // of 4, 2 and 2 triangles.
        int32_t j = i + 1;
        while (j < *end && q.textures[size_t(j)] == texture) ++j;
        // The whole run draws with its first slot's second object.
        device->currentDrawDesc = q.secondTextures[size_t(i)];
        if (uint32_t(device->stageTextures[0]) != texture)
            GfxSetTexture(g, GuestPtr<TextureResource>(texture), 0);
        GfxDrawDualTexturedTriangleListUP(g, ParticleQuadSlot(i).address(), uint32_t(j - i) * 2);
        i = j;
    }
}

void EnsureRenderFlag(Guest& g, uint32_t flag) {
    if (!(uint32_t(TheGraphicsDevice()->renderFlags) & flag)) GfxSetRenderFlag(g, flag, 1);
}

}  // namespace

ParticleQuadQueue& TheParticleQuadQueue() {
    static ParticleQuadQueue* queue = new ParticleQuadQueue();
    return *queue;
}

void AllocateParticleQuadQueue(Guest& g) {
    ParticleQuadQueue& q = TheParticleQuadQueue();
    if (q.vertices) return;
    q.vertices = AllocTracked(g, uint32_t(kParticleQuadSlots) * kParticleQuadSlotBytes);
    q.countHigh = 0;
    q.countLow = 0;
}

void FreeParticleQuadQueue(Guest& g) {
    // Clearing the address as well lets a later allocation start afresh, and makes a repeated call
    // harmless.
    ParticleQuadQueue& q = TheParticleQuadQueue();
    if (q.vertices) FreeTracked(g, q.vertices);
    q.vertices = 0;
    q.countHigh = 0;
    q.countLow = 0;
}

void QueueParticleQuadOf(Guest& g, const Particle& p) {
    ParticleQuadQueue& q = TheParticleQuadQueue();
    const int32_t definition = p.definitionIndex;
    if (!q.vertices || definition < 0 || definition >= kMaxParticleDefinitions) return;
    // Holding the sum within the capacity keeps the two ends from meeting. With N slots the first
    // batch gets N - 1, N - 2 and so on, the second 0, 1, 2.
    if (q.countHigh + q.countLow >= kParticleQuadSlots) return;
    int32_t slot;
    if (!p.secondBatch)
        slot = kParticleQuadSlots - 1 - q.countHigh++;
    else
        slot = q.countLow++;

    const uint32_t texture = Load32(kParticleDefinitionResources + 4 * uint32_t(definition));
    q.textures[size_t(slot)] = texture;
    const float aspect = QuadAspect(g, texture);
    const float size = float(p.scale) * float(p.spawnValue);
    const GuestPtr<ParticleQuadVertex> v = ParticleQuadSlot(slot);
    if (!p.fixedOrientation)
        WorldQuad(g, p, v, aspect, size);
    else
        ScreenQuad(p, v, aspect, size);
    for (int k = 0; k < 6; ++k) {
        v[k].texU = kQuadTexCoords[kQuadCorners[k]].u;
        v[k].texV = kQuadTexCoords[kQuadCorners[k]].v;
    }

    StackBuffer block(g, 16);
    const FloatPtr colour = block.As<be<float>>();
    const float fade = p.fade;
    // An untinted particle of the second batch is white with fade as its alpha. The others take
    // the record's tint with alpha scaled: 0.5 at a fade of 0.5 gives 0.25.
    if (p.secondBatch && !p.hasTint) {
        colour[0] = fade;
        colour[1] = 1.0f;
        colour[2] = 1.0f;
        colour[3] = 1.0f;
    } else {
        colour[0] = float(p.tint[0]) * fade;
        for (int i = 1; i < 4; ++i) colour[i] = float(p.tint[i]);
    }
    const uint32_t packed = PackColorFloat4(g, colour);
    for (int k = 0; k < 6; ++k) v[k].colour = packed;
    // Entry 0 of the table serves a tinted particle, entry 1 an untinted one.
    q.secondTextures[size_t(slot)] = Load32(kParticleTextures + (p.hasTint ? 0u : 4u));
}

void QueueParticleQuad(Guest& g, int32_t index) {
    if (index < 0 || index >= kMaxParticles) return;
    QueueParticleQuadOf(g, *GetParticle(g, index));
}
TITLE_FUNCTION_SYNTHETIC(QueueParticleQuad);

void DrawParticleQuadBatches(Guest& g) {
    ParticleQuadQueue& q = TheParticleQuadQueue();
    EnsureRenderFlag(g, kRenderFlagAlphaBlend);
    // Depth writes stay off for both batches, so one quad does not hide another through the depth
    // buffer.
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 0);
    EnsureRenderFlag(g, kRenderFlagNoCull);
    StackBuffer block(g, 16);
    const FloatPtr white = block.As<be<float>>();
    Vec4SetAxis(g, white, 2);
    SetColorConstantsIfChanged(g, white);
    if (!q.vertices) return;

    // The occupied slots are the last countHigh ones; as they were filled downwards, this draws
    // the newest quad first.
    if (q.countHigh != 0) {
        EnsureRenderFlag(g, kRenderFlagBlendAlpha);
        const int32_t end = kParticleQuadSlots;
        DrawQuadRuns(g, kParticleQuadSlots - q.countHigh, &end);
    }
    // Drawn after the first batch, in the order queued, since these slots were filled upwards from
    // 0.
    if (q.countLow != 0) {
        EnsureRenderFlag(g, kRenderFlagBlendAdditive);
        GfxSetVertexConstantMode(g, 0);
        DrawQuadRuns(g, 0, &q.countLow);
    }
}
TITLE_FUNCTION_SYNTHETIC(DrawParticleQuadBatches);

}  // namespace title
