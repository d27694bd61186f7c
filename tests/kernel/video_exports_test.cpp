// The video mode and time-base frequency the runtime serves to the title.

#include <gtest/gtest.h>

#include "generated/default/import_thunk.h"
#include "runtime/kernel/time_base.h"
#include "runtime/kernel/video_mode.h"
#include "tests/support/guest_fixture.h"

namespace {

// Both exports are reached through these guest addresses, so each number must match the one the
// tests pass to CallGuest.
TITLE_IMPORT(0x8228FFE0, XGetVideoMode);
TITLE_IMPORT(0x8228FFE4, KeQueryPerformanceFrequency);

class VideoExports : public test::GuestFixture {
  protected:
    // The mode is shared by the whole process, so the default is put back here for whichever test
    // runs next.
    ~VideoExports() override { tern::kernel::SetVideoMode({}); }
};

TEST_F(VideoExports, TheVideoModeFillsItsWordsAndNothingPastThem) {
    const tern::kernel::VideoMode modes[] = {{}, {1920, 1080, true, 59.94f}, {640, 480, false, 50.0f}};
    for (const auto& mode : modes) {
        // The default entry, told by its width of 1280, is not set, so the first pass checks what
        // is served without a call to SetVideoMode.
        if (mode.width != 1280) tern::kernel::SetVideoMode(mode);
        const uint32_t record = Alloc(32);
        // The pattern shows that the zeros at offsets 8 and 16 are really written, and that the
        // word at 24 is left alone.
        for (uint32_t i = 0; i < 8; ++i) Store32(record + 4 * i, 0xA5A5A5A5);
        title::CallGuest(guest(), 0x8228FFE0, record);
        EXPECT_EQ(Load32(record), mode.width);
        EXPECT_EQ(Load32(record + 4), mode.height);
        EXPECT_EQ(Load32(record + 8), 0u);
        EXPECT_EQ(Load32(record + 12), mode.widescreen ? 1u : 0u);
        EXPECT_EQ(Load32(record + 16), 0u);
        EXPECT_EQ(LoadF32(record + 20), mode.refresh_rate);
        EXPECT_EQ(Load32(record + 24), 0xA5A5A5A5u);
    }
    EXPECT_EQ(tern::kernel::VideoMode{}.width, 1280u);
    EXPECT_EQ(tern::kernel::VideoMode{}.height, 720u);
    EXPECT_EQ(tern::kernel::VideoMode{}.refresh_rate, 60.0f);
}

TEST_F(VideoExports, ThePerformanceFrequencyIsTheTimeBaseRate) {
    EXPECT_EQ(title::CallGuest<uint64_t>(guest(), 0x8228FFE4), tern::kernel::kTimeBaseFrequency);
}

}  // namespace
