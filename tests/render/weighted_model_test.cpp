// The weighted model: the slot sized by the model's bone count, handles handed
// in, the frames that are skipped, the render state of each mode, and the
// mode-10 label texture of each side.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/render_slot_creators.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/weighted_model_object.h"
#include "tests/render/model_object_fixture.h"

namespace {

using namespace title;
using namespace title::objects_data;
using test::Fakes;

// Tests load a model with Load, publish a pose with Write and then render. Loading comes first,
// because it may replace the slot that Write fills.
class WeightedModel : public test::ModelObjectFixture {
  protected:
    WeightedModel() { object = Make(); }
    // Destroys every object still listed in made. A test that destroys one by hand must take it
    // off the list, or it would be destroyed twice.
    ~WeightedModel() override {
        for (auto o : made) DestroyWeightedModelObject(guest(), o);
    }
    WeightedModelObjectPtr Make() {
        auto o = New<WeightedModelObject>();
        ConstructWeightedModelObject(guest(), o);
        made.push_back(o);
        return o;
    }
    // Installs a fake model with the given materials and bone count, then loads it for side 0. A
    // handle of 0 means none is handed in, so the object gets a slot of its own.
    void Load(WeightedModelObjectPtr o, int32_t mode, uint32_t bones, uint32_t handle = 0,
              std::vector<test::FakeMaterial> materials = {{"a", ""}, {"b", ""}, {"c", ""}}) {
        Fakes().modelResource = MakeModel({"root"}, materials, bones);
        LoadSceneModelByMode(guest(), o, mode, 0, handle);
    }
    // Fills the root, the weights and the first bone matrix only; the count is written as given,
    // so a test can publish a count that does not match the model. Weight i is 0.25 * (i + 1):
    // 0.25, 0.5, 0.75 and so on.
    void Write(WeightedModelObjectPtr o, int32_t count) {
        WriteRecord<WeightedModelFrame>(o->base.slot, [&](GuestPtr<WeightedModelFrame> r) {
            r->matrixCount = count;
            r->root = test::Translation(1.0f, 2.0f, 3.0f);
            for (uint32_t i = 0; i < kWeightedModelWeights; ++i) r->weights[i] = 0.25f * float(i + 1);
            r->bones[0] = test::Translation(7.0f, 0.0f, 0.0f);
        });
    }
    // The low 16 bits of a handle index the table's sizes.
    uint32_t SlotBytes(WeightedModelObjectPtr o) { return table->sizes[uint32_t(o->base.slot) & 0xFFFF]; }

    WeightedModelObjectPtr object;
    std::vector<WeightedModelObjectPtr> made;
};

TEST_F(WeightedModel, TheOwnSlotIsResizedToTheBoneCountsCapacityClass) {
    struct Case {
        uint32_t bones, bytes;
    };
    // The cases sit on both sides of the capacity steps. A matrix takes 64 bytes, and 964 bytes
    // hold 12 of them beside 196 bytes of other data. So 2244 holds 32, since (2244 - 196) / 64 =
    // 32, and by the same sum 4292 holds 64, 6340 holds 96 and 10436 holds 160.
    for (const Case c : {Case{0, 964}, Case{12, 964}, Case{13, 2244}, Case{32, 2244}, Case{33, 4292},
                         Case{64, 4292}, Case{96, 6340}, Case{97, 10436}, Case{160, 10436}}) {
        SCOPED_TRACE(c.bones);
        auto o = Make();
        // Taken after construction, so it already counts the constructor's slot. An unchanged
        // count after the load means that one slot was released for the one gained.
        const uint32_t used = table->used_count;
        Load(o, 0, c.bones);
        EXPECT_EQ(SlotBytes(o), c.bytes);
        EXPECT_EQ(uint32_t(table->used_count), used) << "the constructor's slot went back";
        EXPECT_EQ(o->ownsSlot, 1);
        EXPECT_EQ(int32_t(o->weightCount), 3);
    }
}

TEST_F(WeightedModel, AHandleHandedInReplacesTheOwnSlotAndIsNeverReleased) {
    const uint32_t own = object->base.slot;
    const uint32_t shared = CreateHandleObject964(guest(), table);
    // The model has 40 bones, which would give an own slot of 4292 bytes, yet the 964-byte handle
    // is taken as it is.
    Load(object, 0, 40, shared);
    EXPECT_EQ(uint32_t(object->base.slot), shared);
    EXPECT_EQ(object->ownsSlot, 0);
    EXPECT_EQ(SlotState(own), 0u) << "the own slot was released first";
    DestroyWeightedModelObject(guest(), object);
    // The object was destroyed just above, so the fixture's destructor must not see it again.
    made.clear();
    // Still allocated after the object has gone: whoever created the handle has to release it.
    EXPECT_EQ(SlotState(shared), kRenderSlotAllocated);
}

// The matrix count must be positive and fit the slot, and the model's bones must fit it too.
// Counts of 0, -3, 13 and 200 therefore draw nothing with a 12-matrix slot, while 12 does. A model
// without bones still draws with a count of 1. The lock has to be released on the skipped frames
// as well as the drawn ones.
TEST_F(WeightedModel, FramesOutsideTheCountsOrTheSlotDrawNothingAndUnlock) {
    struct Case {
        int32_t count;
        uint32_t bones;
        bool drawn;
    };
    // A 964-byte slot holds 12 matrices; a shared 964-byte handle keeps that
    // capacity whatever the model's bone count.
    for (const Case c : {Case{0, 12, false}, Case{200, 12, false}, Case{-3, 12, false}, Case{13, 12, false},
                         Case{12, 12, true}, Case{1, 0, true}}) {
        SCOPED_TRACE(c.count);
        Fakes().draws.clear();
        auto o = Make();
        Load(o, 0, c.bones);
        Write(o, c.count);
        RenderWeightedModel(guest(), o, 0);
        EXPECT_EQ(Fakes().draws.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
        EXPECT_EQ(SlotState(o->base.slot), kRenderSlotAllocated);
    }
    Fakes().draws.clear();
    auto o = Make();
    // The record's count of 12 fits the slot here, so only the model's 13 bones can stop the draw.
    Load(o, 0, 13, CreateHandleObject964(guest(), table));
    Write(o, 12);
    RenderWeightedModel(guest(), o, 0);
    EXPECT_TRUE(Fakes().draws.empty()) << "13 bones do not fit a 12-matrix record";
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
}

TEST_F(WeightedModel, TheRecordPosesTheModelAndSetsItsWeights) {
    Load(object, 0, 1);
    Write(object, 1);
    RenderWeightedModel(guest(), object, 0);
    ASSERT_EQ(Fakes().draws.size(), 1u);
    // Element 13 is the y translation of the root, 2 in the record, and element 12 further down is
    // the x translation of the first bone, 7.
    EXPECT_EQ(float(Fakes().draws[0].root.m[13]), 2.0f);
    const uint32_t instance = object->modelInstance;
    SkeletonPosePtr pose(ModelInstancePtr(instance)->pose);
    EXPECT_EQ(float(GuestPtr<Matrix44>(pose->worldMatrices)->m[12]), 7.0f);
    // The three weights must arrive in order as 0.25, 0.5 and 0.75.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Weight(instance, i), 0.25f * float(i + 1));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(WeightedModel, EachModeDrawsUnderItsRenderStateAndRestoresTheSame) {
    struct Case {
        int32_t mode;
        uint32_t during;  // of the flags 1, 8, 16, 256
        uint32_t alpha_after;
    };
    // Alpha blend and depth write are left out of this mask, because they are checked on their own
    // below.
    const uint32_t watched =
        kRenderFlagNoCull | kRenderFlagBlendAlpha | kRenderFlagBlendAdditive | kRenderFlagDepthAlways;
    const Case cases[] = {
        {0, kRenderFlagBlendAlpha, kRenderFlagAlphaBlend},
        {1, kRenderFlagBlendAdditive, kRenderFlagAlphaBlend},
        {10, kRenderFlagDepthAlways | kRenderFlagBlendAlpha | kRenderFlagNoCull, kRenderFlagAlphaBlend},
        {11, kRenderFlagDepthAlways | kRenderFlagBlendAlpha | kRenderFlagNoCull, 0},
        {12, kRenderFlagDepthAlways | kRenderFlagBlendAlpha, kRenderFlagAlphaBlend},
        {5, kRenderFlagDepthAlways | kRenderFlagBlendAdditive | kRenderFlagNoCull, kRenderFlagAlphaBlend},
    };
    // Mode 5 has no model of its own in the image: give it one.
    Store32(kWeightedModelPaths + 4 * 5, GuestText("models/other"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Fakes().draws.clear();
        auto o = Make();
        Load(o, c.mode, 1);
        // Depth write starts on and alpha blend off, the reverse of what the draw needs, so the
        // checks during the draw show that the render changed both.
        GfxSetRenderFlag(guest(), kRenderFlagDepthWrite, 1);
        GfxSetRenderFlag(guest(), kRenderFlagAlphaBlend, 0);
        Write(o, 1);
        RenderWeightedModel(guest(), o, 0);
        ASSERT_EQ(Fakes().draws.size(), 1u);
        // The flags as the fake draw saw them, not as they stand after the render.
        const uint32_t during = Fakes().draws[0].renderFlags;
        EXPECT_EQ(during & watched, c.during);
        EXPECT_EQ(during & kRenderFlagDepthWrite, 0u);
        EXPECT_NE(during & kRenderFlagAlphaBlend, 0u);
        const uint32_t after = device_->renderFlags;
        // Mode 11 is the one case here that leaves alpha blend off; the others leave it on
        // although it was off before the render.
        EXPECT_EQ(after & kRenderFlagAlphaBlend, c.alpha_after);
        // Whatever the mode used, the same state remains: blend alpha set, and no-cull, additive
        // and depth-always clear.
        EXPECT_EQ(after & watched, kRenderFlagBlendAlpha);
        EXPECT_NE(after & kRenderFlagDepthWrite, 0u);
    }
}

TEST_F(WeightedModel, Mode10WearsTheLabelTextureOfTheSidesTeamWord) {
    auto block = New<SharedRecordBlock>();
    block->team_words[0] = 3;
    // The two sides get different words, so a lookup with the wrong side would ask for a different
    // label.
    block->team_words[1] = 7;
    Store32(app_data::kSharedRecordBlockPointer, block.address());
    const std::string label = "teams/" + Text(GetIndexLabel(guest(), 7)) + "_logo";
    const uint32_t texture = Texture(label);
    const std::string labelled = Text(kWeightedLabelMaterialTexture);
    // The first load is for side 0. Its texture requests are cleared below, so the list checked
    // afterwards holds those of the side 1 load alone.
    Load(object, 10, 1, 0, {{"a", labelled}, {"b", "other"}, {"c", ""}});
    Fakes().textureNames.clear();
    LoadSceneModelByMode(guest(), object, 10, 1, 0);
    // Exactly one request: side 1 has word 7, and the label of index 7 forms the name.
    EXPECT_EQ(Fakes().textureNames, (std::vector<std::string>{label}));
    const uint32_t instance = object->modelInstance;
    // Only the material whose texture name matches the label placeholder receives the texture;
    // material 1, named "other", keeps an empty sampler.
    EXPECT_EQ(uint32_t(OwnMaterial(instance, 0)->samplerTextures[0]), texture);
    EXPECT_EQ(uint32_t(OwnMaterial(instance, 1)->samplerTextures[0]), 0u);
    // Cleared so that the global does not go on pointing at this test's block.
    Store32(app_data::kSharedRecordBlockPointer, 0);
}

TEST_F(WeightedModel, AModeWithoutAModelKeepsTheSlotAndDrawsNothing) {
    const uint32_t own = object->base.slot;
    for (int32_t mode : {0, 2, 13, -1}) {
        SCOPED_TRACE(mode);
        // Mode 0 has its resource missing, while for 2, 13 and -1 a model is on offer and must not
        // be used. Either way the load ends without an instance.
        Fakes().modelResource = mode == 0 ? 0u : MakeModel({}, {}, 40);
        LoadSceneModelByMode(guest(), object, mode, 0, CreateHandleObject964(guest(), table));
        EXPECT_EQ(uint32_t(object->modelInstance), 0u);
        // The handle handed in is not adopted either: without a model the object keeps the slot it
        // was constructed with.
        EXPECT_EQ(uint32_t(object->base.slot), own);
        Write(object, 1);
        RenderWeightedModel(guest(), object, 0);
        EXPECT_TRUE(Fakes().draws.empty());
        EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
    }
}

}  // namespace

namespace {

using namespace title;
using test::Fakes;

// Has no object ready-made, because the test has to take the slot away between construction and
// loading.
class WeightedModelWithoutASlot : public test::ModelObjectFixture {};

TEST_F(WeightedModelWithoutASlot, AnObjectThatGotNoSlotHasNothingToReleaseWhenItLoads) {
    // A constructor that found no free slot keeps the no-slot handle; the
    // loader must not wait for that "slot" to be released.
    for (uint32_t handle : {0u, 1u}) {
        // The value only selects the branch: 0 loads without a handle, and 1 creates a real handle
        // to pass in.
        SCOPED_TRACE(handle);
        auto o = New<WeightedModelObject>();
        ConstructWeightedModelObject(guest(), o);
        // The constructor did get a slot here, so it is returned before the handle is overwritten.
        // This leaves the object as if the table had been full, without leaking the slot.
        ReleaseRenderSlot(guest(), table, o->base.slot);
        o->base.slot = kNoRenderSlotHandle;
        Fakes().modelResource = MakeModel({}, {}, 40);
        const uint32_t given = handle ? CreateHandleObject964(guest(), table) : 0u;
        LoadSceneModelByMode(guest(), o, 0, 0, given);
        if (given) {
            EXPECT_EQ(uint32_t(o->base.slot), given);
        } else {
            // 40 bones lie between 33 and 64, so the new own slot has the 4292-byte capacity.
            EXPECT_EQ(uint32_t(table->sizes[uint32_t(o->base.slot) & 0xFFFF]), 4292u);
        }
        DestroyWeightedModelObject(guest(), o);
    }
}

}  // namespace
