/*
 * Tests which blocks count when two scene lights are compared, and what the lighting upload sends
 * to the device. The comparison changes one component in one of two like lights, so a nonzero
 * answer can come only from that block. The upload test fills a short light list, then reads the
 * registers and calls kept by the recorder, so the device must be acquired first.
 */
#include "generated/default/models/scene_light.h"

#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/models/lighting_upload.h"
#include "tests/gfx/gfx_device_fixture.h"

namespace {

using namespace title;

class SceneLights : public test::GfxDeviceFixture {
  protected:
    GuestPtr<SceneLight> Light(int32_t kind) {
        auto l = New<SceneLight>();
        l->kind = kind;
        return l;
    }
};

TEST_F(SceneLights, EachKindComparesOnlyTheBlocksItUses) {
    enum Field { kColourA, kColourB, kPosition, kDirection, kVectorD, kVectorC };
    struct Case {
        int32_t kind;
        Field field;
        uint32_t differs;
    };
    const Case cases[] = {
        {0, kColourB, 1},   {0, kPosition, 0},  {0, kColourA, 0},  {1, kColourA, 1},
        {1, kDirection, 1}, {1, kPosition, 0},  {2, kPosition, 1}, {2, kVectorD, 1},
        {2, kDirection, 0}, {3, kDirection, 1}, {3, kVectorC, 0},  {4, kColourA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " field " << c.field);
        auto a = Light(c.kind);
        auto b = Light(c.kind);
        // The order must match Field, because c.field indexes this array; a swap would change one
        // block while the trace named another.
        be<float>* blocks[] = {b->colourA, b->colourB, b->position, b->direction, b->vectorD, b->vectorC};
        blocks[c.field][2] = 0.5f;
        EXPECT_EQ(SceneLightsDiffer(guest(), a, b), c.differs);
    }
    auto a = Light(1);
    auto b = Light(2);
    EXPECT_EQ(SceneLightsDiffer(guest(), a, b), 1u) << "kinds differ";
    b->kind = 1;
    // Both lights now have kind 1, which compares direction, so the NaNs alone cause the
    // difference.
    a->direction[0] = std::nanf("");
    b->direction[0] = std::nanf("");
    EXPECT_EQ(SceneLightsDiffer(guest(), a, b), 1u) << "a NaN differs even from itself";
}

TEST_F(SceneLights, TheLightingUploadCountsDirectionalThenPointLights) {
    GfxAcquireDevice(guest());
    auto state = New<LightingState>();
    ResetLightingState(guest(), state);
    state->ambient[1] = 0.25f;
    const int32_t kinds[] = {1, 2, 1, 0};
    for (int i = 0; i < 4; ++i) state->lights[i] = Light(kinds[i]).address();
    state->lights[4] = Light(2).address();  // after the end of the list
    // A zero address ends the list: slots 0 to 2 hold kinds 1, 2 and 1, so the upload returns 3
    // and does not reach slot 4. In the counts row, 2 is the lights of kind 1, and 3 adds the one
    // of kind 2.
    state->lights[3] = 0u;
    recorder().ClearLog();
    EXPECT_EQ(UploadLightingState(guest(), state, 0, 1), 3);
    auto device = recorder().Device(ThePlatformDevice());
    EXPECT_EQ(device->ps_constants[2], (std::array<float, 4>{0.25f, 0, 0, 0}));
    EXPECT_EQ(device->ps_constants[4], (std::array<float, 4>{2, 3, 3, 3}));
    const auto uploads = Uploads();
    EXPECT_EQ(uploads.size(), 5u) << "ambient, three lights and the counts";
    for (const auto& c : uploads)
        EXPECT_EQ(c.op, pgl::Op::kSetPixelShaderConstants) << "pixel registers only";

    GfxCommitShaderConstants(guest(), 1, 1);
    device = recorder().Device(ThePlatformDevice());
    EXPECT_EQ(device->ps_constants[2], (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(device->vs_constants[21], (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(device->vs_constants[22], (std::array<float, 4>{0, 0, 0, 0}));
    GfxReleaseDevice(guest());
}

}  // namespace
