/*
 * Builds the matrix that places a particle and draws the particle as its definition's model.
 * DrawParticleModel turns a pool index into a record; DrawParticleModelOf composes scale, rotation
 * and translation in a stack block, stores the result as the root of the model's pose, updates the
 * pose, and only then sets colour and render flags and draws. ComposeScaleRotateTranslate makes a
 * similar product from separate vectors. Vectors are rows, so the leftmost factor of a product
 * acts first.
 */
#include "generated/default/effects/particle_model_draw.h"

#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/particle_draw_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/models/model_draw.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/render_frame.h"

namespace title {

namespace {

using namespace effects_data;

// M = M x R, or M = R x M when `left`.
void MultiplyInto(Guest& g, MatrixPtr m, MatrixPtr r, MatrixPtr scratch, bool left) {
    // The product is formed in scratch and copied back, because m is itself an operand and must
    // stay intact while it is read.
    if (left)
        MatrixMultiply(g, scratch, r, m);
    else
        MatrixMultiply(g, scratch, m, r);
    *m = *scratch;
}

}  // namespace

MatrixPtr ComposeScaleRotateTranslate(Guest& g, MatrixPtr out, FloatPtr scale, FloatPtr angles,
                                      FloatPtr translation, MatrixPtr middle) {
    StackBuffer block(g, 5 * sizeof(Matrix44));
    const MatrixPtr t = block.As<Matrix44>();
    const MatrixPtr r(t.address() + 64);
    const MatrixPtr s(t.address() + 128);
    const MatrixPtr sr(t.address() + 192);
    MatrixPtr mid(t.address() + 256);
    if (middle)
        mid = middle;
    else
        MatrixInit(g, mid, MatrixModeIdentity);
    MatrixSetTransform(g, t, MatrixModeTranslate, translation[0], translation[1], translation[2]);
    MatrixSetTransform(g, r, MatrixModeRotateXYZ, angles[0], angles[1], angles[2]);
    MatrixSetTransform(g, s, MatrixModeScale, scale[0], scale[1], scale[2]);
    MatrixMultiply(g, sr, s, r);
    // sr x middle goes into r, which is no longer needed.
    MatrixMultiply(g, r, sr, mid);
    // out is written last, after every input has been read, so it may share storage with one of
    // them.
    MatrixMultiply(g, out, r, t);
    return out;
}
TITLE_FUNCTION_SYNTHETIC(ComposeScaleRotateTranslate);

void DrawParticleModelOf(Guest& g, const Particle& p) {
    const int32_t definition = p.definitionIndex;
    if (definition < 0 || definition >= kMaxParticleDefinitions) return;
    const ModelInstancePtr model(Load32(kParticleDefinitionModels + 4 * uint32_t(definition)));
    if (!model) return;

    StackBuffer block(g, 3 * sizeof(Matrix44) + 16);
    const MatrixPtr m = block.As<Matrix44>();
    const MatrixPtr r(m.address() + 64);
    const MatrixPtr scratch(m.address() + 128);
    const FloatPtr colour(m.address() + 192);

    const float scale = p.scale;
    MatrixSetTransform(g, m, MatrixModeScale, scale, scale, scale);
    if (p.faceVelocity) {
        // Scale, then a turn about y, then one about z; rotation[0] plays no part on this path.
        MatrixSetTransform(g, r, MatrixModeRotateY, p.rotation[1], 0.0f, 0.0f);
        MultiplyInto(g, m, r, scratch, false);
        MatrixSetTransform(g, r, MatrixModeRotateZ,
                           float(p.rotation[2]) + LoadF32(kParticleModelFacingOffset), 0.0f, 0.0f);
        MultiplyInto(g, m, r, scratch, false);
    } else if (!p.fixedOrientation) {
        const float low = LoadF32(kParticleModelBandLow);
        const float high = LoadF32(kParticleModelBandHigh);
        constexpr int32_t kModes[3] = {MatrixModeRotateX, MatrixModeRotateY, MatrixModeRotateZ};
        // An angle from low to high inclusive counts as no turn and skips its multiply. The others
        // go on the left, so with all three the product is Z x Y x X x S: a vertex turns about z
        // first, the reverse of the loop's order.
        for (int axis = 0; axis < 3; ++axis) {
            const float angle = p.rotation[axis];
            if (!(angle > high || angle < low)) continue;
            MatrixSetTransform(g, r, kModes[axis], angle, 0.0f, 0.0f);
            MultiplyInto(g, m, r, scratch, true);
        }
    }
    MatrixSetTransform(g, r, MatrixModeTranslate, p.position[0], p.position[1], p.position[2]);
    MultiplyInto(g, m, r, scratch, false);

    const SkeletonPosePtr pose(model->pose);
    if (pose) {
        pose->root = *m;
        // Through the entries, so that a hook at either is what runs.
        CallGuest(g, GuestAddressOf<&UpdateSkeletonPose>(), pose.address(), 1u);
    }

    // fade goes in the alpha place, the first of the four; the record's tint is not used for
    // models.
    colour[0] = float(p.fade);
    colour[1] = 1.0f;
    colour[2] = 1.0f;
    colour[3] = 1.0f;
    SetColorConstantsIfChanged(g, colour);
    GfxSetRenderFlag(g, kRenderFlagNoCull, 0);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
    if (!(uint32_t(TheGraphicsDevice()->renderFlags) & kRenderFlagDepthWrite))
        GfxSetRenderFlag(g, kRenderFlagDepthWrite, 1);
    CallGuest(g, GuestAddressOf<&DrawModelInstance>(), model.address());
}

void DrawParticleModel(Guest& g, int32_t index) {
    // Checked here so that a bad index returns quietly instead of reaching GetParticle's
    // assertion.
    if (index < 0 || index >= kMaxParticles) return;
    DrawParticleModelOf(g, *GetParticle(g, index));
}
TITLE_FUNCTION_SYNTHETIC(DrawParticleModel);

}  // namespace title
