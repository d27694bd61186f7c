/*
 * Checks how render flags turn into platform render states, along with the cull mode, the device
 * reset, the viewport stack and the state cache. Each flag is one bit of device_->renderFlags, and
 * switching it runs a recipe that may set render states, clear other flags or change shader
 * constants. GfxApplyRenderFlags does this for several bits from the lowest up, so a later recipe
 * can undo an earlier one. Tests compare the flag word with the states the recorder holds, and a
 * flag written straight into the field runs no recipe.
 */
#include "generated/default/gfx/render_flags.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/gfx/gfx_draw_fixture.h"

namespace {

using namespace title;
using pgl::Op;
using pgl::RenderState;

class RenderFlags : public test::GfxDrawFixture {
  protected:
    uint32_t Flags() { return device_->renderFlags; }
    // Reads the value in force on the recorded device, which survives ClearLog. StatesSet sees
    // only the calls made since then.
    uint32_t State(RenderState s) {
        return recorder().Device(ThePlatformDevice())->render_states[uint32_t(s)];
    }
    // The render states set since the last ClearLog, in order.
    std::vector<std::pair<RenderState, uint32_t>> StatesSet() {
        std::vector<std::pair<RenderState, uint32_t>> out;
        for (auto& c : recorder().Commands())
            if (c.op == Op::kSetRenderState) out.emplace_back(RenderState(c.args[0]), c.args[1]);
        return out;
    }
};

TEST_F(RenderFlags, TheBlendRecipesExcludeEachOther) {
    // Stored directly, so flag 16 is on without its blend factors having been set.
    device_->renderFlags = 16u;
    GfxSetRenderFlag(guest(), 8, 1);
    EXPECT_EQ(Flags(), 8u) << "16 and 32 cleared without their recipes";
    EXPECT_EQ(State(RenderState::kSrcBlend), 6u);
    EXPECT_EQ(State(RenderState::kDestBlend), 7u);
    EXPECT_EQ(State(RenderState::kSeparateAlphaBlendEnable), 1u);
    EXPECT_EQ(State(RenderState::kSrcBlendAlpha), 6u);
    EXPECT_EQ(State(RenderState::kDestBlendAlpha), 10u);

    // Bringing 8 and 16 on in bit order: 16 comes last and clears 8.
    device_->renderFlags = 0u;
    GfxApplyRenderFlags(guest(), 0x18, 0x18);
    EXPECT_EQ(Flags(), 16u);
    EXPECT_EQ(State(RenderState::kSrcBlend), 6u);
    EXPECT_EQ(State(RenderState::kDestBlend), 1u);

    recorder().ClearLog();
    // Flag 16 goes off in the flag word only. The destination factor stays at 1 until another
    // blend recipe replaces it.
    GfxSetRenderFlag(guest(), 16, 0);
    EXPECT_EQ(Flags(), 0u);
    EXPECT_TRUE(StatesSet().empty()) << "switching a blend recipe off leaves the factors";
    EXPECT_EQ(State(RenderState::kDestBlend), 1u);
}

TEST_F(RenderFlags, OnlySingleBitsHaveRecipes) {
    // 3 joins flags 1 and 2. The bits are stored, but neither flag's recipe runs.
    GfxSetRenderFlag(guest(), 3, 1);
    EXPECT_EQ(Flags(), 3u);
    EXPECT_TRUE(recorder().Commands().empty());
    // Bits outside the mask are left alone.
    GfxApplyRenderFlags(guest(), 0, 2);
    // The first argument holds the wanted values and the second the mask: 3 with value 0 under
    // mask 2 leaves 1.
    EXPECT_EQ(Flags(), 1u);
}

TEST_F(RenderFlags, ModulateOffPutsTheColourBackToWhite) {
    // Set in the field alone, so the test can tell whether switching the flag on keeps the colour.
    // Only switching it off writes white, both here and to pixel shader constant 0.
    for (int i = 0; i < 4; ++i) device_->modulateColor[i] = 0.25f;
    GfxSetRenderFlag(guest(), 512, 1);
    EXPECT_FLOAT_EQ(float(device_->modulateColor[1]), 0.25f);
    GfxSetRenderFlag(guest(), 512, 0);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(float(device_->modulateColor[i]), 1.0f);
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->ps_constants[0], (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(RenderFlags, CullModeFollowsTheReverseFlagAndTheHandedness) {
    ASSERT_EQ(device_->leftHanded, 1) << "the fixture's device is left-handed";
    GfxSetCullMode(guest(), 0);
    EXPECT_EQ(uint32_t(device_->cullMode), 6u);
    GfxSetCullMode(guest(), 1);
    EXPECT_EQ(uint32_t(device_->cullMode), 2u);
    EXPECT_EQ(State(RenderState::kCullMode), 2u);
    // Flag 1 turns culling off on the platform device, and the chosen mode has to be remembered,
    // because switching the flag off brings 2 back.
    GfxSetRenderFlag(guest(), 1, 1);
    EXPECT_EQ(State(RenderState::kCullMode), 0u);
    GfxSetRenderFlag(guest(), 1, 0);
    EXPECT_EQ(State(RenderState::kCullMode), 2u);
}

TEST_F(RenderFlags, TheResetRunsEveryOffRecipeInBitOrderAndSelectsDescriptionThirteen) {
    // The description must be registered before the reset, which looks up number 13 and makes it
    // current.
    auto thirteen = Description();
    GfxRegisterDrawDescription(guest(), 13, thirteen);
    // The fixture holds the lock, and GfxResetDeviceState takes it itself, so it is given back
    // first to avoid a nested acquire.
    GfxReleaseDevice(guest());
    recorder().ClearLog();
    GfxResetDeviceState(guest());
    EXPECT_FALSE(GraphicsLockHeld()) << "the reset takes and gives back the lock itself";

    using S = RenderState;
    // The first three entries come before the flag recipes. Flags 8, 16, 32 and 512 are missing
    // because switching them off sets no render state. Flag 4 appears twice, off in its turn and
    // on at the end, which is why the flag word ends as 4.
    const std::vector<std::pair<S, uint32_t>> expected = {
        {S::kCullMode, 6},          // the handedness's cull mode
        {S::kZFunc, 3},             //
        {S::kAlphaTestEnable, 0},   //
        {S::kCullMode, 6},          // flag 1 off
        {S::kCullMode, 6},          // flag 2 off
        {S::kAlphaBlendEnable, 0},  // flag 4 off
        {S::kZWriteEnable, 0},      // flag 64 off
        {S::kZFunc, 3},             // flag 128 off
        {S::kZFunc, 3},             // flag 256 off
        {S::kAlphaBlendEnable, 1},  // then alpha blending on
    };
    EXPECT_EQ(StatesSet(), expected);
    EXPECT_EQ(Flags(), 4u);
    EXPECT_EQ(uint32_t(device_->currentDrawDesc), thirteen.address());
    EXPECT_EQ(Count(Op::kSetVertexShader), 1u) << "the default description was committed";
    auto viewport = recorder().Device(ThePlatformDevice())->viewport;
    EXPECT_EQ(viewport.width, 1280u);
    EXPECT_EQ(viewport.height, 720u);
    EXPECT_FLOAT_EQ(float(device_->clearColor[0]), 1.0f);
}

TEST_F(RenderFlags, PoppingTheLastViewportKeepsTheOneInForce) {
    auto viewport = [&] {
        auto v = recorder().Device(ThePlatformDevice())->viewport;
        return std::vector<uint32_t>{v.x, v.y, v.width, v.height};
    };
    GfxPushViewport(guest(), 1, 2, 30, 40);
    GfxPushViewport(guest(), 5, 6, 70, 80);
    EXPECT_EQ(viewport(), (std::vector<uint32_t>{5, 6, 70, 80}));
    GfxPopViewport(guest());
    EXPECT_EQ(viewport(), (std::vector<uint32_t>{1, 2, 30, 40}));
    // This pop empties the stack. With no entry below to return to, the platform device keeps the
    // viewport it has.
    GfxPopViewport(guest());
    EXPECT_EQ(uint32_t(device_->viewportStack), 0u);
    EXPECT_EQ(viewport(), (std::vector<uint32_t>{1, 2, 30, 40}));
    // One pop more than there were pushes is accepted without a report.
    GfxPopViewport(guest());
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RenderFlags, InvalidatingForgetsEveryCachedBinding) {
    // The fields are filled directly, so nothing is bound on the platform device. The nonzero
    // render target is what causes the one report below.
    device_->stageTextures[2] = 0x1234u;
    device_->currentEffect = 0x1000u;
    device_->currentShaderA = 0x2000u;
    device_->currentRenderTarget = 0x3000u;
    device_->appliedDrawState.lights[0] = 0x4000u;
    GfxInvalidateStateCache(guest());
    EXPECT_EQ(uint32_t(device_->stageTextures[2]), 0u);
    EXPECT_EQ(uint32_t(device_->currentEffect), 0u);
    EXPECT_EQ(uint32_t(device_->currentShaderA), 0u);
    EXPECT_EQ(uint32_t(device_->currentRenderTarget), 0u);
    EXPECT_EQ(uint32_t(device_->appliedDrawState.lights[0]), 0u);
    EXPECT_EQ(ReportCount(), 1u) << "a render target still selected is reported";
    EXPECT_TRUE(recorder().Commands().empty()) << "the platform device is not touched";
}

}  // namespace
