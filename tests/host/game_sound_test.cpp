// The game's sound seen from outside the process: the real executable runs
// the title over a stand-in image with a game folder holding only a cue file
// and the front end's music, on SDL's disk driver, which writes what the
// device plays to a file. The music is found in that file by cross-correlation
// with the music as sox decodes it; the host overlay, opened with F1, holds the
// output silent until it closes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/standin_entry.h"
#include "tests/host/disk_audio_game.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/audio_correlation.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The front end fires the cue "music" of the group "frontend": one looping
// stream of the group's first sound.
constexpr const char* kCueFile =
    "SoundGroup\n{\n  name = frontend;\n"
    "  Sound\n  {\n    name = theme;\n    file = theme.ogg;\n  }\n"
    "}\n"
    "CueGroup\n{\n  name = frontend;\n"
    "  Layer\n  {\n    name = music;\n    level = 0;\n    ModeName\n    {\n      name = mix;\n    }\n"
    "    Level\n    {\n      level = 0;\n"
    "      Item\n      {\n        loop = 1;\n"
    "        Delay\n        {\n          ms = 0;\n        }\n"
    "        SoundId\n        {\n          group = 0;\n          index = 0;\n        }\n"
    "      }\n    }\n  }\n"
    "  Cue\n  {\n    name = music;\n    VarMode\n    {\n      select = 0;\n      repeat = 1;\n    }\n"
    "    Variation\n    {\n      layer = 0;\n    }\n  }\n"
    "}\n";

TEST(GameSoundTest, FrontEndMusicReachesTheDeviceAndTheHostOverlayHoldsItSilent) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    fs::create_directories(game / "sound");
    test::WriteStandInGame(game, title::kStandInEntryTitleProcess);
    dir.Write("game/sound/cues.txt", kCueFile);
    // The music: a half-second sweep and half a second of silence, looped by the cue.
    const std::string in_game = "cd '" + game.string() + "' && ";
    ASSERT_EQ(std::system((in_game + "sox -n -r 44100 -c 1 -b 16 -e signed theme.wav synth 0.5 sine 300-1500 "
                                     "vol 0.5 pad 0 0.5 && oggenc -Q -o theme.ogg theme.wav")
                              .c_str()),
              0);

    test::DiskAudioGame game_run(dir.path(), game);
    test::KeltalvaneProcess& process = game_run.process();
    const auto output = [&] { return game_run.Log(); };
    const auto device_frames = [&] { return game_run.DeviceFrames(); };
    const fs::path device_file = game_run.device_file();
    const unsigned long window = test::FindWindowByTitle(test::kGameWindowTitle, process.pid(), 180s);
    ASSERT_NE(window, 0ul) << output();

    // The device the runtime's audio system opened.
    unsigned rate = 0, channels = 0;
    ASSERT_TRUE(game_run.WaitForDevice(rate, channels, 180s)) << output();
    std::printf("device opened: %u Hz, %u channels\n", rate, channels);
    ASSERT_EQ(channels, 2u) << "the file holds the frames as the device took them";

    // The music as sox decodes it at the device's rate: one sweep.
    ASSERT_EQ(std::system((in_game + "sox theme.ogg -r " + std::to_string(rate) +
                           " -c 1 -t raw -e signed -b 16 -L theme.ref trim 0 0.5")
                              .c_str()),
              0);
    const std::vector<float> reference = test::RawMonoSamples(test::TempDir::Read(game / "theme.ref"));
    // Whole sweeps the device has played from `from` on (a loaded machine
    // starts the music late, and plays it with gaps).
    const auto sweeps_from = [&](size_t from) {
        const std::vector<float> heard = test::RawStereoAsMono(test::TempDir::Read(device_file));
        size_t n = 0;
        for (const test::Occurrence& o : test::FindOccurrencesThroughGaps(heard, reference, 0.9))
            n += o.at >= from;
        return n;
    };

    // Two sweeps of the front end's music, then the overlay over it.
    ASSERT_TRUE(test::WaitUntil([&] { return sweeps_from(0) >= 2 || !process.Running(); }, 300s));
    ASSERT_TRUE(process.Running()) << output();
    const auto xdotool = [](std::vector<std::string> args) {
        args.insert(args.begin(), {"timeout", "20", "xdotool"});
        return test::RunProgram(args);
    };
    xdotool({"windowfocus", "--sync", std::to_string(window)});
    // The overlay may hear one F1 twice on a loaded machine and close again at
    // once: open it until it stays open.
    size_t paused_at = 0, still_paused_at = 0;
    for (int attempt = 0; attempt < 3 && still_paused_at == 0; ++attempt) {
        const size_t workers_before = test::CountOf(output(), "host pause: audio worker paused");
        const size_t resumes_before = test::CountOf(output(), "host pause: resumed");
        xdotool({"key", "F1"});
        if (!test::WaitUntil(
                [&] { return test::CountOf(output(), "host pause: audio worker paused") > workers_before; },
                60s))
            continue;
        paused_at = device_frames();
        // Paused for many periods of the game's audio device, however late
        // a loaded machine runs its thread.
        const pid_t device = test::ThreadNamed("SDLAudio", process.pid());
        ASSERT_NE(device, 0) << "no audio device thread in the game";
        const size_t periods = test::ThreadSleeps(device, process.pid());
        EXPECT_TRUE(
            test::WaitUntil([&] { return test::ThreadSleeps(device, process.pid()) >= periods + 100; }, 60s));
        if (test::CountOf(output(), "host pause: resumed") == resumes_before)
            still_paused_at = device_frames();
        if (still_paused_at == 0)
            test::WaitUntil([&] { return test::CountOf(output(), "host pause: resumed") > resumes_before; },
                            10s);
    }
    ASSERT_NE(still_paused_at, 0u) << "the overlay did not stay open\n" << output();
    // Pad B closes the page. The overlay hears it only in its pad poll, so it is
    // held until the page has closed: a loaded machine may poll once a second.
    const size_t resumes_before = test::CountOf(output(), "host pause: audio worker resumed");
    xdotool({"keydown", "BackSpace"});
    const bool resumed = test::WaitUntil(
        [&] { return test::CountOf(output(), "host pause: audio worker resumed") > resumes_before; }, 120s);
    xdotool({"keyup", "BackSpace"});
    ASSERT_TRUE(resumed) << output();
    const size_t resumed_at = device_frames();
    ASSERT_TRUE(test::WaitUntil([&] { return sweeps_from(resumed_at) >= 2; }, 300s));

    ASSERT_TRUE(test::RequestWindowClose(window));
    const test::ProcessResult result = process.Wait(60s);
    EXPECT_EQ(result.exit_code, 0) << result.output;

    const std::vector<float> heard = test::RawStereoAsMono(test::TempDir::Read(device_file));
    std::printf(
        "device file: %zu frames (%.2f s); paused at %.2f s, still paused at %.2f s, resumed at %.2f s\n",
        heard.size(), double(heard.size()) / rate, double(paused_at) / rate, double(still_paused_at) / rate,
        double(resumed_at) / rate);
    // Searched through the zeros a starved device played in between (the
    // machine's load decides those): what was queued is what must be heard.
    const std::vector<test::Occurrence> sweeps = test::FindOccurrencesThroughGaps(heard, reference, 0.9);
    size_t before = 0, after = 0;
    for (const test::Occurrence& sweep : sweeps) {
        std::printf("music sweep at %.3f s to %.3f s, correlation %.3f\n", double(sweep.at) / rate,
                    double(sweep.end) / rate, sweep.score);
        before += sweep.end <= paused_at;
        after += sweep.at >= resumed_at;
    }
    EXPECT_GE(before, 2u) << "the front end's music plays\n" << test::SoundLogLines(result.output);
    EXPECT_GE(after, 2u) << "and goes on once the overlay has closed";

    // Nothing while the overlay was open (a driver buffer of slack at each end).
    const size_t slack = 4096;
    size_t loud = 0;
    for (size_t f = paused_at + slack; f + slack < still_paused_at && f < heard.size(); ++f)
        loud += heard[f] != 0;
    std::printf("non-zero frames while paused: %zu of %zu\n", loud, still_paused_at - paused_at - 2 * slack);
    EXPECT_EQ(loud, 0u);
    EXPECT_GT(still_paused_at, paused_at + rate);
}

}  // namespace
