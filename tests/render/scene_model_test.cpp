// The scene model: suppressed by the manager's view mode, a record without a
// pose, the replacement description by pass, the placement that reaches the
// object-matrix registers, its material dressing and its loader's slot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/core/math_matrix.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/scene_model_object.h"
#include "generated/default/render/render_slot_allocators.h"
#include "tests/render/model_object_fixture.h"

namespace {

using namespace title;
using namespace title::objects_data;
using test::Fakes;

// Registers the names the scene model looks up before the object is built, and destroys the object
// with the fixture. A test that expects a draw calls Load, then Write, then RenderSceneModel,
// since a render needs both an instance and a valid record.
class SceneModel : public test::ModelObjectFixture {
  protected:
    SceneModel() {
        // The names sit in guest data at a stride of 32 bytes, so material 2 is read at offset 64.
        for (uint32_t i = 0; i < 3; ++i) materials.push_back({Text(kSceneModelMaterials + 32 * i), ""});
        extra = Description(Text(kSceneModelDescriptions + 3 * 32));
        // Only the first light name is registered, which is why each render below uploads one
        // light.
        light_a = Light(Text(kSceneModelLights));
        object = New<SceneModelObject>();
        ConstructSceneModelObject(guest(), object);
    }
    ~SceneModel() override { DestroySceneModelObject(guest(), object); }

    // Handle 0 keeps the object's own slot; another handle is taken over in its place.
    void Load(uint8_t variant, uint32_t handle = 0, uint32_t bones = 4) {
        Fakes().modelResource = MakeModel({"body"}, materials, bones);
        LoadSceneAssets(guest(), object, variant, handle);
    }
    void Write(uint8_t valid, float turn = 0.0f) {
        // Writes through the object's current slot, so after a handle was adopted the record lands
        // in the shared slot.
        WriteRecord<SceneModelFrame>(object->base.base.slot, [&](GuestPtr<SceneModelFrame> r) {
            r->position[0] = 1.0f;
            r->position[1] = 2.0f;
            r->position[2] = 3.0f;
            r->turn = turn;
            r->valid = valid;
        });
    }
    // An early return must still give back its read lock; a leaked one would make a later release
    // of the slot wait.
    void ExpectNothingDrawn() {
        EXPECT_TRUE(Fakes().draws.empty());
        EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
    }

    std::vector<test::FakeMaterial> materials;
    uint32_t extra = 0;
    uint32_t light_a = 0;
    GuestPtr<SceneModelObject> object;
};

TEST_F(SceneModel, ViewModeOneAndARecordWithoutAPoseDrawNothing) {
    Load(0);
    // The record is valid, so the view mode is the one reason for drawing nothing. It is reset
    // before the next case to keep the causes apart.
    Write(1);
    manager->view_mode = 1u;
    RenderSceneModel(guest(), object, 0);
    ExpectNothingDrawn();
    manager->view_mode = 0u;
    Write(0);
    RenderSceneModel(guest(), object, 0);
    ExpectNothingDrawn();
    // A pose of more bones than the record carries.
    Load(0, 0, 109);
    Write(1);
    RenderSceneModel(guest(), object, 0);
    ExpectNothingDrawn();
}

TEST_F(SceneModel, PassOneGivesEveryMaterialTheReplacementDescriptionAndPassZeroClearsIt) {
    Load(0);
    EXPECT_EQ(uint32_t(object->extraDescription), extra);
    const uint32_t instance = object->base.modelInstance;
    // Going 1, 0, 1 shows that pass 0 really removes what pass 1 set, and that it can be set again
    // afterwards.
    for (uint32_t pass : {1u, 0u, 1u}) {
        Write(1);
        RenderSceneModel(guest(), object, pass);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(uint32_t(OwnMaterial(instance, i)->replacementEffect), pass == 1 ? extra : 0u) << pass;
    }
    ASSERT_EQ(Fakes().uploads.size(), 3u) << "only the light that was found";
    EXPECT_EQ(Fakes().uploads[0], (std::vector<uint32_t>{light_a, 0, 0, 1}));
}

TEST_F(SceneModel, ScaledTurnedAndMovedTheMatrixReachesThePoseAndTheObjectRegisters) {
    StoreF32(kSceneModelScale, 2.0f);
    StoreF32(kSceneModelScaleChosen, 3.0f);
    StoreF32(kSceneModelBaseTurn, 0.5f);
    for (uint8_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        Fakes().draws.clear();
        Load(variant);
        Write(1, 0.25f);
        RenderSceneModel(guest(), object, 0);
        ASSERT_EQ(Fakes().draws.size(), 1u);
        auto s = New<Matrix44>();
        auto r = New<Matrix44>();
        auto t = New<Matrix44>();
        const float k = variant ? 3.0f : 2.0f;
        MatrixSetTransform(guest(), s, MatrixModeScale, k, k, k);
        // 0.75 is the base turn of 0.5 plus 0.25 from the record.
        MatrixSetTransform(guest(), r, MatrixModeRotateY, 0.75f, 0, 0);
        MatrixSetTransform(guest(), t, MatrixModeTranslate, 1.0f, 2.0f, 3.0f);
        // The inner product, scale times turn, goes into a scratch matrix; the outer one
        // multiplies that by the move and overwrites s with the result.
        MatrixMultiply(guest(), s, MatrixPtr(MatrixMultiply(guest(), New<Matrix44>(), s, r)), t);
        const std::vector<float> uploaded = ObjectMatrixUpload();
        ASSERT_EQ(uploaded.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            // The expected matrix comes from the title's own matrix functions, so the floats are
            // compared exactly.
            EXPECT_EQ(float(Fakes().draws[0].root.m[i]), float(s->m[i])) << i;
            EXPECT_EQ(uploaded[i], float(s->m[i])) << i;
        }
    }
}

TEST_F(SceneModel, TheLoaderDressesTheNamedMaterialsAndSkipsOnesTheModelLacks) {
    for (uint32_t i = 0; i < 8; ++i) Texture(Text(kSceneModelTextures + 32 * i));
    const uint32_t d2 = Description(Text(kSceneModelDescriptions + 32));
    materials.erase(materials.begin());  // the first named material is missing
    Load(0);
    const uint32_t instance = object->base.modelInstance;
    // With the first material gone, index 0 of the instance is the second named one and takes the
    // second description.
    MaterialPtr second = OwnMaterial(instance, 0);
    EXPECT_EQ(uint32_t(second->effect), d2);
    EXPECT_EQ(uint32_t(second->samplerTextures[0]), Fakes().textures[Text(kSceneModelTextures + 2 * 32)]);
    EXPECT_EQ(uint32_t(second->samplerTextures[1]), Fakes().textures[Text(kSceneModelTextures + 3 * 32)]);
    EXPECT_EQ(uint32_t(second->samplerTextures[3]), Fakes().textures[Text(kSceneModelTextures + 4 * 32)]);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SceneModel, AGivenHandleIsAdoptedAndAMissingModelLeavesNoInstance) {
    // Kept now, because adopting the shared handle replaces base.slot.
    const uint32_t own = object->base.base.slot;
    const uint32_t shared = AllocateSceneModelSlot(guest(), table);
    Fakes().modelResource = 0;
    LoadSceneAssets(guest(), object, 1, shared);
    EXPECT_EQ(SlotState(own), 0u);
    EXPECT_EQ(object->ownsSlot, 0);
    EXPECT_EQ(uint32_t(object->base.modelInstance), 0u);
    Write(1);
    RenderSceneModel(guest(), object, 0);
    ExpectNothingDrawn();
    DestroySceneModelObject(guest(), object);
    // ownsSlot is 0, so destroying the object must leave the shared slot allocated.
    EXPECT_EQ(SlotState(shared), kRenderSlotAllocated);
    // The fixture's destructor destroys the object once more, so it has to be constructed again
    // here.
    ConstructSceneModelObject(guest(), object);
}

}  // namespace
