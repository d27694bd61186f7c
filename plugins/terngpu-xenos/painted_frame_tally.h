#pragma once
// How many of the title's frames the window painted: the title hands over a
// frame at each Present, and the painter, when it falls behind, paints only
// the newest and lets the others go. Once a minute while that happens it
// says so, in one line.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tern::gpu {

class PaintedFrameTally {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPeriod{60};

    // At each paint: the title's frames handed over so far, and whether this
    // paint painted one not painted before. Answers the line to log once a
    // period has passed in which frames went unpainted.
    std::optional<std::string> Note(Clock::time_point now, uint64_t title_frames, bool painted_new);

  private:
    bool started_ = false;
    Clock::time_point period_start_{};
    uint64_t title_frames_at_start_ = 0;
    uint64_t painted_ = 0;
};

// A count with a comma between each group of three digits: 3,340.
std::string GroupedCount(uint64_t count);

}  // namespace tern::gpu
