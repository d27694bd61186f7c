/*
 * Decides for each painted frame whether to write it to a file, from flags read afresh on each
 * call. The path is checked first, then the draw count, then the skip, so a frame with too few
 * draws does not use up the skip. One attempt clears the path flag, which turns recording off
 * until it is set again.
 */
#include "plugins/terngpu-xenos/frame_recording.h"

#include <algorithm>
#include <string>

#include "runtime/cvar/cvar.h"
#include "runtime/ui/guest_frame_file.h"
#include "runtime/ui/ui_log.h"

namespace tern::gpu {

void RecordFrameIfAsked(const ui::GuestFrame& frame) {
    const std::string path = cvar::GetFlagByName("record_frame_file");
    if (path.empty()) return;
    const auto draws = frame.draws ? std::count_if(frame.draws->steps.begin(), frame.draws->steps.end(),
                                                   [](const ui::GuestDrawStep& s) {
                                                       return s.kind == ui::GuestDrawStep::Kind::kDraw;
                                                   })
                                   : 0;
    auto number = [](const char* flag, int64_t fallback) -> int64_t {
        // stoll throws on text that is not a number or is out of range, and the fallback then
        // applies.
        try {
            return std::stoll(cvar::GetFlagByName(flag));
        } catch (...) {
            return fallback;
        }
    };
    if (draws < number("record_frame_min_draws", 1)) return;
    // Frames with enough draws seen so far, for the skip.
    static int64_t seen = 0;
    // With a skip of 2, seen is 0 and 1 for the frames passed over and 2 for the one written.
    if (seen++ < number("record_frame_skip", 0)) return;
    std::string error;
    if (ui::WriteGuestFrameFile(frame, path, &error)) {
        TERN_CORE_LOG(info, "GPU: a frame of {} draws written to {}", draws, path);
    } else {
        TERN_CORE_LOG(warn, "GPU: the frame could not be recorded: {}", error);
    }
    // Once, written or not.
    cvar::SetFlagByName("record_frame_file", "");
}

}  // namespace tern::gpu
