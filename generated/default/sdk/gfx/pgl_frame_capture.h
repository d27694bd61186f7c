#pragma once
// Gathers what a device does between two Presents into the frame the window
// draws (runtime/ui/guest_draw_list.h): each clear, draw and resolve with the
// state in force, copied from guest memory at the call. The library calls
// these with the recorder's lock held; nothing is gathered while frames go
// nowhere.

#include <cstdint>
#include <memory>

#include "generated/default/sdk/gfx/pgl_recorder.h"

namespace title::pgl {

// Past this many bytes of copies a frame takes no more steps (a title that
// never presents must not grow without end); the first dropped step is logged.
constexpr size_t kFrameDrawByteLimit = 64u << 20;

void CaptureClear(DeviceState& d, uint32_t flags, uint32_t color, float depth, uint32_t stencil,
                  uint32_t rect_count, uint32_t rects);
void CaptureDraw(DeviceState& d, const Command& draw);
void CaptureResolve(DeviceState& d, uint32_t destination);
// The steps gathered since the last Present, handed over; the device starts
// a new frame. Null when nothing was gathered.
std::shared_ptr<const tern::ui::GuestDrawList> TakeFrameDraws(DeviceState& d, uint32_t presented_texture);

// The constant files are about to change: the next draw takes a new copy.
inline void ForgetConstantSnapshot(DeviceState& d, bool vertex) {
    (vertex ? d.vs_snapshot : d.ps_snapshot).reset();
}

}  // namespace title::pgl
