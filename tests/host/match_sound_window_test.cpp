// A minute of a match's sound as the device plays it: the demo game folder
// driven into a Play versus match as a player would (title_road.h), on SDL's
// disk driver, which writes what the device plays to a file. No sample of
// that minute may reach full scale: a voice sum the mixer had to clamp.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/title_road.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Loudness {
    size_t samples = 0;
    size_t non_zero = 0;
    size_t full_scale = 0;
    std::set<size_t> clipped_seconds;
};

// 16-bit stereo frames [first, first + count) of the device file, by second of `rate` frames.
Loudness Measure(const std::string& bytes, size_t first, size_t count, unsigned rate) {
    Loudness l;
    for (size_t f = first; f < first + count && 4 * f + 3 < bytes.size(); ++f) {
        for (size_t c = 0; c < 2; ++c) {
            const size_t at = 4 * f + 2 * c;
            const int16_t s = int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8);
            ++l.samples;
            l.non_zero += s != 0;
            if (s >= 32767 || s <= -32767) {
                ++l.full_scale;
                l.clipped_seconds.insert((f - first) / rate);
            }
        }
    }
    return l;
}

size_t DeviceFrames(const fs::path& file) {
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    return error ? size_t(0) : size_t(bytes / 4);
}

TEST(MatchSoundWindowTest, AMinuteOfMatchSoundNeverReachesFullScale) {
    if (!test::TitleRoad::CanDrive()) GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
    test::TempDir dir;
    test::TitleRoad road(dir.path());
    const fs::path device = dir / "device.raw";
    road.SetEnv("SDL_AUDIODRIVER", "disk");
    road.SetEnv("SDL_DISKAUDIOFILE", device.string());
    road.Start();
    if (HasFatalFailure()) return;

    // The device opens before the main menu shows.
    const std::string opened = "Audio: output open on the 'disk' driver, ";
    const std::string log = road.Log();
    ASSERT_NE(log.find(opened), std::string::npos) << log;
    unsigned rate = 0, channels = 0;
    ASSERT_EQ(
        std::sscanf(log.c_str() + log.find(opened) + opened.size(), "%u Hz, %u channels", &rate, &channels),
        2);
    ASSERT_EQ(channels, 2u);

    road.PlayVersusIntoTheMatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road.Expect("first period", "period 1 begins, score 0-0", 120s)) << road.Log();
    const size_t from = DeviceFrames(device);
    const size_t minute = size_t(60) * rate;
    const auto end = std::chrono::steady_clock::now() + 300s;
    while (DeviceFrames(device) < from + minute && std::chrono::steady_clock::now() < end &&
           road.process().Running())
        std::this_thread::sleep_for(200ms);
    ASSERT_GE(DeviceFrames(device), from + minute) << "a minute of match sound\n" << road.Log();

    const Loudness l = Measure(test::TempDir::Read(device), from, minute, rate);
    std::cout << "[sound] a minute of match sound: " << l.samples << " samples, " << l.non_zero
              << " non-zero (" << 100.0 * double(l.non_zero) / double(l.samples) << " %), " << l.full_scale
              << " at full scale (" << 100.0 * double(l.full_scale) / double(l.samples) << " %) in "
              << l.clipped_seconds.size() << " different seconds\n";
    EXPECT_GT(l.non_zero, size_t(rate)) << "the match is heard";
    EXPECT_EQ(l.full_scale, 0u) << "samples the mixer clamped";

    ASSERT_TRUE(test::RequestWindowClose(road.window()));
    road.process().Wait(30s);
}

}  // namespace
