#include "generated/default/gfx/graphics_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class GraphicsDevice : public test::GuestFixture {};

TEST_F(GraphicsDevice, EmptyTexturesTakeTheFormatOfTheImageType) {
    struct Case {
        uint32_t type;
        uint32_t format;  // 0: not supported, reported
    };
    const Case cases[] = {{2, 0x18280186}, {3, 0x28280144}, {4, 0x18280143}, {7, 0x28000002},
                          {5, 0},          {6, 0},          {0, 0},          {9, 0}};
    auto image = New<RenderTarget>();
    image->width = 16u;
    image->height = 8u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ClearReports();
        image->image_type = c.type;
        const int32_t live = LivePlatformTextures();
        GuestPtr<PlatformTexture> texture(GfxCreateTextureFromImage(guest(), image, 0, 0, 2));
        if (c.format == 0) {
            EXPECT_FALSE(texture);
            EXPECT_EQ(ReportCount(), 2u) << "the type and the failed creation";
            continue;
        }
        ASSERT_TRUE(texture);
        EXPECT_EQ(uint32_t(texture->format), c.format);
        EXPECT_EQ(uint32_t(texture->width), 16u);
        EXPECT_EQ(uint32_t(texture->levels), 3u);
        EXPECT_EQ(LivePlatformTextures(), live + 1);
        GfxReleaseTexture(guest(), texture.address());
        EXPECT_EQ(LivePlatformTextures(), live);
    }
    GfxReleaseTexture(guest(), 0);
}

TEST_F(GraphicsDevice, FileBytesMustBeAnImageTheHelperReads) {
    auto image = New<RenderTarget>();
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    uint32_t data = GuestText(png + std::string(40, '\0'));
    uint32_t texture = GfxCreateTextureFromImage(guest(), image, data, 48, 0);
    EXPECT_NE(texture, 0u);
    GfxReleaseTexture(guest(), texture);
    uint32_t text = GuestText("just some text, no image at all");
    EXPECT_EQ(GfxCreateTextureFromImage(guest(), image, text, 31, 0), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(GraphicsDevice, TheClockReadsItsStartValuePlusElapsedSeconds) {
    uint64_t ticks = 5000;
    xapi::SetPerformanceClock([&] { return ticks; }, 1000);
    InitTitleClock(guest(), 2.5);
    EXPECT_DOUBLE_EQ(ReadTimerSeconds(guest()), 2.5);
    ticks += 1500;
    EXPECT_DOUBLE_EQ(ReadTimerSeconds(guest()), 4.0);
    xapi::SetPerformanceClock(nullptr, 0);
}

}  // namespace
