/*
 * Draws the particles with a counting sort by definition. One pass over the pool counts the
 * drawable particles, a second turns the counts into start positions with models ahead of quads,
 * and a third writes the pool indices into their places. Models are then drawn straight away in
 * that order, while quads are queued and drawn together at the end. The passes agree only if the
 * model and texture tables stay unchanged throughout.
 */
#include "generated/default/effects/particle_draw.h"

#include <span>

#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/particle_model_draw.h"
#include "generated/default/effects/particle_publish.h"
#include "generated/default/effects/particle_quads.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/shader_constants.h"

namespace title {

namespace {

using namespace effects_data;

// Allocated on first use and never freed, so references to the tables stay valid until the process
// ends.
ParticleDrawTables& Tables() {
    static ParticleDrawTables* tables = new ParticleDrawTables();
    return *tables;
}

bool HasModel(int32_t definition) {
    return Load32(kParticleDefinitionModels + 4 * uint32_t(definition)) != 0;
}
bool HasTexture(int32_t definition) {
    return Load32(kParticleDefinitionResources + 4 * uint32_t(definition)) != 0;
}

// Also proves the definition index to be in range, so it must come before HasModel or HasTexture,
// which use the index unchecked.
bool Live(const Particle& p) {
    const int32_t definition = p.definitionIndex;
    return p.active && p.aliveMark && p.updatedOnce && definition >= 0 &&
           definition < kMaxParticleDefinitions;
}

void DefaultDrawState(Guest& g) {
    GfxSetTransformConstants(g, MatrixPtr());
    TheGraphicsDevice()->pendingDrawState = 0u;
}

}  // namespace

const ParticleDrawTables& TheParticleDrawTables() { return Tables(); }

void DrawParticles(Guest& g) {
    ParticleDrawTables& t = Tables();
    DefaultDrawState(g);
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 0);
    t.counts.fill(0);

    // The update publishes a whole copy once per frame; this pass reads only
    // that copy, so a particle the main thread is writing is never seen half done.
    const PublishedParticles published;
    const std::span<const Particle> pool = published.particles();
    const auto drawable = [](const Particle& p) {
        if (!Live(p)) return false;
        const int32_t d = p.definitionIndex;
        return HasModel(d) || HasTexture(d);
    };

    int32_t models = 0;
    for (const Particle& p : pool) {
        if (!drawable(p)) continue;
        const int32_t d = p.definitionIndex;
        ++t.counts[size_t(d)];
        if (HasModel(d)) ++models;
    }
    int32_t model_cursor = 0;
    // Quads begin where the models end. With two quads of definition 0 and three models of
    // definition 1, start[1] is 0, start[0] is 3 and drawable becomes 5.
    int32_t quad_cursor = models;
    for (int32_t d = 0; d < kMaxParticleDefinitions; ++d) {
        if (HasModel(d)) {
            t.start[size_t(d)] = model_cursor;
            model_cursor += t.counts[size_t(d)];
        } else if (HasTexture(d)) {
            t.start[size_t(d)] = quad_cursor;
            quad_cursor += t.counts[size_t(d)];
        } else {
            t.start[size_t(d)] = 0;
        }
    }
    t.drawable = quad_cursor;
    for (size_t i = 0; i < pool.size(); ++i) {
        if (!drawable(pool[i])) continue;
        // A reference, so each placement moves the definition's start on by one. Particles of one
        // definition keep their pool order, and afterwards start holds the end of the range.
        int32_t& at = t.start[size_t(int32_t(pool[i].definitionIndex))];
        t.order[size_t(at++)] = int32_t(i);
    }

    ParticleQuadQueue& q = TheParticleQuadQueue();
    // Both counts go back to 0 before queueing, so that the queue holds only this frame's quads.
    q.countHigh = 0;
    q.countLow = 0;
    for (int32_t k = 0; k < t.drawable; ++k) {
        const Particle& p = pool[size_t(t.order[size_t(k)])];
        if (!Live(p)) continue;
        const int32_t d = p.definitionIndex;
        if (HasModel(d))
            DrawParticleModelOf(g, p);
        else if (HasTexture(d))
            QueueParticleQuadOf(g, p);
    }

    // Set again because the model draws come in between and the quads must not depend on the state
    // they leave.
    DefaultDrawState(g);
    DrawParticleQuadBatches(g);
}
TITLE_FUNCTION_SYNTHETIC(DrawParticles);

}  // namespace title
