// Drawing model instances on the recording graphics layer: batches bind their
// material once per run, undrawn batches still move the index range on, and
// weights become the colour constant per material.

#include "generated/default/models/model_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/gfx/vertex_format.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/render_description.h"
#include "tests/gfx/gfx_draw_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using pgl::Op;

// Guest address of the entry that the fixture patches, so that submissions made while drawing are
// recorded by DrawFakeSubmit.
constexpr uint32_t kSubmitRenderableEntry = 0x820dff00;

// The list lives outside the fixture because the patched entry is a plain function with no access
// to it. It therefore outlasts a test, and the ModelDraw constructor has to clear it.
std::vector<uint32_t>& Submitted() {
    static std::vector<uint32_t> objects;
    return objects;
}
void DrawFakeSubmit(Guest&, uint32_t object) { Submitted().push_back(object); }
TITLE_FUNCTION_SYNTHETIC(DrawFakeSubmit);

// Packs a batch word: the material index in bits 16 to 23 and the count in the low 16 bits.
// Batch(5, 3) gives 0x00050003. The masks keep a negative material from spilling into the upper
// byte, so -1 becomes 0xFF.
uint32_t Batch(int32_t material, int32_t triangles) {
    return (uint32_t(material) & 0xFF) << 16 | (uint32_t(triangles) & 0xFFFF);
}

// One recorded indexed draw: where its range starts and how long it is. The defaulted comparison
// lets a test compare whole lists in one expectation.
struct Draw {
    uint32_t first, count;
    bool operator==(const Draw&) const = default;
};

// Builds the least a part needs to be drawn and reads the results back from the recorder's command
// log. Tests clear the log after their setup, so only commands issued by the draw under test are
// counted.
class ModelDraw : public test::GfxDrawFixture {
  protected:
    ModelDraw() {
        Submitted().clear();
        test::PatchFunction(base(), kSubmitRenderableEntry, &TranslatedEntry<&DrawFakeSubmit>);
        mesh = Effect();
        auto source = New<InterleavedMeshPart>();
        source->indexCount = 3000;
        mesh->interleavedSource = source.address();
    }
    // `count` zeroed materials; the first `with_effect` get a shader effect.
    MaterialPtr Materials(uint32_t count, uint32_t with_effect) {
        // with_effect must not exceed count, since the loop writes that many elements into a block
        // sized for count.
        MaterialPtr m(Alloc(count * sizeof(Material)));
        for (uint32_t i = 0; i < with_effect; ++i) m[i].effect = Description().address();
        return m;
    }
    uint32_t Texture() { return New<TextureResource>().address(); }
    // Builds a visible part over the fixture's mesh. Every part made in one test shares that mesh,
    // which lets a test see whether it is applied again.
    InstancePartPtr Part(const std::vector<uint32_t>& batches) {
        auto rd = New<RenderDescription>();
        // One word more than the batches need, so an empty list still asks for a block of non-zero
        // size.
        GuestPtr<be<uint32_t>> words(Alloc(uint32_t(4 * batches.size() + 4)));
        for (size_t i = 0; i < batches.size(); ++i) words[uint32_t(i)] = batches[i];
        rd->batches = words.address();
        rd->batchCount = int32_t(batches.size());
        rd->mesh = mesh.address();
        auto part = New<InstancePart>();
        part->description = rd.address();
        part->visible = 1;
        // Only the address matters here: the fake submit records it, which tells one part's
        // submission from another's.
        part->matrixSource = Alloc(16);
        return part;
    }
    std::vector<Draw> Draws() {
        std::vector<Draw> out;
        for (const auto& c : recorder().Commands())
            if (c.op == Op::kDrawIndexedPrimitive) out.push_back({c.args[2], c.args[3]});
        return out;
    }
    // The weight (element w of pixel c0) of each colour-constant upload.
    std::vector<float> ColourWeights() {
        std::vector<float> out;
        for (const auto& c : recorder().Commands())
            if (c.op == Op::kSetPixelShaderConstants && c.args[0] == 0) out.push_back(c.floats[3]);
        return out;
    }

    GuestPtr<test::GfxTestEffect> mesh;
};

TEST_F(ModelDraw, ARunOfOneMaterialBindsOnceAndUndrawnBatchesStillMoveTheRangeOn) {
    // Material 1 has no effect; index 5 is outside the two materials.
    auto materials = Materials(2, 1);
    materials[0].samplerTextures[0] = Texture();
    const uint32_t replacement = Description().address();
    materials[0].replacementEffect = replacement;
    // Batches 0 and 1 form a run of one material, batches 2 and 3 cannot be drawn, and batch 4
    // returns to material 0.
    auto part = Part({Batch(0, 6), Batch(0, 9), Batch(1, 3), Batch(5, 3), Batch(0, 6)});
    const uint32_t override_matrix = Alloc(64);
    part->overrideMatrix = override_matrix;
    // Reports and commands from the setup are dropped, so the exact counts below belong to the
    // draw alone.
    ClearReports();
    recorder().ClearLog();

    DrawMeshParts(guest(), part, materials.address(), 2, 0);
    // The starts add up the counts of all the batches before: 0, 6, 15, 18, 21. The two undrawn
    // batches contribute 3 each, so the last draw starts at 21 and not at 15.
    EXPECT_EQ(Draws(), (std::vector<Draw>{{0, 6}, {6, 9}, {21, 6}}));
    // Material 0 is drawn three times, yet its texture is bound once; the skipped batches in
    // between do not make it bind again.
    EXPECT_EQ(Count(Op::kSetTexture), 1u);
    EXPECT_EQ(ReportCount(), 1u) << "the material index outside the materials";
    EXPECT_EQ(uint32_t(device_->currentDrawDesc), replacement) << "the replacement effect wins";
    EXPECT_EQ(uint32_t(device_->currentEffect), mesh.address());
    EXPECT_EQ(uint32_t(mesh->applies), 1u);
    EXPECT_EQ(uint32_t(device_->textureMatrices[0]), override_matrix);
    // The part's matrix source is submitted once for the part, not once for each batch.
    EXPECT_EQ(Submitted(), (std::vector<uint32_t>{part->matrixSource}));
    EXPECT_TRUE(ColourWeights().empty()) << "no weight table, no colour constant";

    // Drawn again, the mesh and the matrix are already current.
    recorder().ClearLog();
    DrawMeshParts(guest(), part, materials.address(), 2, 0);
    EXPECT_EQ(uint32_t(mesh->applies), 1u);
    EXPECT_EQ(Count(Op::kSetVertexShaderConstants), 0u);
}

TEST_F(ModelDraw, ATextureWordOfZeroLeavesItsStageBound) {
    auto materials = Materials(2, 2);
    const uint32_t shared = Texture(), third = Texture(), fifth = Texture();
    // Both materials name the same texture for stage 0, while stages 3 and 5 are each set by one
    // material only.
    materials[0].samplerTextures[0] = shared;
    materials[0].samplerTextures[3] = third;
    materials[1].samplerTextures[0] = shared;
    materials[1].samplerTextures[5] = fifth;
    recorder().ClearLog();
    DrawMeshParts(guest(), Part({Batch(0, 3), Batch(1, 3)}), materials.address(), 2, 0);
    // Four non-zero texture words make three binds: stages 0 and 3 for the first material, then
    // stage 5 alone for the second.
    EXPECT_EQ(Count(Op::kSetTexture), 3u) << "the shared texture is not bound again";
    EXPECT_EQ(uint32_t(device_->stageTextures[0]), shared);
    // The second material's word for stage 3 is zero, so the first material's texture is still
    // there afterwards.
    EXPECT_EQ(uint32_t(device_->stageTextures[3]), third);
    EXPECT_EQ(uint32_t(device_->stageTextures[5]), fifth);
    EXPECT_EQ(Draws(), (std::vector<Draw>{{0, 3}, {3, 3}}));
}

TEST_F(ModelDraw, AHiddenPartIssuesNothing) {
    auto part = Part({Batch(0, 3)});
    part->visible = 0;
    // The override matrix gives the part something it could upload, so the empty log shows that
    // visibility is tested before any matrix work.
    part->overrideMatrix = Alloc(64);
    auto materials = Materials(1, 1);
    recorder().ClearLog();
    DrawMeshParts(guest(), part, materials.address(), 1, 0);
    EXPECT_TRUE(recorder().Commands().empty());
    EXPECT_TRUE(Submitted().empty());
}

TEST_F(ModelDraw, WeightsFollowEachMaterialAndTheAxisVectorReturnsAfterThePart) {
    auto table = New<WeightTable>();
    ConstructWeightTable(guest(), table, 2);
    SetWeightTableWeight(guest(), table, 0, 0.25f);
    SetWeightTableWeight(guest(), table, 1, 0.75f);
    auto materials = Materials(2, 2);
    auto part = Part({Batch(0, 3), Batch(0, 3), Batch(1, 3)});
    recorder().ClearLog();
    DrawMeshParts(guest(), part, materials.address(), 2, table.address());
    // Two batches of material 0 share one upload of 0.25, material 1 uploads 0.75, and the closing
    // 1.0 puts the colour back after the part.
    EXPECT_EQ(ColourWeights(), (std::vector<float>{0.25f, 0.75f, 1.0f}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(float(device_->modulateColor[i]), 1.0f);
}

TEST_F(ModelDraw, AnInstanceSubmitsPosesOfAtMost32BonesAndDrawsItsPartsInItsOrder) {
    auto group = New<ModelMeshGroup>();
    group->partCount = 2;
    group->boundMaterials = Materials(1, 1).address();
    group->boundMaterialCount = 1;
    InstancePartPtr parts(Alloc(2 * sizeof(InstancePart)));
    for (uint32_t i = 0; i < 2; ++i) {
        // An instance reads its parts as one contiguous array, while Part makes each in a block of
        // its own, so they are copied into place. Both copies keep pointing to their own
        // description and matrix source.
        std::memcpy(static_cast<void*>((parts + i).get()), Part({Batch(0, 3)}).get(), sizeof(InstancePart));
    }
    GuestPtr<be<int32_t>> order(Alloc(8));
    // The reverse of the natural order, so drawing by array position would give a different
    // submission list.
    order[0] = 1;
    order[1] = 0;
    // 32 is the last bone count whose pose is submitted and 33 the first whose pose is not.
    for (int32_t bones : {32, 33}) {
        SCOPED_TRACE(bones);
        auto pose = New<SkeletonPose>();
        pose->boneCount = bones;
        auto instance = New<ModelInstance>();
        instance->group = group.address();
        instance->pose = pose.address();
        instance->partCount = 2;
        instance->parts = parts.address();
        instance->drawOrder = order.address();
        Submitted().clear();
        recorder().ClearLog();
        DrawModelInstance(guest(), instance);
        // Part 1 comes first because the draw order names it first. With 32 bones the pose goes
        // ahead of both matrix sources; with 33 the list is just these two.
        std::vector<uint32_t> expected{parts[1].matrixSource, parts[0].matrixSource};
        if (bones == 32) expected.insert(expected.begin(), pose.address());
        EXPECT_EQ(Submitted(), expected);
        EXPECT_EQ(Draws().size(), 2u) << "the group's materials";
    }
}

}  // namespace
