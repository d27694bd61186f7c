/*
 * Counts newly painted frames against the title's running total and, when a period ends short,
 * answers one line with both numbers. The period is checked only when Note is called, so it can
 * run past its length.
 */
#include "plugins/terngpu-xenos/painted_frame_tally.h"

#include <fmt/format.h>

namespace tern::gpu {

std::string GroupedCount(uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // In 3340, three digits remain at index 1, so the comma goes there: 3,340.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::optional<std::string> PaintedFrameTally::Note(Clock::time_point now, uint64_t title_frames,
                                                   bool painted_new) {
    if (!started_) {
        started_ = true;
        period_start_ = now;
        title_frames_at_start_ = title_frames;
        painted_ = 0;
    }
    painted_ += painted_new;
    if (now - period_start_ < kPeriod) return std::nullopt;
    const uint64_t handed_over = title_frames - title_frames_at_start_;
    const uint64_t painted = painted_;
    period_start_ = now;
    title_frames_at_start_ = title_frames;
    painted_ = 0;
    // The new period has already begun, so a quiet one is not carried over.
    if (painted >= handed_over) return std::nullopt;
    return fmt::format("GPU: painted {} of {} frames in the last minute", GroupedCount(painted),
                       GroupedCount(handed_over));
}

}  // namespace tern::gpu
