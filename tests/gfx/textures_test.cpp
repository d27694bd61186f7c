/*
 * Checks texture binding, render target creation and the switch between render targets. Results
 * are read from three places: the title's device record, the texture record, and the recorder's
 * picture of the platform device with its command log. Tests that create targets or run a frame
 * first release the device, which the fixture holds, and the switching fixture takes it again once
 * its two targets exist.
 */
#include "generated/default/gfx/textures.h"

#include <gtest/gtest.h>

#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/render_target_switch.h"
#include "tests/gfx/gfx_draw_fixture.h"

namespace {

using namespace title;
using pgl::Op;

// Binding tests work on a small 8 by 8 image texture and read the sampler state back through
// Fetch, which shows what reached the platform stage rather than what the title recorded.
class Textures : public test::GfxDrawFixture {
  protected:
    GuestPtr<TextureResource> ImageTexture() {
        auto t = New<TextureResource>();
        t->texture = pgl::CreateTexture(guest(), 8, 8, 1, 1, 0, pgl::kFormatA8R8G8B8, 0, 3);
        return t;
    }
    uint32_t Fetch(uint32_t stage, pgl::FetchField field) {
        return recorder().Device(ThePlatformDevice())->stages[stage].fetch[uint32_t(field)];
    }
};

// A tile covers 80 by 16 samples and sizes round up: 1280 by 720 is 16 * 45 = 720 tiles, and 81 by
// 17 is 2 * 2 = 4. Multisample 1 doubles the count and 2 multiplies it by four. A format with
// 64-bit pixels doubles it as well.
TEST_F(Textures, TileCountsFollowSizeSamplesAndPixelWidth) {
    struct Case {
        uint32_t width, height, format, multisample, tiles;
    };
    const Case cases[] = {
        {1280, 720, 0x18280186, 0, 720},  {1, 1, 0x18280186, 0, 1},         {1280, 720, 0x18280186, 1, 1440},
        {1280, 720, 0x18280186, 2, 2880}, {1280, 720, 0x18280120, 0, 1440},  // low six bits 32: 64-bit pixels
        {1280, 720, 0x18280115, 0, 1440},                                    // 21
        {1280, 720, 0x18280125, 0, 1440},                                    // 37
        {81, 17, 0x18280186, 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GfxCalcEdramTileCount(guest(), c.width, c.height, c.format, c.multisample), c.tiles)
            << c.width << "x" << c.height << " format " << std::hex << c.format << " samples "
            << c.multisample;
    }
}

TEST_F(Textures, EveryBindCountsAndStampsTheFrame) {
    auto texture = ImageTexture();
    texture->clampU = 1;
    texture->anisotropic = 1;
    // A recognisable stamp, so the value copied to the texture can only be the device's current
    // frame.
    device_->frameStamp = 90u;
    GfxSetTexture(guest(), texture, 2);
    GfxSetTexture(guest(), texture, 2);
    EXPECT_EQ(uint32_t(device_->textureBinds), 2u);
    EXPECT_EQ(uint32_t(texture->lastBoundFrame), 90u);
    EXPECT_EQ(Count(Op::kSetTexture), 2u) << "the stage record is no cache";
    EXPECT_EQ(Fetch(2, pgl::FetchField::kClampU), 2u);
    // V stays 0 since only clampU was set, while W is clamped without a flag set for it here.
    EXPECT_EQ(Fetch(2, pgl::FetchField::kClampV), 0u);
    EXPECT_EQ(Fetch(2, pgl::FetchField::kClampW), 2u);
    EXPECT_EQ(Fetch(2, pgl::FetchField::kMagFilter), 4u);
    EXPECT_EQ(Fetch(2, pgl::FetchField::kMaxAnisotropy), 8u);

    // Without the anisotropic flag the same texture gets other filters, so the sampler state is
    // worked out at each bind and changes to the record take effect on the next one.
    texture->anisotropic = 0;
    GfxSetTexture(guest(), texture, 1);
    EXPECT_EQ(Fetch(1, pgl::FetchField::kMinFilter), 1u);
    EXPECT_EQ(Fetch(1, pgl::FetchField::kMipFilter), 1u);
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->stages[1].texture, uint32_t(texture->texture));
}

TEST_F(Textures, NullUnbindsWithoutCountingAndBadStagesAreRefused) {
    auto texture = ImageTexture();
    GfxSetTexture(guest(), texture, 3);
    // A null texture clears the stage on both sides, in the title's record and on the platform,
    // but leaves the bind count at 1.
    GfxSetTexture(guest(), GuestPtr<TextureResource>(), 3);
    EXPECT_EQ(uint32_t(device_->stageTextures[3]), 0u);
    EXPECT_EQ(uint32_t(device_->textureBinds), 1u);
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->stages[3].texture, 0u);

    recorder().ClearLog();
    // Stage 8 is out of range. The call reports and stops before it sends a command or counts a
    // bind.
    GfxSetTexture(guest(), texture, 8);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(recorder().Commands().empty());
    EXPECT_EQ(uint32_t(device_->textureBinds), 1u);
}

TEST_F(Textures, ATextureBoundThisFrameIsNotIdleUntilTheFrameEnds) {
    GfxReleaseDevice(guest());
    auto texture = ImageTexture();
    // Idle means not bound in the current frame: the bind stamps the texture with that frame, so
    // it turns busy at once and is idle again after the frame ends.
    GfxBeginFrame(guest());
    EXPECT_EQ(GfxIsTextureIdle(guest(), texture), 1u);
    GfxSetTexture(guest(), texture, 0);
    EXPECT_EQ(GfxIsTextureIdle(guest(), texture), 0u);
    GfxEndFrame(guest(), 0);
    EXPECT_EQ(GfxIsTextureIdle(guest(), texture), 1u);
    EXPECT_EQ(uint32_t(device_->stageTextures[0]), 0u) << "the end unbinds";
}

TEST_F(Textures, ARenderTargetPlacesItsDepthAfterItsColour) {
    GfxReleaseDevice(guest());
    const uint32_t serial = Load32(gfx_data::kTextureSerialCounter);
    auto target = GfxCreateRenderTarget(guest(), 1280, 720, 0, 0);
    ASSERT_TRUE(target);
    // The target takes the counter's value from before the call, and the counter then moves on by
    // one.
    EXPECT_EQ(uint32_t(target->serial), serial);
    EXPECT_EQ(Load32(gfx_data::kTextureSerialCounter), serial + 1);
    GuestPtr<pgl::SurfaceBlock> colour(target->colourSurface);
    GuestPtr<pgl::SurfaceBlock> depth(target->depthSurface);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(depth);
    EXPECT_EQ(uint32_t(colour->surface_base), 0u);
    // Depth starts where colour stops: 1280 by 720 without multisampling takes 720 tiles, from 0
    // to 719. An overlap would let depth writes damage the colour.
    EXPECT_EQ(uint32_t(depth->surface_base), 720u);
    EXPECT_EQ(uint32_t(depth->format), kRenderTargetDepthFormat);
    EXPECT_EQ(uint32_t(GuestPtr<pgl::TextureBlock>(target->texture)->width), 1280u);
    // Creation must give the graphics lock back, on success here and on failure in the next test.
    EXPECT_FALSE(GraphicsLockHeld());

    // Multisampled surfaces take twice the tiles each.
    auto sampled = GfxCreateRenderTarget(guest(), 1280, 720, 0, 1);
    ASSERT_TRUE(sampled);
    EXPECT_EQ(uint32_t(GuestPtr<pgl::SurfaceBlock>(sampled->depthSurface)->surface_base), 1440u);
    EXPECT_EQ(uint32_t(GuestPtr<pgl::SurfaceBlock>(sampled->colourSurface)->multisample), 1u);
}

TEST_F(Textures, ARenderTargetWhoseSurfaceFailsIsNotMadeAtAll) {
    GfxReleaseDevice(guest());
    const size_t textures = recorder().LiveObjects(pgl::ObjectKind::kTexture);
    const size_t surfaces = recorder().LiveObjects(pgl::ObjectKind::kSurface);
    const uint32_t in_use = heap().bytes_in_use();
    // Wider than any surface: the texture is made, its colour surface is not.
    EXPECT_FALSE(GfxCreateRenderTarget(guest(), 9000, 16, 0, 0));
    // The refused surface is still logged as a command, so the count shows how far creation got
    // before it was undone.
    EXPECT_EQ(Count(Op::kCreateSurface), 1u) << "the texture was made, the surface refused";
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(recorder().LiveObjects(pgl::ObjectKind::kTexture), textures);
    EXPECT_EQ(recorder().LiveObjects(pgl::ObjectKind::kSurface), surfaces);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_FALSE(GraphicsLockHeld());
}

// Two targets of different sizes, a_ and b_, to switch between. They are created before the device
// is acquired, and the log is cleared last so that only the switches appear in it.
class TargetSwitching : public test::GfxDrawFixture {
  protected:
    TargetSwitching() {
        GfxReleaseDevice(guest());
        a_ = GfxCreateRenderTarget(guest(), 256, 256, 0, 0);
        b_ = GfxCreateRenderTarget(guest(), 128, 128, 0, 0);
        GfxAcquireDevice(guest());
        recorder().ClearLog();
    }
    // Destinations of the resolves since the last ClearLog.
    std::vector<uint32_t> Resolved() {
        std::vector<uint32_t> out;
        for (auto& c : recorder().Commands())
            if (c.op == Op::kResolve) out.push_back(c.args[2]);
        return out;
    }
    std::vector<uint32_t> ClearColours() {
        std::vector<uint32_t> out;
        for (auto& c : recorder().Commands())
            if (c.op == Op::kClear) {
                // A nonfatal check, because a fatal one cannot be used in a function that returns
                // a value.
                EXPECT_EQ(c.args[2], 0x1Fu);
                out.push_back(c.args[3]);
            }
        return out;
    }
    GuestPtr<TextureResource> a_, b_;
};

TEST_F(TargetSwitching, LeavingATargetResolvesIntoItsTexture) {
    ApplyScreenRenderState(guest(), a_);
    // Entering the first target resolves nothing, since no target was being drawn to; a resolve
    // belongs to the target that is left.
    EXPECT_TRUE(Resolved().empty());
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->render_targets[0], uint32_t(a_->colourSurface));
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->depth_stencil, uint32_t(a_->depthSurface));
    ApplyScreenRenderState(guest(), b_);
    EXPECT_EQ(Resolved(), (std::vector<uint32_t>{a_->texture}));
    ApplyScreenRenderState(guest(), GuestPtr<TextureResource>());
    EXPECT_EQ(Resolved(), (std::vector<uint32_t>{a_->texture, b_->texture}));
    // Each switch clears what it enters: white for the two targets, 0 for the screen.
    EXPECT_EQ(ClearColours(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0}));
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->render_targets[0],
              Load32(gfx_data::kScreenColourSurface));
    // The screen is bound without a depth surface, so a target's depth must not stay attached
    // after the switch.
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->depth_stencil, 0u);
    EXPECT_EQ(uint32_t(device_->currentRenderTarget), 0u);
}

TEST_F(TargetSwitching, TheScreenTwiceResolvesNothingAndClearsEachTime) {
    ApplyScreenRenderState(guest(), GuestPtr<TextureResource>());
    ApplyScreenRenderState(guest(), GuestPtr<TextureResource>());
    EXPECT_TRUE(Resolved().empty());
    // The second switch to the screen is not skipped as a repeat: it clears again, though there is
    // no target to resolve.
    EXPECT_EQ(ClearColours(), (std::vector<uint32_t>{0, 0}));
}

}  // namespace
