// The placed model's render method: the scene lights it uploads first, the
// visible flag, and the placement of the scaled model.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/placed_model_object.h"
#include "runtime/memory/guest_text.h"
#include "tests/render/render_object_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using namespace title::objects_data;
namespace calls = title::object_model_calls;

// Lights by name, the uploads (light, set, to-vertex, to-pixel) and the draws seen.
uint32_t g_placed_light_a = 0;
uint32_t g_placed_light_b = 0;
std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> g_placed_uploads;
std::vector<uint32_t> g_placed_draws;
// A record the upload fake marks visible: it shows whether uploads precede the read.
uint32_t g_placed_record = 0;

// Answers by the name's text. It returns the current value of the globals, so a test can make a
// light "not registered" by setting its global to 0.
uint32_t PlacedFakeFindLight(Guest&, uint32_t, GuestPtr<GameString> name) {
    const std::string text = tern::memory::ReadGuestString(name->chars.address());
    if (text == tern::memory::ReadGuestString(kPlacedModelLightA)) return g_placed_light_a;
    if (text == tern::memory::ReadGuestString(kPlacedModelLightB)) return g_placed_light_b;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(PlacedFakeFindLight);

uint32_t PlacedFakeUpload(Guest&, uint32_t light, uint32_t set, uint32_t to_vertex, uint32_t to_pixel) {
    g_placed_uploads.emplace_back(light, set, to_vertex, to_pixel);
    // Changes the record in the middle of the render, which lets the outcome show whether the
    // visible flag was read before or after this call.
    if (g_placed_record) GuestPtr<PlacedModelFrame>(g_placed_record)->visible = 1;
    return set + 5;
}
TITLE_FUNCTION_SYNTHETIC(PlacedFakeUpload);

void PlacedFakeDraw(Guest&, uint32_t instance) { g_placed_draws.push_back(instance); }
TITLE_FUNCTION_SYNTHETIC(PlacedFakeDraw);

// Stands in for the model lookup, so construction finds no model and the fixture supplies the
// instance itself.
uint32_t PlacedFakeNoModel(Guest&, GuestPtr<char>) { return 0; }
TITLE_FUNCTION_SYNTHETIC(PlacedFakeNoModel);

class PlacedModel : public test::RenderObjectFixture {
  protected:
    PlacedModel() {
        // Only the addresses of the lights matter: the fakes hand them on and log them without
        // reading what they point to.
        g_placed_light_a = Alloc(128);
        g_placed_light_b = Alloc(128);
        g_placed_uploads.clear();
        g_placed_draws.clear();
        g_placed_record = 0;
        // The patches come before the construction because the constructor already runs the model
        // lookup.
        test::PatchFunction(base(), calls::kFindSceneLightEntry, &TranslatedEntry<&PlacedFakeFindLight>);
        test::PatchFunction(base(), calls::kUploadModelShaderConstantsEntry,
                            &TranslatedEntry<&PlacedFakeUpload>);
        test::PatchFunction(base(), calls::kDrawModelInstanceEntry, &TranslatedEntry<&PlacedFakeDraw>);
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind7>(),
                            &TranslatedEntry<&PlacedFakeNoModel>);
        object = New<PlacedModelObject>();
        ConstructPlacedModelObject(guest(), object);
        // The model of the fixed name is not registered here: give it an instance.
        object->modelInstance = CreateSceneNode(guest(), 0).address();
        // Drops whatever the set-up logged or reported, so a test counts only what its own calls
        // caused.
        recorder().ClearLog();
        ClearReports();
    }
    ~PlacedModel() override { DestroyPlacedModelObject(guest(), object); }

    // Publishes a record for the next render: an identity world matrix whose translation, elements
    // 12 to 14, is the given point.
    void Write(uint8_t visible, float tx, float ty, float tz) {
        WriteRecord<PlacedModelFrame>(object->base.slot, [&](GuestPtr<PlacedModelFrame> r) {
            MatrixInit(guest(), r.At(&PlacedModelFrame::world), MatrixModeIdentity);
            r->world.m[12] = tx;
            r->world.m[13] = ty;
            r->world.m[14] = tz;
            r->visible = visible;
        });
    }
    void Render() { RenderPlacedModel(guest(), object, 0); }
    // The root matrix of the instance's pose, where the render method leaves the placement it
    // worked out.
    MatrixPtr PoseRoot() {
        return SkeletonPosePtr(ModelInstancePtr(object->modelInstance)->pose).At(&SkeletonPose::root);
    }

    GuestPtr<PlacedModelObject> object;
};

TEST_F(PlacedModel, TheModelLandsExactlyOnTheRecordsTranslationWhateverTheScale) {
    // A scale applied after the translation would move the model too: with 2.5 the x of 3 would
    // become 7.5. Scale 1 alone could not show that.
    for (float scale : {1.0f, 2.5f, 0.25f}) {
        SCOPED_TRACE(scale);
        StoreF32(kPlacedModelScale, scale);
        // The log is emptied in each round, since exactly one draw is expected per render.
        g_placed_draws.clear();
        Write(1, 3.0f, 4.0f, 5.0f);
        Render();
        EXPECT_EQ(float(PoseRoot()->m[12]), 3.0f);
        EXPECT_EQ(float(PoseRoot()->m[13]), 4.0f);
        EXPECT_EQ(float(PoseRoot()->m[14]), 5.0f);
        // The record's world is the identity apart from its translation, so the first element is
        // the scale itself.
        EXPECT_EQ(float(PoseRoot()->m[0]), scale) << "scaled";
        EXPECT_EQ(g_placed_draws, (std::vector<uint32_t>{uint32_t(object->modelInstance)}));
        EXPECT_NE(uint32_t(device_->renderFlags) & kRenderFlagDepthWrite, 0u);
    }
    // Each render must give back the read lock it takes on the slot table; a lock left behind
    // would still be counted here.
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
}

TEST_F(PlacedModel, AHiddenRecordDrawsNothingAndLeavesDepthWritesAsTheyWere) {
    // One starting state would not be enough: a render that cleared the flag would pass with it
    // off, and one that set it would pass with it on.
    for (uint8_t on : {0, 1}) {
        GfxSetRenderFlag(guest(), kRenderFlagDepthWrite, on);
        Write(0, 3.0f, 4.0f, 5.0f);
        Render();
        EXPECT_EQ((uint32_t(device_->renderFlags) & kRenderFlagDepthWrite) != 0, on != 0);
        EXPECT_TRUE(g_placed_draws.empty());
        EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
    }
}

TEST_F(PlacedModel, BothSceneLightsAreUploadedBeforeTheRecordIsRead) {
    Write(0, 3.0f, 4.0f, 5.0f);
    // The record is written as hidden, and its address in the read bank goes to the upload fake.
    // Had the render read the flag first, it would draw nothing.
    g_placed_record = ReadBankRecord(object->base.slot);
    Render();
    using Upload = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;
    // Light A goes to set 0 and light B to set 1, both with to-vertex 0 and to-pixel 1.
    EXPECT_EQ(g_placed_uploads,
              (std::vector<Upload>{{g_placed_light_a, 0, 0, 1}, {g_placed_light_b, 1, 0, 1}}));
    EXPECT_EQ(g_placed_draws.size(), 1u) << "the record was read after the uploads marked it visible";
}

TEST_F(PlacedModel, WithoutARecordOrALightTheOtherStepsStillRun) {
    // No record in the read bank: the uploads happen all the same.
    Render();
    EXPECT_EQ(g_placed_uploads.size(), 2u);
    EXPECT_TRUE(g_placed_draws.empty());
    // A light that is not registered uploads nothing in its place.
    g_placed_uploads.clear();
    g_placed_light_a = 0;
    Write(1, 0.0f, 0.0f, 0.0f);
    Render();
    ASSERT_EQ(g_placed_uploads.size(), 1u);
    // Light B still goes to set 1. It doesn't move down to set 0 when light A is absent.
    EXPECT_EQ(std::get<1>(g_placed_uploads[0]), 1u);
    EXPECT_EQ(g_placed_draws.size(), 1u);
}

TEST_F(PlacedModel, WithoutAModelInstanceNothingIsDrawn) {
    // The instance is released before its memory is freed, and the field is then zeroed because
    // the fixture's destructor still destroys the object and must not meet a freed instance.
    ReleaseModelInstance(guest(), ModelInstancePtr(object->modelInstance));
    FreeTracked(guest(), object->modelInstance);
    object->modelInstance = 0u;
    Write(1, 0.0f, 0.0f, 0.0f);
    Render();
    EXPECT_TRUE(g_placed_draws.empty());
    // A missing instance is a normal state for the render method: it draws nothing and reports
    // nothing.
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
