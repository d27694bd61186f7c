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
#include "tests/host/keltalvane_process.h"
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

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The log lines about sound, for a failure's message.
std::string SoundLines(const std::string& log) {
    std::string lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        for (const char* word : {"udio", "ound", "cue", "stream", "ogg"}) {
            if (line.find(word) != std::string::npos) {
                lines += line + "\n";
                break;
            }
        }
        start = end + 1;
    }
    return lines;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Left plus right of interleaved 16-bit stereo (little-endian, as the device takes it).
std::vector<float> MonoOfStereo(const std::string& raw) {
    std::vector<float> mono(raw.size() / 4);
    for (size_t f = 0; f < mono.size(); ++f) {
        int16_t l, r;
        std::memcpy(&l, raw.data() + 4 * f, 2);
        std::memcpy(&r, raw.data() + 4 * f + 2, 2);
        mono[f] = float(l) + float(r);
    }
    return mono;
}

std::vector<float> MonoSamples(const std::string& raw) {
    std::vector<float> samples(raw.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t s;
        std::memcpy(&s, raw.data() + 2 * i, 2);
        samples[i] = s;
    }
    return samples;
}

// Starts (in frames of `signal`) of the places where `reference` lies with a
// normalised cross-correlation of `threshold` or more, the best of each
// neighbourhood; both taken every 4th sample (the sweep stays far below the
// reduced rate's limit).
std::vector<size_t> FindOccurrences(const std::vector<float>& signal, const std::vector<float>& reference,
                                    double threshold, std::vector<double>* scores) {
    constexpr size_t kStep = 4;
    std::vector<float> ref, sig;
    for (size_t i = 0; i < reference.size(); i += kStep) ref.push_back(reference[i]);
    for (size_t i = 0; i < signal.size(); i += kStep) sig.push_back(signal[i]);
    double ref_energy = 0;
    for (float r : ref) ref_energy += double(r) * r;
    std::vector<size_t> found;
    if (sig.size() < ref.size() || ref_energy == 0) return found;
    for (size_t lag = 0; lag + ref.size() <= sig.size(); ++lag) {
        double dot = 0, energy = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            dot += double(sig[lag + i]) * ref[i];
            energy += double(sig[lag + i]) * sig[lag + i];
        }
        if (energy <= 0) continue;
        const double score = dot / std::sqrt(ref_energy * energy);
        if (score < threshold) continue;
        const size_t at = lag * kStep;
        if (!found.empty() && at - found.back() < reference.size()) {
            if (score > scores->back()) found.back() = at, scores->back() = score;
        } else {
            found.push_back(at);
            scores->push_back(score);
        }
    }
    return found;
}

TEST(GameSoundTest, FrontEndMusicReachesTheDeviceAndTheHostOverlayHoldsItSilent) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    const fs::path device_file = dir / "device.raw";
    fs::create_directories(game / "sound");
    test::WriteStandInGame(game, title::kStandInEntryTitleProcess);
    dir.Write("game/sound/cues.txt", kCueFile);
    // The music: a half-second sweep and half a second of silence, looped by the cue.
    const std::string in_game = "cd '" + game.string() + "' && ";
    ASSERT_EQ(std::system((in_game + "sox -n -r 44100 -c 1 -b 16 -e signed theme.wav synth 0.5 sine 300-1500 "
                                     "vol 0.5 pad 0 0.5 && oggenc -Q -o theme.ogg theme.wav")
                              .c_str()),
              0);

    test::KeltalvaneProcess::Env env = test::GameTestEnv(dir.path());
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = device_file.string();
    test::KeltalvaneProcess process({"--game_data_root=" + game.string(), "--log_level=debug"},
                                    dir / "output.txt", env);
    const auto output = [&] { return test::ReadFileText((dir / "output.txt").string()); };
    const auto device_frames = [&] {
        std::error_code error;
        const auto bytes = fs::file_size(device_file, error);
        return error ? size_t(0) : size_t(bytes / 4);
    };
    const unsigned long window = test::FindWindowByTitle(test::kGameWindowTitle, process.pid(), 60s);
    ASSERT_NE(window, 0ul) << output();

    // The device the runtime's audio system opened.
    const std::string opened = "Audio: output open on the 'disk' driver, ";
    ASSERT_TRUE(WaitFor([&] { return output().find(opened) != std::string::npos; }, 60s)) << output();
    unsigned rate = 0, channels = 0;
    {
        const std::string log = output();
        ASSERT_EQ(std::sscanf(log.c_str() + log.find(opened) + opened.size(), "%u Hz, %u channels", &rate,
                              &channels),
                  2);
    }
    std::printf("device opened: %u Hz, %u channels\n", rate, channels);
    ASSERT_EQ(channels, 2u) << "the file holds the frames as the device took them";

    // Four seconds of the front end, then the overlay over it.
    ASSERT_TRUE(WaitFor([&] { return device_frames() > 6 * rate || !process.Running(); }, 120s));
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
        const size_t workers_before = Count(output(), "host pause: audio worker paused");
        const size_t resumes_before = Count(output(), "host pause: resumed");
        xdotool({"key", "F1"});
        if (!WaitFor([&] { return Count(output(), "host pause: audio worker paused") > workers_before; },
                     20s))
            continue;
        paused_at = device_frames();
        std::this_thread::sleep_for(2s);
        if (Count(output(), "host pause: resumed") == resumes_before) still_paused_at = device_frames();
        if (still_paused_at == 0)
            WaitFor([&] { return Count(output(), "host pause: resumed") > resumes_before; }, 10s);
    }
    ASSERT_NE(still_paused_at, 0u) << "the overlay did not stay open\n" << output();
    // Pad B closes the page.
    const size_t resumes_before = Count(output(), "host pause: audio worker resumed");
    xdotool({"keydown", "BackSpace"});
    std::this_thread::sleep_for(300ms);
    xdotool({"keyup", "BackSpace"});
    ASSERT_TRUE(
        WaitFor([&] { return Count(output(), "host pause: audio worker resumed") > resumes_before; }, 20s))
        << output();
    const size_t resumed_at = device_frames();
    ASSERT_TRUE(WaitFor([&] { return device_frames() > resumed_at + 3 * rate; }, 60s));

    ASSERT_TRUE(test::RequestWindowClose(window));
    const test::ProcessResult result = process.Wait(20s);
    EXPECT_EQ(result.exit_code, 0) << result.output;

    // The music as sox decodes it at the device's rate: one sweep.
    ASSERT_EQ(std::system((in_game + "sox theme.ogg -r " + std::to_string(rate) +
                           " -c 1 -t raw -e signed -b 16 -L theme.ref trim 0 0.5")
                              .c_str()),
              0);
    const std::vector<float> reference = MonoSamples(test::TempDir::Read(game / "theme.ref"));
    const std::vector<float> heard = MonoOfStereo(test::TempDir::Read(device_file));
    std::printf(
        "device file: %zu frames (%.2f s); paused at %.2f s, still paused at %.2f s, resumed at %.2f s\n",
        heard.size(), double(heard.size()) / rate, double(paused_at) / rate, double(still_paused_at) / rate,
        double(resumed_at) / rate);
    std::vector<double> scores;
    const std::vector<size_t> sweeps = FindOccurrences(heard, reference, 0.9, &scores);
    size_t before = 0, after = 0;
    for (size_t i = 0; i < sweeps.size(); ++i) {
        std::printf("music sweep at %.3f s, correlation %.3f\n", double(sweeps[i]) / rate, scores[i]);
        before += sweeps[i] + reference.size() <= paused_at;
        after += sweeps[i] >= resumed_at;
    }
    EXPECT_GE(before, 2u) << "the front end's music plays\n" << SoundLines(result.output);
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
