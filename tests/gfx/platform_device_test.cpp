/*
 * Checks the path from the console's video mode to a working display. QueryVideoMode turns the
 * mode into a display size, CreatePlatformDevice fills the presentation parameters from that size
 * and creates the device with its surfaces, and ShutdownDisplay releases the display objects
 * again. The results are read from globals in guest memory. A size without a row in the mode table
 * makes creation fail.
 */
#include "generated/default/gfx/platform_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/system_listener.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "runtime/kernel/video_mode.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class PlatformDevice : public test::GuestFixture {
  protected:
    // The recorder is shared by all tests in the process, so each test starts by emptying it.
    PlatformDevice() { pgl::TheRecorder().Reset(); }
    ~PlatformDevice() override { tern::kernel::SetVideoMode({}); }
};

TEST_F(PlatformDevice, VideoModesBecomeDisplaysOfAtMost720Lines) {
    struct Case {
        uint32_t width, height;
        bool wide;
        float rate;
        int32_t display_width, display_height, refresh;
    };
    // Taller modes are scaled down to 720 lines with their proportions kept: 1600 x 1200 times 0.6
    // gives 960 x 720. The refresh rate drops its fraction, so 59.94 becomes 59, and a rate too
    // large for a signed 32-bit integer stops at 0x7fffffff.
    const Case cases[] = {
        {1920, 1080, true, 60.0f, 1280, 720, 60},       {1600, 1200, false, 60.0f, 960, 720, 60},
        {640, 480, false, 50.0f, 640, 480, 50},         {1280, 720, true, 59.94f, 1280, 720, 59},
        {1280, 720, true, 3e9f, 1280, 720, 0x7fffffff},
    };
    // Two 32-bit words, the width followed by the height.
    const uint32_t display = Alloc(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        tern::kernel::SetVideoMode({c.width, c.height, c.wide, c.rate});
        QueryVideoMode(guest(), display);
        EXPECT_EQ(int32_t(Load32(display)), c.display_width);
        EXPECT_EQ(int32_t(Load32(display + 4)), c.display_height);
        EXPECT_EQ(int32_t(Load32(gfx_data::kFrameRate)), c.refresh);
        EXPECT_EQ(Load8(gfx_data::kWidescreen), c.wide ? 1 : 0);
        // Every display size the query gives has a mode row.
        EXPECT_EQ(CreateDisplaySurfaces(guest(), c.display_width, c.display_height), 1);
        EXPECT_NE(Load32(gfx_data::kCurrentDisplayMode), 0u);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PlatformDevice, PresentationParametersAndDisplayObjects) {
    const uint32_t display = Alloc(8);
    QueryVideoMode(guest(), display);
    ASSERT_EQ(CreatePlatformDevice(guest(), display), 1);
    // All 124 bytes are compared, so every field not filled in below must be zero in the guest's
    // block too.
    uint8_t expected[124] = {};
    auto put = [&](int offset, uint32_t v) {
        // Guest memory is big-endian, so the highest byte goes first: 1280 is stored as 00 00 05
        // 00.
        for (int i = 0; i < 4; ++i) expected[offset + i] = uint8_t(v >> (24 - 8 * i));
    };
    put(0, 1280);
    put(4, 720);
    put(8, 0x18280186);
    put(12, 1);
    put(16, 2);
    put(20, 0);  // one quality level
    put(24, 1);
    put(40, 0x2d200196);
    put(56, 1);
    put(60, 1);
    EXPECT_EQ(std::memcmp(GuestToHost(gfx_data::kPresentParameters), expected, 124), 0);

    EXPECT_NE(Load32(gfx_data::kPlatformDevicePointer), 0u);
    GuestPtr<DisplayModeEntry> mode(Load32(gfx_data::kCurrentDisplayMode));
    ASSERT_TRUE(mode);
    EXPECT_EQ(int32_t(mode->width), 1280);
    // The tiles cover the display.
    EXPECT_EQ(int32_t(mode->tileRects[int32_t(mode->tileCount) - 1].bottom), 720);
    GuestPtr<pgl::SurfaceBlock> colour(Load32(gfx_data::kTileColourSurface));
    GuestPtr<pgl::SurfaceBlock> depth(Load32(gfx_data::kTileDepthSurface));
    ASSERT_TRUE(colour && depth && Load32(gfx_data::kScreenColourSurface) &&
                Load32(gfx_data::kFrontBufferTexture));
    // The depth surface's base equals the colour surface's size counted in units of 5120 bytes, so
    // depth follows directly after colour.
    EXPECT_EQ(uint32_t(depth->surface_base), uint32_t(colour->size) / 5120);
    // The surface is only as tall as the first tile, because the tiles are drawn one after
    // another.
    EXPECT_EQ(uint32_t(colour->height), uint32_t(mode->tileRects[0].bottom));

    // A texture with another reference outlives the release and keeps its global.
    const uint32_t front = Load32(gfx_data::kFrontBufferTexture);
    // The extra reference keeps the texture alive through the shutdown. The tile surfaces have no
    // such reference, so their globals are cleared.
    pgl::AddRef(guest(), front);
    ShutdownDisplay(guest());
    EXPECT_EQ(Load32(gfx_data::kFrontBufferTexture), front);
    EXPECT_EQ(Load32(gfx_data::kTileColourSurface), 0u);
    EXPECT_EQ(Load32(gfx_data::kTileDepthSurface), 0u);
    EXPECT_NE(Load32(gfx_data::kPlatformDevicePointer), 0u) << "the device stays";
}

TEST_F(PlatformDevice, ADisplayWithoutAModeRowFailsTheDevice) {
    const uint32_t display = Alloc(8);
    // 1000 x 700 is written by hand, because QueryVideoMode gives only sizes that have a mode row.
    Store32(display, 1000);
    Store32(display + 4, 700);
    EXPECT_EQ(CreatePlatformDevice(guest(), display), 0);
    // A failed creation leaves no tile surface behind and makes exactly one report.
    EXPECT_EQ(Load32(gfx_data::kTileColourSurface), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

}  // namespace
