// The demo game folder's sound heard from outside the process: the real
// executable on build/demo-game, on SDL's disk driver, which writes what the
// device plays to a file. The front end's cue plays the folder's chime once
// and its music looping; both are found in the file by cross-correlation with
// the folder's files as sox decodes them at the device's rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/disk_audio_game.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/audio_correlation.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kDemoGame = fs::path(KEL_BUILD_DIR) / "demo-game";

// Lines of the log that report a sound file the game could not use.
std::vector<std::string> SoundFileFailures(const std::string& log) {
    std::vector<std::string> failures;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const bool about_sound = line.find("sound") != std::string::npos ||
                                 line.find(".xma") != std::string::npos ||
                                 line.find(".ogg") != std::string::npos;
        const bool failed =
            line.find("[error]") != std::string::npos || line.find("cannot open") != std::string::npos;
        if (about_sound && failed) failures.push_back(line);
        start = end + 1;
    }
    return failures;
}

TEST(DemoGameSoundTest, FrontEndPlaysTheDemoMusicAndChimeOnTheDevice) {
    ASSERT_TRUE(fs::exists(kDemoGame / "sound" / "cues.txt")) << "the build writes " << kDemoGame;
    test::TempDir dir;
    test::DiskAudioGame game(dir.path(), kDemoGame, {"--headless=true"});
    const unsigned long window = test::FindWindowByTitle(test::kGameWindowTitle, game.process().pid(), 180s);
    ASSERT_NE(window, 0ul) << game.Log();

    unsigned rate = 0, channels = 0;
    ASSERT_TRUE(game.WaitForDevice(rate, channels, 180s)) << game.Log();
    std::printf("device opened: %u Hz, %u channels\n", rate, channels);
    ASSERT_EQ(channels, 2u) << "the file holds the frames as the device took them";

    // The main menu, then six seconds of output from there (the music's phrase is four).
    ASSERT_TRUE(test::WaitUntil(
        [&] { return game.Log().find("scene opened, root MenuScene03") != std::string::npos; }, 300s))
        << game.Log();
    const size_t at_menu = game.DeviceFrames();
    ASSERT_TRUE(test::WaitUntil(
        [&] { return game.DeviceFrames() > at_menu + 6 * rate || !game.process().Running(); }, 300s));
    ASSERT_TRUE(game.process().Running()) << game.Log();
    ASSERT_TRUE(test::RequestWindowClose(window));
    const test::ProcessResult result = game.process().Wait(60s);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(SoundFileFailures(game.Log()), std::vector<std::string>{}) << test::SoundLogLines(game.Log());
    // Every sound the cue file names is a registered resource when its group
    // is bound, the streamed music one without data.
    EXPECT_EQ(game.Log().find("sound resource missing"), std::string::npos)
        << test::SoundLogLines(game.Log());

    // The references, decoded by sox from the folder's files at the device's
    // rate, mixed to one channel: a second of the music from its second
    // second on (clear of the chime), and the whole chime.
    const std::string to_raw = " -r " + std::to_string(rate) + " -c 1 -t raw -e signed -b 16 -L ";
    const fs::path music_ref = dir / "music.ref", chime_ref = dir / "chime.ref";
    ASSERT_EQ(std::system(("sox '" + (kDemoGame / "sound" / "theme.ogg").string() + "'" + to_raw + "'" +
                           music_ref.string() + "' trim 1 1")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("sox -t wav '" + (kDemoGame / "sound" / "chime.xma").string() + "'" + to_raw +
                           "'" + chime_ref.string() + "'")
                              .c_str()),
              0);
    const std::vector<float> music = test::RawMonoSamples(test::TempDir::Read(music_ref));
    const std::vector<float> chime = test::RawMonoSamples(test::TempDir::Read(chime_ref));
    const std::vector<float> heard = test::RawStereoAsMono(test::TempDir::Read(game.device_file()));
    size_t loud = 0;
    for (float s : heard) loud += s != 0;
    std::printf("device file: %zu frames (%.2f s), %zu of them non-zero\n", heard.size(),
                double(heard.size()) / rate, loud);
    EXPECT_GT(loud, size_t(rate)) << "the output is not silent";

    // Searched through the zeros a starved device played in between (the
    // machine's load decides those): what was queued is what must be heard.
    const std::vector<test::Occurrence> phrases = test::FindOccurrencesThroughGaps(heard, music, 0.9);
    for (const test::Occurrence& m : phrases)
        std::printf("music (second 1 of the phrase) at %.3f s, correlation %.3f\n", double(m.at) / rate,
                    m.score);
    const std::vector<test::Occurrence> chimes = test::FindOccurrencesThroughGaps(heard, chime, 0.8);
    for (const test::Occurrence& m : chimes)
        std::printf("chime at %.3f s, correlation %.3f\n", double(m.at) / rate, m.score);
    ASSERT_GE(phrases.size(), 1u) << test::SoundLogLines(result.output);
    ASSERT_EQ(chimes.size(), 1u) << "the front end's cue fires once\n" << test::SoundLogLines(result.output);
    // The chime and the music start together, the stream a little later as it
    // is opened then: the music's second second begins a second after the chime.
    // Counted in what was queued: the gaps a starved device played are not the game's.
    const std::vector<size_t> sounding = test::SoundingSamples(heard);
    const auto queued_at = [&](size_t at) {
        return double(std::lower_bound(sounding.begin(), sounding.end(), at) - sounding.begin());
    };
    const double apart = (queued_at(phrases[0].at) - queued_at(chimes[0].at)) / rate;
    std::printf("chime to the music's second 1: %.3f s\n", apart);
    EXPECT_GE(apart, 0.98);
    EXPECT_LE(apart, 1.5);
}

}  // namespace
