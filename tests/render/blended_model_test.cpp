// The blended model: what a 408-byte record gives the instance, the render
// flags around the draw, the variant texture and its substring match, the
// shared handle, and records that would be read past their end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/gfx/render_flags.h"
#include "generated/default/render/objects/blended_model_object.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_slot_allocators.h"
#include "tests/render/model_object_fixture.h"

namespace {

using namespace title;
using namespace title::objects_data;
using test::Fakes;

// The object is constructed with the fixture and destroyed with it, so a test that destroys it
// early must construct it again. Load has to come before a render, because it builds the instance
// and may replace the slot that Write fills.
class BlendedModel : public test::ModelObjectFixture {
  protected:
    BlendedModel() {
        object = New<BlendedModelObject>();
        ConstructBlendedModelObject(guest(), object);
    }
    ~BlendedModel() override { DestroyBlendedModelObject(guest(), object); }

    // Names lie in a table of fixed-size entries, so entry i starts i sizes after the first.
    std::string PartName(uint32_t i) { return Text(kBlendedPartNames + i * kBlendedPartNameSize); }
    std::string VariantName(uint32_t i) {
        return Text(kBlendedVariantTextures + i * kBlendedVariantTextureSize);
    }
    // The model has five parts: body at index 0 and four named parts at 1 to 4. A named part's
    // index is thus one more than its place in the name table, and a lookup that mixed up the two
    // would show. The fifth entry of partIndexes finds no part.
    void Load(uint32_t bones, std::vector<test::FakeMaterial> materials, int32_t selector = 0,
              uint8_t flag = 0, uint32_t shared = 0) {
        Fakes().modelResource =
            MakeModel({"body", PartName(0), PartName(1), PartName(2), PartName(3)}, materials, bones);
        LoadSceneAssetSet(guest(), object, selector, flag, shared);
    }
    // Each weight and bone gets its own number, 0.5 + i and 10 + i, so a swapped or shifted copy
    // fails the comparison.
    void Write(float v) {
        WriteRecord<BlendedModelFrame>(object->base.slot, [&](GuestPtr<BlendedModelFrame> r) {
            r->root = test::Translation(4.0f, 5.0f, 6.0f);
            for (uint32_t i = 0; i < kBlendedModelWeights; ++i) r->weights[i] = 0.5f + float(i);
            for (uint32_t i = 0; i < kBlendedModelBones; ++i)
                r->bones[i] = test::Translation(float(i + 10), 0, 0);
            r->partParameter = v;
        });
    }

    GuestPtr<BlendedModelObject> object;
};

// The three starting states are no flags, both flags the draw needs, and depth write alone. During
// the draw blending and depth-always are on and depth write is off; afterwards only depth write is
// on. The end state is fixed, so the caller's flags are not restored.
TEST_F(BlendedModel, TheRecordReachesTheInstanceAndTheFlagsEndTheSameWhateverTheyWere) {
    // These three constants are stored here because the expected part position is worked out from
    // them.
    StoreF32(kFloatOne, 1.0f);
    StoreF32(kBlendedPartScale, 8.0f);
    StoreF32(kBlendedPartY, 2.0f);
    Load(5, {{"a", ""}, {"b", ""}, {"c", ""}});
    for (uint32_t before :
         {0u, uint32_t(kRenderFlagAlphaBlend | kRenderFlagDepthAlways), uint32_t(kRenderFlagDepthWrite)}) {
        SCOPED_TRACE(before);
        Fakes().draws.clear();
        // Each flag is set or cleared explicitly, since the previous round leaves depth write on.
        for (RenderFlag flag : {kRenderFlagAlphaBlend, kRenderFlagDepthAlways, kRenderFlagDepthWrite})
            GfxSetRenderFlag(guest(), flag, (before & flag) != 0);
        Write(0.25f);
        RenderBlendedModel(guest(), object, 0);
        ASSERT_EQ(Fakes().draws.size(), 1u);
        const uint32_t during = Fakes().draws[0].renderFlags;
        EXPECT_EQ(during & (kRenderFlagAlphaBlend | kRenderFlagDepthAlways | kRenderFlagDepthWrite),
                  kRenderFlagAlphaBlend | kRenderFlagDepthAlways);
        EXPECT_EQ(uint32_t(device_->renderFlags) &
                      (kRenderFlagAlphaBlend | kRenderFlagDepthAlways | kRenderFlagDepthWrite),
                  kRenderFlagDepthWrite);
    }
    const uint32_t instance = object->modelInstance;
    EXPECT_EQ(float(Fakes().draws[0].root.m[14]), 6.0f);
    // World matrices are 64 bytes apart, and m[12] of matrix i must hold the x that Write gave
    // bone i.
    SkeletonPosePtr pose(ModelInstancePtr(instance)->pose);
    for (uint32_t i = 0; i < kBlendedModelBones; ++i)
        EXPECT_EQ(float(GuestPtr<Matrix44>(pose->worldMatrices + 64 * i)->m[12]), float(i + 10));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Weight(instance, i), 0.5f + float(i));
    // The fourth named part moves by (1 - v) x k.
    ASSERT_EQ(int32_t(object->partIndexes[3]), 4);
    // With v = 0.25 the part's x is (1 - 0.25) x 8 = 6, and its y is the stored 2.
    const Matrix44* moved = PartOverride(instance, 4);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(float(moved->m[12]), 0.75f * 8.0f);
    EXPECT_EQ(float(moved->m[13]), 2.0f);
    EXPECT_EQ(int32_t(object->partIndexes[4]), -1);
    // A count of zero shows that each render gave back the read lock it took on the table.
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
}

TEST_F(BlendedModel, TheVariantTextureFollowsSelectorAndFlagAndReplacesMatchingStageZeroNames) {
    const std::string match = Text(kBlendedTextureMatch);
    struct Case {
        int32_t selector;
        uint8_t flag;
        uint32_t variant;
    };
    // A set flag gives variant 2 whatever the selector is. Without it, selector 0 gives variant 1
    // and the others tried, -1 included, give variant 0.
    for (const Case c : {Case{0, 0, 1}, Case{3, 0, 0}, Case{-1, 0, 0}, Case{0, 1, 2}, Case{5, 1, 2}}) {
        SCOPED_TRACE(c.selector * 10 + c.flag);
        // The texture must be registered before Load, which is where the variant is looked up.
        const uint32_t texture = Texture(VariantName(c.variant));
        // The match is a substring test on the stage-zero name: it hits in the middle of a longer
        // name and on the name alone. A different name and an empty one keep their sampler at 0.
        Load(0, {{"plain", "wood"}, {"unnamed", ""}, {"inside", "x" + match + "y"}, {"front", match}},
             c.selector, c.flag);
        const uint32_t instance = object->modelInstance;
        EXPECT_EQ(uint32_t(OwnMaterial(instance, 0)->samplerTextures[0]), 0u);
        EXPECT_EQ(uint32_t(OwnMaterial(instance, 1)->samplerTextures[0]), 0u);
        EXPECT_EQ(uint32_t(OwnMaterial(instance, 2)->samplerTextures[0]), texture);
        EXPECT_EQ(uint32_t(OwnMaterial(instance, 3)->samplerTextures[0]), texture);
    }
}

// The two limits act differently: surplus materials are skipped and the model can still be drawn,
// while a pose with too many bones stops the whole draw.
TEST_F(BlendedModel, RecordsAndCountsThatWouldReadPastTheirRoomAreCut) {
    // Six weighted materials: only the record's four weights are applied.
    Load(5, {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}, {"f", ""}});
    Write(1.0f);
    RenderBlendedModel(guest(), object, 0);
    const uint32_t instance = object->modelInstance;
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Weight(instance, i), 0.5f + float(i));
    EXPECT_EQ(Weight(instance, 4), 1.0f) << "left at its start value";
    EXPECT_EQ(Weight(instance, 5), 1.0f);
    // A pose of six bones would read a sixth matrix past the five.
    Fakes().draws.clear();
    Load(6, {});
    Write(1.0f);
    RenderBlendedModel(guest(), object, 0);
    EXPECT_TRUE(Fakes().draws.empty());
    // The refused draw must release the table's read lock as well.
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
}

// A shared handle passed to Load takes the place of the object's own slot, which is freed at once.
// The object does not own the shared one, so destroying the object leaves it allocated.
TEST_F(BlendedModel, ASharedHandleStaysAllocatedAndAMissingModelDrawsNothing) {
    const uint32_t own = object->base.slot;
    const uint32_t shared = AllocateBlendedModelSlot(guest(), table);
    Fakes().modelResource = 0;
    LoadSceneAssetSet(guest(), object, 0, 0, shared);
    EXPECT_EQ(SlotState(own), 0u);
    EXPECT_EQ(uint32_t(object->base.slot), shared);
    EXPECT_EQ(uint32_t(object->modelInstance), 0u);
    Write(0.0f);
    RenderBlendedModel(guest(), object, 0);
    EXPECT_TRUE(Fakes().draws.empty());
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
    DestroyBlendedModelObject(guest(), object);
    EXPECT_EQ(SlotState(shared), kRenderSlotAllocated);
    // The fixture's destructor destroys the object once more, so it needs a constructed one again.
    ConstructBlendedModelObject(guest(), object);
}

}  // namespace
