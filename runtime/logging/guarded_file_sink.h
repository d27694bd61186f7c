#pragma once
// The log file's sink, kept from ever costing the program more than the file:
// when the file can no longer be written (a full disk, its folder removed, a
// read-only file) it says so once on standard error, drops the file and its
// lines (the console sink still has them) and opens it again at most once a
// minute. Nothing it does throws.

#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tern {

class GuardedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Opens the file and gives the sink that writes it; throws when it cannot.
    using Opener = std::function<std::shared_ptr<spdlog::sinks::sink>()>;
    // Where the line about a file that cannot be written goes.
    using Notice = std::function<void(const std::string& line)>;

    static constexpr std::chrono::seconds kRetryInterval{60};

    // `path` names the file in the notice. The clock is the steady clock and the
    // notice standard error when they are not given. The file is not opened
    // until Open or the first line.
    GuardedFileSink(std::string path, Opener open, Clock clock = {}, Notice notice = {});

    // Opens the file now; empty when it is open, else why it cannot be (no
    // notice: the caller reports it, and the sink tries again a minute later).
    std::string Open();
    // Whether the file is open and its last write or flush went through.
    bool writing();

    // The notice of a file that cannot be written.
    static std::string NoticeText(const std::string& path, const std::string& reason);

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;
    void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override;

  private:
    // Opens the file when it is shut and its next try is due; whether it is open.
    bool Ready();
    std::string TryOpen();
    void Fail(const std::string& reason);

    const std::string path_;
    Opener open_;
    Clock clock_;
    Notice notice_;
    std::shared_ptr<spdlog::sinks::sink> file_;
    size_t lines_since_open_ = 0;
    std::chrono::steady_clock::time_point next_try_{};
    // The failure has been said; a flush that goes through again ends it, so a
    // later failure is said too.
    bool noticed_ = false;
};

}  // namespace tern
