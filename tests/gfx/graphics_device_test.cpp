/*
 * Checks how textures are created from an image record or from the bytes of an image file, and how
 * the clock turns ticks into seconds. With no file bytes, size and format come from the image
 * record; with file bytes, they come from the file's header. The recorder's count of live textures
 * ties each creation to its release and shows that failed creations leave nothing behind.
 */
#include "generated/default/gfx/graphics_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Platform textures alive in this test's guest world.
int32_t LiveTextures() { return int32_t(pgl::TheRecorder().LiveObjects(pgl::ObjectKind::kTexture)); }

class DeviceTextures : public test::GuestFixture {};

TEST_F(DeviceTextures, EmptyTexturesTakeTheFormatOfTheImageType) {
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
        const int32_t live = LiveTextures();
        // A zero address and size ask for an empty texture. The last argument counts the levels
        // below the first, so 2 gives the 3 levels checked below.
        GuestPtr<pgl::TextureBlock> texture(GfxCreateTextureFromImage(guest(), image, 0, 0, 2));
        if (c.format == 0) {
            EXPECT_FALSE(texture);
            EXPECT_EQ(ReportCount(), 2u) << "the type and the failed creation";
            continue;
        }
        ASSERT_TRUE(texture);
        EXPECT_EQ(uint32_t(texture->format), c.format);
        EXPECT_EQ(uint32_t(texture->width), 16u);
        EXPECT_EQ(uint32_t(texture->levels), 3u);
        EXPECT_EQ(LiveTextures(), live + 1);
        GfxReleaseTexture(guest(), texture.address());
        EXPECT_EQ(LiveTextures(), live);
    }
    // Releasing address 0 is accepted.
    GfxReleaseTexture(guest(), 0);
}

TEST_F(DeviceTextures, FileTexturesTakeTheSizeAndFormatOfTheFileHeader) {
    auto image = New<RenderTarget>();
    // A PNG signature and its header chunk: 16 x 8 pixels.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x08", 24);
    // Pads the 24 header bytes to the 48 passed as the size. The image record gets no size in this
    // test, so 16 x 8 has to come from the header.
    png += std::string(24, '\0');
    GuestPtr<pgl::TextureBlock> texture(GfxCreateTextureFromImage(guest(), image, GuestText(png), 48, 0));
    ASSERT_TRUE(texture);
    EXPECT_EQ(uint32_t(texture->width), 16u);
    EXPECT_EQ(uint32_t(texture->height), 8u);
    EXPECT_EQ(uint32_t(texture->format), pgl::kFormatA8R8G8B8);
    EXPECT_EQ(uint32_t(texture->levels), 1u);
    GfxReleaseTexture(guest(), texture.address());
    EXPECT_EQ(ReportCount(), 0u);

    // The first text lacks the signature; the second has it but no header chunk after it. Neither
    // contains a zero byte, so strlen gives the full length.
    const char* not_images[] = {"just some text, no image at all", "\x89PNG\r\n\x1a\n and no header"};
    for (const char* bytes : not_images) {
        ClearReports();
        EXPECT_EQ(
            GfxCreateTextureFromImage(guest(), image, GuestText(bytes), uint32_t(std::strlen(bytes)), 0), 0u);
        EXPECT_EQ(ReportCount(), 1u);
    }
    EXPECT_EQ(LiveTextures(), 0);
}

TEST_F(DeviceTextures, TheClockReadsItsStartValuePlusElapsedSeconds) {
    uint64_t ticks = 5000;
    // The clock runs at 1000 ticks per second and reads the local variable by reference, so it
    // must be removed before the test returns.
    xapi::SetPerformanceClock([&] { return ticks; }, 1000);
    InitTitleClock(guest(), 2.5);
    EXPECT_DOUBLE_EQ(ReadTimerSeconds(guest()), 2.5);
    ticks += 1500;
    // 1500 more ticks are 1.5 seconds, and 2.5 + 1.5 = 4.0. The 5000 ticks already on the counter
    // at the start do not count.
    EXPECT_DOUBLE_EQ(ReadTimerSeconds(guest()), 4.0);
    xapi::SetPerformanceClock(nullptr, 0);
}

}  // namespace
