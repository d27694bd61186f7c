// The lighting registers: five-register light blocks at pixel 5k + 5 and
// vertex 5k + 23 whichever path uploads them, the ambient colour and the
// running light counts.

#include "generated/default/models/lighting_upload.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "generated/default/core/text_table.h"
#include "generated/default/models/lighting_data.h"
#include "generated/default/models/model_draw.h"
#include "generated/default/models/scene_light.h"
#include "tests/gfx/gfx_draw_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using Reg = std::array<float, 4>;
using Block = std::array<Reg, 5>;

// Guest address that the patched text lookup answers with, whatever key it is asked for; 0 stands
// for a key that is not found. As a global it outlives a test, so the fixture's constructor sets
// it back to 0.
uint32_t g_override_key_value = 0;
uint32_t LightingFakeFindText(Guest&, GuestPtr<char>) { return g_override_key_value; }
TITLE_FUNCTION_SYNTHETIC(LightingFakeFindText);

// Builds lights and lighting states in guest memory and checks uploads in two ways: the register
// contents come from the device state, the order of the uploads from the recorder's log.
class LightingUpload : public test::GfxDrawFixture {
  protected:
    LightingUpload() {
        g_override_key_value = 0;
        test::PatchFunction(base(), GuestAddressOf<&FindTextTableString>(),
                            &TranslatedEntry<&LightingFakeFindText>);
        // With these values positions double (7 becomes 14), the light count starts at 0.5, and
        // 0.5 is added before the result is truncated, so two lights give 0.5 + 2 + 0.5 = 3.
        StoreF32(lighting_data::kLightFactor, 2.0f);
        StoreF32(lighting_data::kFirstCountValue, 0.5f);
        StoreF32(lighting_data::kPassCountBias, 0.5f);
        recorder().ClearLog();
    }
    // A light of `kind` facing +z (kind 1) or +x (others), with distinct fields.
    SceneLightPtr Light(int32_t kind) {
        auto l = New<SceneLight>();
        l->kind = kind;
        // The direction has length 2, so a register that should hold the unit vector cannot pass
        // with the raw input.
        const float dir[3] = {kind == 1 ? 0.0f : 2.0f, 0.0f, kind == 1 ? 2.0f : 0.0f};
        for (int i = 0; i < 3; ++i) {
            l->direction[i] = dir[i];
            l->position[i] = 7.0f + float(i);
            // Colours start at index 1; index 0 is not set here. Three steps per kind keep the
            // kinds apart: kind 1 gives 0.375, 0.5 and 0.625, and kind 2 goes on at 0.75.
            l->colourA[1 + i] = 0.125f * float(kind * 3 + i);
        }
        l->scalarE = 0.25f * float(kind);
        for (int i = 0; i < 4; ++i) {
            l->vectorC[i] = 1.0f + float(i);
            l->vectorD[i] = 5.0f + float(i);
        }
        return l;
    }
    // The block the light's kind gives (light factor 2).
    static Block Expected(int32_t kind) {
        // The expected numbers are exact in binary, so blocks can be compared with ==, which also
        // takes -0.0 and 0.0 as equal. Kind 1 has its reversed direction where the others have the
        // doubled position, and a fixed third register in place of vectorD.
        const float c = 0.125f * float(kind * 3);
        if (kind == 1)
            return {Reg{-0.0f, -0.0f, -2.0f, 1.0f}, Reg{-0.0f, -0.0f, -1.0f, 0.25f}, Reg{1, 0, 0, 0},
                    Reg{1, 2, 3, 4}, Reg{c, c + 0.125f, c + 0.25f, 0}};
        return {Reg{14, 16, 18, float(kind)}, Reg{-1.0f, -0.0f, -0.0f, 0.25f * float(kind)}, Reg{5, 6, 7, 8},
                Reg{1, 2, 3, 4}, Reg{c, c + 0.125f, c + 0.25f, 0}};
    }
    // Returns a copy, so a test that uploads again must call this again to see the new registers.
    pgl::DeviceState Device() { return *recorder().Device(ThePlatformDevice()); }
    static Block PixelBlock(const pgl::DeviceState& d, uint32_t first) {
        return {d.ps_constants[first], d.ps_constants[first + 1], d.ps_constants[first + 2],
                d.ps_constants[first + 3], d.ps_constants[first + 4]};
    }
    static Block VertexBlock(const pgl::DeviceState& d, uint32_t first) {
        return {d.vs_constants[first], d.vs_constants[first + 1], d.vs_constants[first + 2],
                d.vs_constants[first + 3], d.vs_constants[first + 4]};
    }
    // The first registers of the uploads logged since the last ClearLog, pixel
    // uploads as p + register, vertex ones as v + register.
    std::vector<std::string> UploadStarts() {
        // Whatever is not a pixel upload gets the label v, so this relies on Uploads() returning
        // nothing but shader constant uploads.
        std::vector<std::string> out;
        for (const auto& c : Uploads())
            out.push_back((c.op == pgl::Op::kSetPixelShaderConstants ? "p" : "v") +
                          std::to_string(c.args[0]));
        return out;
    }
    // Lights go into the slots in the order given, and a 0 makes an empty slot. The list length is
    // not checked, so callers must not pass more lights than the array holds.
    GuestPtr<LightingState> State(std::initializer_list<uint32_t> lights) {
        auto state = New<LightingState>();
        ResetLightingState(guest(), state);
        state->ambient[1] = 0.25f;
        state->ambient[2] = 0.5f;
        state->ambient[3] = 0.75f;
        int i = 0;
        for (uint32_t light : lights) state->lights[i++] = light;
        return state;
    }
};

TEST_F(LightingUpload, AnInstancesLightsFillConsecutiveBlocksOfBothFiles) {
    auto instance = New<ModelInstance>();
    instance->lightCount = 2;
    instance->lights[0] = Light(1).address();
    instance->lights[1] = Light(2).address();
    // Slot 0 maps to p5 and v23, slot 1 to p10 and v28. One light is finished in both files, pixel
    // first, before the next one starts.
    DrawModelInstance(guest(), instance);
    const auto d = Device();
    EXPECT_EQ(PixelBlock(d, 5), Expected(1));
    EXPECT_EQ(PixelBlock(d, 10), Expected(2));
    EXPECT_EQ(VertexBlock(d, 23), Expected(1));
    EXPECT_EQ(VertexBlock(d, 28), Expected(2));
    EXPECT_EQ(UploadStarts(), (std::vector<std::string>{"p5", "v23", "p10", "v28"}));
}

TEST_F(LightingUpload, UploadsReachOnlyTheFilesTheirFlagsName) {
    const auto light = Light(3).address();
    struct Case {
        uint8_t to_vertex, to_pixel;
        std::vector<std::string> starts;
    };
    // Slot 3 starts at pixel 5 * 3 + 5 = 20 and vertex 5 * 3 + 23 = 38. The answer is 3 + 5 = 8
    // even when neither flag is set.
    const Case cases[] = {{1, 0, {"v38"}}, {0, 1, {"p20"}}, {0, 0, {}}};
    for (const Case& c : cases) {
        recorder().ClearLog();
        EXPECT_EQ(UploadModelShaderConstants(guest(), light, 3, c.to_vertex, c.to_pixel), 8u);
        EXPECT_EQ(UploadStarts(), c.starts);
    }
    // Clearing the log leaves the registers alone, so the block from the second case can still be
    // read after the third.
    EXPECT_EQ(PixelBlock(Device(), 20), Expected(3));
}

TEST_F(LightingUpload, AnEmptySlotTakesItsOwnBlockAndStillAnswersSlotPlusFive) {
    const Block empty = {Reg{0, 0, 0, 0}, Reg{0, 0, 0, 0}, Reg{1, 0, 0, 1}, Reg{0, 0, 0, 0}, Reg{0, 0, 0, 0}};
    // A light address of 0 still writes a whole block, replacing what the registers held before.
    // Slot 2 gives p15, v33 and the answer 7.
    for (uint32_t slot : {0u, 2u}) {
        recorder().ClearLog();
        EXPECT_EQ(UploadLightSlot(guest(), slot, 0, 1, 1), slot + 5);
        EXPECT_EQ(UploadStarts(), (std::vector<std::string>{"p" + std::to_string(5 * slot + 5),
                                                            "v" + std::to_string(5 * slot + 23)}));
        EXPECT_EQ(PixelBlock(Device(), 5 * slot + 5), empty);
        EXPECT_EQ(VertexBlock(Device(), 5 * slot + 23), empty);
    }
}

TEST_F(LightingUpload, TheStateUploadsDirectionalThenPointLightsInConsecutiveBlocks) {
    // Kinds 1, 2, 0, 3: the kind-1 light takes slot 0, the kind-2 light slot 1;
    // kinds 0 and 3 are not uploaded.
    auto state = State({Light(2).address(), Light(0).address(), Light(1).address(), Light(3).address()});
    EXPECT_EQ(UploadLightingState(guest(), state, 1, 1), 3) << "2.5 + 0.5 truncated";
    const auto d = Device();
    EXPECT_EQ(d.ps_constants[2], (Reg{0.25f, 0.5f, 0.75f, 0}));
    EXPECT_EQ(d.vs_constants[21], (Reg{0.25f, 0.5f, 0.75f, 0}));
    EXPECT_EQ(PixelBlock(d, 5), Expected(1));
    EXPECT_EQ(PixelBlock(d, 10), Expected(2));
    EXPECT_EQ(VertexBlock(d, 23), Expected(1));
    EXPECT_EQ(VertexBlock(d, 28), Expected(2));
    // The counts run on across the components: 0.5 + 1 directional light = 1.5, then + 1 point
    // light = 2.5, which the last two repeat because kinds 0 and 3 add nothing.
    EXPECT_EQ(d.ps_constants[4], (Reg{1.5f, 2.5f, 2.5f, 2.5f}));
    EXPECT_EQ(d.vs_constants[22], (Reg{1.5f, 2.5f, 2.5f, 2.5f}));
    EXPECT_EQ(UploadStarts(),
              (std::vector<std::string>{"p2", "v21", "p5", "v23", "p10", "v28", "p4", "v22"}));
}

TEST_F(LightingUpload, AStateWithoutLightsUploadsTheAmbientAndTheCountsOnly) {
    // The empty first slot ends the walk, so the light behind it is neither uploaded nor counted,
    // and the result is 0.5 + 0.5 = 1. The vertex flag is 0, which leaves out v21 and v22.
    auto state = State({0u, Light(1).address()});
    EXPECT_EQ(UploadLightingState(guest(), state, 0, 1), 1);
    EXPECT_EQ(UploadStarts(), (std::vector<std::string>{"p2", "p4"}));
    EXPECT_EQ(Device().ps_constants[4], (Reg{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(LightingUpload, TheOverrideNeedsItsFlagAndItsTextKey) {
    auto state = State({Light(1).address()});
    state->override_flag = 1;
    // With the flag set and a nonzero address from the lookup, the light is skipped, the ambient
    // is replaced and the result is 0.
    g_override_key_value = GuestText("on");
    EXPECT_EQ(UploadLightingState(guest(), state, 1, 1), 0);
    auto d = Device();
    EXPECT_EQ(d.ps_constants[2], (Reg{0, 1, 1, 1}));
    EXPECT_EQ(d.vs_constants[22], (Reg{0.5f, 0, 0, 0})) << "counts as they started";
    EXPECT_EQ(UploadStarts(), (std::vector<std::string>{"p2", "v21", "p4", "v22"}));

    // Without the key the flag alone changes nothing.
    g_override_key_value = 0;
    recorder().ClearLog();
    // The light counts again: 0.5 + 1 + 0.5 = 2.
    EXPECT_EQ(UploadLightingState(guest(), state, 1, 1), 2);
    EXPECT_EQ(Device().ps_constants[2], (Reg{0.25f, 0.5f, 0.75f, 0}));
}

TEST_F(LightingUpload, WithoutAStateTheRegistersTakeTheirNeutralValues) {
    // The test builds no lighting state, and the commit then fills the ambient with ones and the
    // counts with zeros, in the vertex file alone.
    GfxCommitShaderConstants(guest(), 1, 0);
    const auto d = Device();
    EXPECT_EQ(d.vs_constants[21], (Reg{1, 1, 1, 1}));
    EXPECT_EQ(d.vs_constants[22], (Reg{0, 0, 0, 0}));
    EXPECT_EQ(UploadStarts(), (std::vector<std::string>{"v21", "v22"}));
}

}  // namespace
