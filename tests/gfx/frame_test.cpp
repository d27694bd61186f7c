/*
 * Runs whole frames and render passes against the recording platform device and checks what
 * reached it. The fixture puts a counting hook into the function table in place of the present
 * function, and the hook forwards to the entry it replaced. Results are read from the recorder's
 * command log, from the recorder's state for the platform device, and from the fields of device_.
 * ClearLog separates setup from the commands under test, so its position decides what a count
 * covers. GfxBeginFrame takes the graphics lock and GfxEndFrame gives it back, so the two must be
 * paired.
 */
#include "generated/default/gfx/frame.h"

#include <gtest/gtest.h>

#include <atomic>

#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "runtime/cpu/function_table.h"
#include "tests/gfx/gfx_device_fixture.h"

namespace {

using namespace title;
using pgl::Op;

// The hook is a plain function pointer and cannot capture anything, so its count and the replaced
// entry live at namespace scope. The fixture sets both anew for each test.
std::atomic<int> g_frame_presents{0};
std::atomic<PPCFunc*> g_frame_replaced_present{nullptr};
void FramePresentHook(PPCContext& ctx, uint8_t* base) {
    ++g_frame_presents;
    // Forwarding keeps the replaced present running. With counting alone, the frame would end
    // without it.
    g_frame_replaced_present.load()(ctx, base);
}

class Frames : public test::GfxDeviceFixture {
  protected:
    Frames() {
        InitGraphicsDeviceState(guest(), 1280, 720, 1);
        g_frame_presents = 0;
        // OverrideFunction hands back the entry it replaced, which both the hook and the
        // destructor need. No frame may run before this assignment is done, because the hook would
        // then call a null or outdated pointer.
        g_frame_replaced_present = tern::runtime::OverrideFunction(pgl::kPresentAddress, &FramePresentHook);
        // The display state set up above logs its own commands, so the log is emptied last to let
        // the tests count from zero.
        recorder().ClearLog();
        ClearReports();
    }
    // This runs before the base destructor, so the replaced entry is back in the table before the
    // graphics device is destroyed.
    ~Frames() override { tern::runtime::OverrideFunction(pgl::kPresentAddress, g_frame_replaced_present); }
    // Points at the mode row in guest memory itself, so a tileCount written through it is what the
    // pass code reads.
    GuestPtr<DisplayModeEntry> Mode() {
        return GuestPtr<DisplayModeEntry>(Load32(gfx_data::kCurrentDisplayMode));
    }
    // Keeps only the commands that tell the two kinds of pass apart, in log order, so state
    // changes in between do not disturb the comparison.
    std::vector<Op> PassOps() {
        std::vector<Op> out;
        for (auto& c : recorder().Commands())
            if (c.op == Op::kClear || c.op == Op::kResolve || c.op == Op::kBeginTiling ||
                c.op == Op::kEndTiling)
                out.push_back(c.op);
        return out;
    }
};

TEST_F(Frames, EmptyFramesPresentThroughTheFunctionTableAndUnbindNothing) {
    // The stamp is compared as a difference, one step per frame, so the test does not depend on
    // its start value.
    const uint32_t stamp = device_->frameStamp;
    for (int i = 0; i < 2; ++i) {
        GfxBeginFrame(guest());
        EXPECT_TRUE(GraphicsLockHeld());
        // The second argument selects the resolve: 0 presents without one, 1 resolves to the front
        // buffer first.
        GfxEndFrame(guest(), 0);
    }
    EXPECT_FALSE(GraphicsLockHeld());
    EXPECT_EQ(g_frame_presents.load(), 2);
    EXPECT_EQ(uint32_t(device_->frameStamp), stamp + 2);
    EXPECT_EQ(recorder().Count(Op::kSetTexture), 0u);
    EXPECT_EQ(recorder().Count(Op::kResolve), 0u) << "without resolve the last picture is shown again";
    EXPECT_EQ(recorder().Count(Op::kKickOff), 2u);
    EXPECT_EQ(recorder().Count(Op::kUnbindAll), 2u);
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->last_presented, Load32(gfx_data::kFrontBufferTexture));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(Frames, TheFrameClearsItsCountersAndUnbindsLeftoverStages) {
    auto texture = New<TextureResource>();
    texture->texture = pgl::CreateTexture(guest(), 4, 4, 1, 1, 0, pgl::kFormatA8R8G8B8, 0, 3);
    GfxBeginFrame(guest());
    GfxSetTexture(guest(), texture, 5);
    // These values are written during the first frame and read just after the second begins, so
    // they show that nothing carries over between frames.
    device_->boneMatrices[3] = 0x1234u;
    device_->drawCalls = 9u;
    // A stage left bound by code that drew outside the frame.
    GfxEndFrame(guest(), 1);
    // Written straight into the field, so the stage counts as bound although GfxSetTexture never
    // ran for it.
    device_->stageTextures[6] = texture.address();
    recorder().ClearLog();
    GfxBeginFrame(guest());
    EXPECT_EQ(uint32_t(device_->drawCalls), 0u);
    EXPECT_EQ(uint32_t(device_->textureBinds), 0u);
    EXPECT_EQ(uint32_t(device_->boneMatrices[3]), 0u);
    // The single call is for stage 6. Stage 5 was bound in the first frame and has to be unbound
    // before the log was cleared, otherwise the count would be 2.
    EXPECT_EQ(recorder().Count(Op::kSetTexture), 1u);
    EXPECT_EQ(uint32_t(device_->stageTextures[6]), 0u);
    GfxEndFrame(guest(), 1);
    auto resolve = recorder().Last(Op::kResolve);
    ASSERT_TRUE(resolve);
    EXPECT_EQ(resolve->args[0], 0x100u);
    EXPECT_EQ(resolve->args[2], Load32(gfx_data::kFrontBufferTexture));
}

TEST_F(Frames, OneTileClearsDepthAndResolvesTwoTilesUseATiledPass) {
    auto target = GfxCreateRenderTarget(guest(), 64, 64, 0, 0);
    ASSERT_TRUE(target);
    const int32_t tiles = Mode()->tileCount;
    struct Case {
        int32_t tiles;
        std::vector<Op> ops;
    };
    // A single tile gives a clear and a resolve. With two tiles the tiling calls take their place,
    // and neither a clear nor a resolve may appear.
    const Case cases[] = {{1, {Op::kClear, Op::kResolve}}, {2, {Op::kBeginTiling, Op::kEndTiling}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiles);
        Mode()->tileCount = c.tiles;
        GfxBeginFrame(guest());
        recorder().ClearLog();
        BeginRenderPass(guest());
        EXPECT_EQ(recorder().Device(ThePlatformDevice())->render_targets[0],
                  Load32(gfx_data::kTileColourSurface));
        EXPECT_EQ(recorder().Device(ThePlatformDevice())->depth_stencil, Load32(gfx_data::kTileDepthSurface));
        EndRenderPass(guest(), target);
        EXPECT_EQ(PassOps(), c.ops);
        // The last command is the resolve or the end of tiling, depending on the case. Both carry
        // the destination in args[2], so one check serves both.
        auto end = recorder().Commands().back();
        EXPECT_EQ(end.args[2], uint32_t(target->texture)) << "the destination";
        if (c.tiles == 1) {
            EXPECT_EQ(recorder().Last(Op::kClear)->args[2], 16u) << "depth only";
        }
        recorder().ClearLog();
        BeginRenderPass(guest());
        // A null target sends the picture to the front buffer.
        EndRenderPass(guest(), GuestPtr<TextureResource>());
        EXPECT_EQ(recorder().Commands().back().args[2], Load32(gfx_data::kFrontBufferTexture));
        GfxEndFrame(guest(), 0);
    }
    // The mode row is shared state, so the tile count saved at the start is put back.
    Mode()->tileCount = tiles;
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(Frames, TheStateCountersAreReportedThenCountAgainFromZero) {
    // Seven different values, so two counters swapped in the report text would show up.
    device_->shaderChanges = 1u;
    device_->drawCalls = 2u;
    device_->primitives = 3u;
    device_->passPrimitives = 4u;
    device_->effectBinds = 5u;
    device_->drawStateChanges = 6u;
    device_->textureBinds = 7u;
    // Called through its guest address here, while the call at the end of the test is direct.
    CallGuest(guest(), GuestAddressOf<&GfxReportStateCounters>());
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_NE(
        reports()[0].text.find("1 shaders, 2 draws, 3 prims, 4 pass prims, 5 effects, 6 states, 7 textures"),
        std::string::npos)
        << reports()[0].text;
    for (uint32_t counter :
         {uint32_t(device_->shaderChanges), uint32_t(device_->drawCalls), uint32_t(device_->primitives),
          uint32_t(device_->passPrimitives), uint32_t(device_->effectBinds),
          uint32_t(device_->drawStateChanges), uint32_t(device_->textureBinds)})
        EXPECT_EQ(counter, 0u);
    EXPECT_EQ(recorder().Commands().size(), 0u) << "nothing reaches the platform device";

    // Without a device there is nothing to report, and nothing to reset.
    DestroyGraphicsDevice(guest());
    ClearReports();
    GfxReportStateCounters(guest());
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
