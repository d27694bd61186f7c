#pragma once
// The real game run on SDL's disk audio driver, which writes what the device
// plays to a file: the process, its log, the device the runtime's audio
// system opened and how much the device has played so far.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/keltalvane_process.h"
#include "tests/support/wait_until.h"

namespace test {

// The lines of a log about sound, for a failure's message.
std::string SoundLogLines(const std::string& log);

size_t CountOf(const std::string& text, const std::string& what);

class DiskAudioGame {
  public:
    // Starts the game on `game_folder` with logs, settings and the device file under `home`.
    DiskAudioGame(const std::filesystem::path& home, const std::filesystem::path& game_folder,
                  std::vector<std::string> extra_args = {});

    KeltalvaneProcess& process() { return *process_; }
    std::string Log() const;
    const std::filesystem::path& device_file() const { return device_file_; }
    // Stereo frames the device has written so far (the driver's file buffer may hold a few back).
    size_t DeviceFrames() const;
    // Waits for the log line of the opened device and reads its rate and channel count.
    bool WaitForDevice(unsigned& rate, unsigned& channels, std::chrono::seconds limit);

  private:
    std::filesystem::path log_file_;
    std::filesystem::path device_file_;
    std::unique_ptr<KeltalvaneProcess> process_;
};

}  // namespace test
