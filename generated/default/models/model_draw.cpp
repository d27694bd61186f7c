/*
 * Walks an instance's parts in draw order and turns their batches into triangle draws.
 * DrawModelInstance sends the pose and lights, settles on one material array with its count, and
 * hands both to DrawMeshParts for each part it reaches. DrawMeshParts compares what a part needs
 * with what the device already holds and makes the matrix, mesh, texture and colour calls where
 * they differ. A running triangle offset links the batches of a part, so their order in the list
 * matters.
 */
#include "generated/default/models/model_draw.h"

#include <algorithm>

#include "generated/default/core/assert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/models/lighting_data.h"
#include "generated/default/models/lighting_upload.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/render_description.h"

namespace title {
namespace {

constexpr uint32_t kSubmitRenderableEntry = 0x820dff00;
// Equals the length of ModelInstance::lights, which keeps the light loop inside that array.
constexpr uint32_t kInstanceLightSlots = 5;
constexpr int32_t kColourAxisPreset = 2;

void SubmitRenderableObject(Guest& g, uint32_t object) { CallGuest(g, kSubmitRenderableEntry, object); }

// Sets the colour constant to `v` unless the device already holds those values.
void SetColourIfChanged(Guest& g, GraphicsDevicePtr d, FloatPtr v) {
    for (int i = 0; i < 4; ++i) {
        // Written as a negated equality so that a NaN component counts as different. One differing
        // component is enough to send all four.
        if (!(float(v[i]) == float(d->modulateColor[i]))) {
            CallGuest(g, GuestAddressOf<&GfxSetColorConstants>(), v.address());
            return;
        }
    }
}

}  // namespace

void DrawModelInstance(Guest& g, ModelInstancePtr instance) {
    const SkeletonPosePtr pose(instance->pose);
    if (pose && int32_t(pose->boneCount) <= kSubmittedBoneLimit) SubmitRenderableObject(g, pose.address());

    // A negative count becomes 0 and a large one becomes 5: -1 uploads nothing, 3 uploads slots 0
    // to 2, and 9 uploads slots 0 to 4.
    const uint32_t lights =
        std::min<uint32_t>(uint32_t(std::max<int32_t>(instance->lightCount, 0)), kInstanceLightSlots);
    for (uint32_t i = 0; i < lights; ++i) UploadModelShaderConstants(g, instance->lights[i], i, 1, 1);

    const ModelMeshGroupPtr group(instance->group);
    uint32_t materials = instance->materials;
    int32_t count = instance->materialCount;
    // The count has to come from the same place as the array: InitModelInstance leaves the
    // instance's own count at -1, and DrawMeshParts bounds its material indices by this number.
    if (!materials && group) {
        materials = group->boundMaterials;
        count = group->boundMaterialCount;
    }

    // Parts missing after a failed allocation (fewer parts than the group, or
    // no draw order) are not drawn; an order entry outside the parts neither.
    const int32_t parts =
        group ? std::min(int32_t(uint32_t(group->partCount)), int32_t(instance->partCount)) : 0;
    const GuestPtr<be<int32_t>> order(instance->drawOrder);
    if (!order) return;
    for (int32_t j = 0; j < parts; ++j) {
        const int32_t index = order[uint32_t(j)];
        if (index < 0 || index >= int32_t(instance->partCount)) continue;
        DrawMeshParts(g, InstancePartPtr(instance->parts) + index, materials, count, instance->weightTable);
    }
}
TITLE_FUNCTION(0x821220d0, DrawModelInstance);

void DrawMeshParts(Guest& g, InstancePartPtr part, uint32_t materials, int32_t count, uint32_t table) {
    if (!part->visible) return;
    if (const uint32_t source = part->matrixSource) SubmitRenderableObject(g, source);

    GraphicsDevicePtr d = TheGraphicsDevice();
    // 0 takes part in the comparison, so a part without an override replaces the matrix left by
    // the part before it.
    const uint32_t override_matrix = part->overrideMatrix;
    if (uint32_t(d->textureMatrices[0]) != override_matrix)
        CallGuest(g, GuestAddressOf<&GfxSetTextureMatrixConstant>(), override_matrix, 0u);

    const RenderDescriptionPtr rd(part->description);
    if (!rd) return;
    if (uint32_t(rd->mesh) != uint32_t(d->currentEffect))
        CallGuest(g, GuestAddressOf<&GfxBindRenderEffect>(), uint32_t(rd->mesh));

    StackBuffer colour(g, 16);
    const FloatPtr v(colour.address());
    // Batches of 10, 4 and 6 triangles start at 0, 10 and 14; the third still starts at 14 when
    // the second is skipped.
    uint32_t first = 0;
    // The material set up last in this call. Starting from 0 makes the part's first drawn batch
    // set up its material; following batches with the same material go straight to the draw.
    uint32_t last = 0;
    bool weighted = false;
    const int32_t batches = rd->batchCount;
    const GuestPtr<be<uint32_t>> words(rd->batches);
    for (int32_t b = 0; b < batches; ++b) {
        const uint32_t word = words[uint32_t(b)];
        const int32_t m = BatchMaterialIndex(word);
        const int32_t n = BatchTriangleCount(word);
        // The unsigned comparison also rejects a negative index, which turns into a very large
        // number.
        const bool inside = uint32_t(m) < uint32_t(count);
        AssertMsg(g, inside, lighting_data::kMaterialIndexFormat, m, count);
        const uint32_t mat_address = materials + uint32_t(sizeof(Material)) * uint32_t(m);
        if (!inside) {
            first += uint32_t(n);
            continue;
        }
        if (mat_address != last) {
            const MaterialPtr mat(mat_address);
            if (!mat->effect) {
                first += uint32_t(n);
                continue;
            }
            const uint32_t effect =
                mat->replacementEffect ? uint32_t(mat->replacementEffect) : uint32_t(mat->effect);
            for (uint32_t s = 0; s < kSamplerStages; ++s) {
                const uint32_t texture = mat->samplerTextures[s];
                // A zero texture leaves its stage as it is.
                if (texture && texture != uint32_t(d->stageTextures[s]))
                    CallGuest(g, GuestAddressOf<&GfxSetTexture>(), texture, s);
            }
            d->currentDrawDesc = effect;
            CallGuest<uint32_t>(g, GuestAddressOf<&GfxCommitDrawState>());
            last = mat_address;
            if (table) {
                // The preset fills `v` afresh, then the weight replaces component 0. The table
                // shares the materials' index, since BuildWeightTable makes one entry per bound
                // material.
                Vec4SetAxis(g, v, kColourAxisPreset);
                weighted = true;
                v[0] = GetWeightTableWeight(g, WeightTablePtr(table), m);
                SetColourIfChanged(g, d, v);
            }
        }
        CallGuest(g, GuestAddressOf<&GfxDrawTriangles>(), kModelDrawFormat, first, uint32_t(n));
        first += uint32_t(n);
    }
    // Without this the last material's weight would stay in the colour constant for the next part.
    if (weighted) {
        Vec4SetAxis(g, v, kColourAxisPreset);
        SetColourIfChanged(g, d, v);
    }
}
TITLE_FUNCTION(0x82122918, DrawMeshParts);

}  // namespace title
