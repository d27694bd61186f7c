// The kernel exports behind the video mode and the time-base frequency.
//
//   XGetVideoMode(mode_out*): fills the video-mode record (see video_mode.h)
//   KeQueryPerformanceFrequency() -> 64-bit ticks per second

#include <mutex>

#include "runtime/kernel/kernel_exports.h"
#include "runtime/kernel/time_base.h"
#include "runtime/kernel/video_mode.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_ptr.h"

namespace tern::kernel {

namespace {
std::mutex g_video_mode_mutex;
VideoMode g_video_mode;

void XGetVideoMode(PPCContext& ctx, uint8_t*) {
    const uint32_t out = ctx.r3.u32;
    if (!out) return;
    const VideoMode mode = CurrentVideoMode();
    Store32(out + 0, mode.width);
    Store32(out + 4, mode.height);
    Store32(out + 8, 0);
    Store32(out + 12, mode.widescreen ? 1 : 0);
    Store32(out + 16, 0);
    StoreF32(out + 20, mode.refresh_rate);
}

void KeQueryPerformanceFrequency(PPCContext& ctx, uint8_t*) { ctx.r3.u64 = kTimeBaseFrequency; }
}  // namespace

VideoMode CurrentVideoMode() {
    std::lock_guard lock(g_video_mode_mutex);
    return g_video_mode;
}

void SetVideoMode(const VideoMode& mode) {
    std::lock_guard lock(g_video_mode_mutex);
    g_video_mode = mode;
}

KERNEL_EXPORT(XGetVideoMode, &XGetVideoMode);
KERNEL_EXPORT(KeQueryPerformanceFrequency, &KeQueryPerformanceFrequency);

}  // namespace tern::kernel
