#pragma once
// Present, the GPU progress poll and the ring-buffer wait: library functions
// with the translated signature at their guest addresses, reached only through
// the function table so that a host hook placed there replaces them for every
// caller. Present hands the shown texture's colour and size to the frame sink.

#include <cstdint>
#include <functional>
#include <memory>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "generated/default/title_function.h"

namespace tern::ui {
class Presenter;
struct GuestDrawList;
}

namespace title::pgl {

constexpr uint32_t kPresentAddress = 0x82237030;
constexpr uint32_t kGpuPollAddress = 0x822341b0;
constexpr uint32_t kRingWaitAddress = 0x8223aa18;

// What one Present showed.
struct PresentedFrame {
    uint32_t device = 0;
    uint32_t texture = 0;
    uint32_t color = 0;  // A8R8G8B8 of the texture (of what was last resolved into it)
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t number = 0;  // Presents of the device so far, this one included
    // What the device drew since its Present before; null when nothing was gathered.
    std::shared_ptr<const tern::ui::GuestDrawList> draws;
};
using FrameSink = std::function<void(const PresentedFrame&)>;

// Where Present sends frames; empty drops them. Called on the presenting thread.
void SetFrameSink(FrameSink sink);
// True while Presents go somewhere: only then does the library gather what
// each frame drew.
bool FramesAreSent();
// Sends every Present to the window's presenter as its guest frame.
void SendFramesTo(tern::ui::Presenter* presenter);

// The bodies registered at the three addresses.
// Present(device, texture, flags) -> 0.
uint32_t Present(Guest& g, uint32_t device, uint32_t texture, uint32_t flags);
// 1 while the GPU has not reached the device's last submission, else 0. Bit
// 0x02 of the device's GPU flags answers 0 at once.
uint32_t PollGpuBusy(Guest& g, GuestPtr<GpuPollRecord> record);
// Waits until the ring buffer has room for `words` (it always has here).
void WaitForRingSpace(Guest& g, uint32_t device, uint32_t words);

// How the library and the title reach Present: through the function table.
uint32_t CallPresent(Guest& g, uint32_t device, uint32_t texture, uint32_t flags);

// Forgets every object, device, logged call and the frame sink: tests start
// each guest world over with it.
void ResetLibrary();

}  // namespace title::pgl
