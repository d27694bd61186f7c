#pragma once
// The host's hooks on the graphics library's Present, GPU progress poll and
// ring-buffer wait, and the frame-timing CSV that kel_frame_log asks for.
//
// The hooks take the function-table entries of the three library functions at
// start-up, so every caller reaches them; each calls the body it replaced.

#include <cstdint>
#include <fstream>
#include <string>

#include "runtime/cpu/ppc_context.h"
#include "runtime/cvar/cvar.h"

// Path of the CSV of Present completion times; empty writes none.
TERN_DECLARE_string(kel_frame_log);
// Slows down a thread that keeps polling a GPU progress counter that does not move.
TERN_DECLARE_bool(kel_gpu_poll_backoff);

// Time and number of the calling thread's ring-buffer waits since the last reset.
struct RingWaitTotals {
    uint64_t nanoseconds = 0;
    uint32_t calls = 0;
};
void ResetRingWaitTotals();
RingWaitTotals GetRingWaitTotals();

// Per frame, on the presenting thread: the replaced Present, then the host
// pause, the frame pacer, the HUD's frame sample and the CSV line.
void PresentHook(PPCContext& ctx, uint8_t* base);
// Answers busy while the GPU's progress counter moved within the last 5000
// ticks of the polling thread, and asks the replaced poll otherwise.
void GpuPollBackoffHook(PPCContext& ctx, uint8_t* base);
// The replaced ring-buffer wait, timed into the calling thread's totals.
void RingWaitTimingHook(PPCContext& ctx, uint8_t* base);

// Puts the three hooks in the function table in place of the library bodies
// (once; later calls change nothing). False, with an error logged, when an
// entry has no body to replace; the other hooks are still placed.
bool InstallFrameHooks();
// Gives the entries back to the bodies the hooks replaced.
void RemoveFrameHooks();

// The CSV: a header line, then one line per frame with the microseconds since
// the previous frame, the microseconds spent in ring-buffer waits and their
// number. Lines end in CR LF on disk. The buffer goes to the file every 100 ms
// or when 2 KiB have gathered; a file that cannot be opened or written is
// reported once and the CSV stays off.
class FrameTimesCsv {
  public:
    FrameTimesCsv();
    // One frame at `now_ns` (steady clock). The first call opens `path`,
    // creating or truncating the file; later calls never look at it again.
    void AddFrame(const std::string& path, int64_t now_ns, RingWaitTotals totals);

  private:
    void Flush(int64_t now_ns);

    std::ofstream stream_;
    bool opened_ = false;
    bool set_up_ = false;
    bool header_written_ = false;
    bool open_failure_logged_ = false;
    int64_t last_frame_ns_ = 0;
    int64_t last_flush_ns_ = 0;
    std::string buffer_;  // lines with LF ends, as counted for the 2 KiB limit
    std::string disk_;    // the same with CR LF, reused at every flush
};
