/*
 * Runs the game as a child process with SDL's disk audio driver and judges its sound from two
 * files under the test's home folder: the log text and the raw device output. The log tells when
 * the device opened and in what format; the output's size tells how much has played.
 */
#include "tests/host/disk_audio_game.h"

#include <cstdio>
#include <thread>

#include "tests/support/temp_dir.h"

namespace test {

namespace fs = std::filesystem;

std::string SoundLogLines(const std::string& log) {
    std::string lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        // Capital-dropping stems match both cases: "udio" finds "Audio" and "audio". The break
        // keeps a line with several matches from being added twice.
        for (const char* word : {"udio", "ound", "cue", "stream", "ogg", "xma"}) {
            if (line.find(word) != std::string::npos) {
                lines += line + "\n";
                break;
            }
        }
        start = end + 1;
    }
    return lines;
}

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character, so overlapping matches count: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

DiskAudioGame::DiskAudioGame(const fs::path& home, const fs::path& game_folder,
                             std::vector<std::string> extra_args)
    : log_file_(home / "output.txt"), device_file_(home / "device.raw") {
    KeltalvaneProcess::Env env = GameTestEnv(home);
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = device_file_.string();
    std::vector<std::string> args = {"--game_data_root=" + game_folder.string(), "--log_level=debug"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    process_ = std::make_unique<KeltalvaneProcess>(args, log_file_, env);
}

std::string DiskAudioGame::Log() const { return ReadFileText(log_file_.string()); }

size_t DiskAudioGame::DeviceFrames() const {
    std::error_code error;
    const auto bytes = fs::file_size(device_file_, error);
    // Four bytes make one frame of two 16-bit samples, rounded down: 4099 bytes give 1024. A file
    // not there yet counts as 0.
    return error ? size_t(0) : size_t(bytes / 4);
}

bool DiskAudioGame::WaitForDevice(unsigned& rate, unsigned& channels, std::chrono::seconds limit) {
    const std::string opened = "Audio: output open on the 'disk' driver, ";
    if (!WaitUntil([&] { return Log().find(opened) != std::string::npos; }, limit)) return false;
    // Read afresh, since the wait's predicate keeps no copy of the text it matched.
    const std::string log = Log();
    return std::sscanf(log.c_str() + log.find(opened) + opened.size(), "%u Hz, %u channels", &rate,
                       &channels) == 2;
}

}  // namespace test
