/*
 * Does the host's work around each guest Present and writes the optional timing CSV. PresentHook
 * runs the replaced Present, then any host pause, the pacer and the HUD sample, and last hands the
 * time and the ring-wait totals to FrameTimesCsv. That class gathers rows in memory and writes
 * them out in batches, so most frames touch no file. It has no lock and relies on being used by
 * the presenting thread alone.
 */
#include "src/frame_times.h"

#include <charconv>
#include <chrono>

#include "runtime/logging/logging.h"
#include "src/frame_pacer.h"
#include "src/frame_times_internal.h"
#include "src/host_pause.h"
#include "src/perf_hud.h"

TERN_DEFINE_string_LC(kel_frame_log, "", "Kel Talvane",
                      "CSV timing of guest Present routine completions (not display FPS)",
                      ::tern::cvar::Lifecycle::kStartup);

namespace {

constexpr std::string_view kCsvHeader = "frame_time_us,ring_wait_us,ring_wait_spins\n";
constexpr size_t kBufferCapacity = 4096;
constexpr size_t kFlushBytes = 2047;              // flush when the buffer holds more
// Compared with '>', so a flush is due from exactly 100,000,000 ns on, just as the size limit is
// reached at 2048 bytes.
constexpr int64_t kFlushIntervalNs = 99'999'999;  // or when more time has passed

void AppendNumber(std::string& out, uint64_t value) {
    // Twenty digits hold the largest uint64_t, so to_chars cannot run out of room and ec needs no
    // check.
    char digits[20];
    auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, end);
}

}  // namespace

FrameTimesCsv::FrameTimesCsv() = default;

void FrameTimesCsv::AddFrame(const std::string& path, int64_t now_ns, RingWaitTotals totals) {
    if (!opened_) {
        // Set before the open, so a failed open is not tried again on the next frame.
        opened_ = true;
        // Binary: the CR LF line ends are written here, the same on every system.
        stream_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    }
    // Also catches a write that failed in an earlier Flush. Returning here keeps the buffer from
    // growing when nothing can be written.
    if (!stream_.good()) {
        if (!open_failure_logged_) {
            TERN_LOG_ERROR("core", "Could not open guest Present timing file: {}", path);
            open_failure_logged_ = true;
        }
        return;
    }
    if (!set_up_) {
        set_up_ = true;
        last_frame_ns_ = now_ns;
        last_flush_ns_ = now_ns;
    }
    if (buffer_.capacity() < kBufferCapacity) buffer_.reserve(kBufferCapacity);

    // The first frame has no predecessor to measure from, so it writes only the header: N frames
    // give N - 1 rows. A gap of 16,667,000 ns is written as 16667.
    if (!header_written_) {
        buffer_.append(kCsvHeader);
        header_written_ = true;
    } else {
        AppendNumber(buffer_, uint64_t(now_ns - last_frame_ns_) / 1000);
        buffer_ += ',';
        AppendNumber(buffer_, totals.nanoseconds / 1000);
        buffer_ += ',';
        AppendNumber(buffer_, totals.calls);
        buffer_ += '\n';
    }
    last_frame_ns_ = now_ns;
    if (buffer_.size() > kFlushBytes || now_ns - last_flush_ns_ > kFlushIntervalNs) Flush(now_ns);
}

void FrameTimesCsv::Flush(int64_t now_ns) {
    // Each LF becomes two bytes, so twice the buffer's capacity is enough for any content without
    // growing.
    if (disk_.capacity() < 2 * kBufferCapacity) disk_.reserve(2 * kBufferCapacity);
    disk_.clear();
    for (char c : buffer_) {
        if (c == '\n') disk_ += '\r';
        disk_ += c;
    }
    // A failure shows as the stream's state at the next frame.
    stream_.write(disk_.data(), std::streamsize(disk_.size()));
    stream_.flush();
    buffer_.clear();
    last_flush_ns_ = now_ns;
}

void PresentHook(PPCContext& ctx, uint8_t* base) {
    // Cleared before the replaced Present runs, so the row below counts this thread's waits from
    // here on.
    ResetRingWaitTotals();
    if (PPCFunc* present = frame_hooks::ReplacedPresent()) present(ctx, base);
    if (kel_pause::WaitWhilePaused()) {
        // Neither the pacer nor the HUD counts the paused time as a frame.
        ResetFramePacerWindow();
        RequestPerfHudTimingReset();
    }
    // The pacer's wait comes before the HUD sample and the CSV time stamp, so both measure frames
    // as released, with the pacing included.
    FramePacerAfterPresent();
    RecordPerfHudFrame();
    const std::string path = tern::cvar::GetFlagByName("kel_frame_log");
    if (path.empty()) return;
    static FrameTimesCsv* csv = new FrameTimesCsv;  // the presenting thread's, until the process ends
    csv->AddFrame(path, frame_hooks::SteadyNanoseconds(), GetRingWaitTotals());
}
