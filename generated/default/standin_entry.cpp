/*
 * Small guest programs that can run as a thread's entry without the rest of the title. One logs
 * three constants, one returns 0, one sleeps without end, and one draws a single frame and then
 * goes on into the sleeping one. Each is registered at a fixed address from the header, so a
 * launch picks its behaviour by entry point alone.
 */
#include "generated/default/standin_entry.h"

#include "generated/default/effects/effects_data.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/title_function.h"
#include "runtime/kernel/xobject.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

uint32_t StandInEntryReadTitleData(Guest&) {
    constexpr size_t kMaxText = 256;
    // These reads use guest addresses, so the log shows what guest memory holds, not the host-side
    // tables.
    std::string text = tern::memory::ReadGuestString(gfx_data::kTextureCreateFailedMessage, kMaxText);
    float factor = LoadF32(effects_data::kSineFactor);
    uint32_t slot = Load32(kStreamedSoundVtable);
    TERN_LOG_INFO("core", "Stand-in title read \"{}\", {}, {:08X}", text, factor, slot);
    return 0;
}

uint32_t StandInEntryReturn(Guest&) { return 0; }

uint32_t StandInEntryIdle(Guest&) {
    // A kernel delay is where a terminating title's thread ends.
    const int64_t kStep = -100 * 10000;  // 100 ms, relative
    // A negative time is relative and counts 100 ns units: 100 * 10000 of them make 100 ms.
    for (;;) tern::system::XObject::Delay(&kStep);
}

uint32_t StandInEntryPresentColour(Guest& g) {
    constexpr uint32_t kWidth = 1280, kHeight = 720;
    // A stand-in image starts without the C run time's start-up, which gives the heap.
    crt::SetUpHeap(64);
    // StackBuffer zeroes its bytes, so each parameter not set below stays 0.
    StackBuffer parameters(g, sizeof(pgl::PresentParameters));
    StackBuffer device_out(g, 4);
    auto pp = parameters.As<pgl::PresentParameters>();
    pp->back_buffer_width = kWidth;
    pp->back_buffer_height = kHeight;
    pp->back_buffer_format = pgl::kFormatA8R8G8B8;
    pp->auto_depth_stencil_format = pgl::kFormatD24S8;
    if (pgl::CreateDevice(g, 0, 1, 0, 1, pp, device_out.address()) == pgl::kOk) {
        const uint32_t device = Load32(device_out.address());
        const uint32_t front = pgl::CreateTexture(g, kWidth, kHeight, 1, 1, 0, pgl::kFormatFrontBuffer, 0, 3);
        pgl::AcquireThreadOwnership(g, device);
        // The cleared target is resolved into the front texture before that texture is presented;
        // another order would show an unfilled picture.
        pgl::Clear(g, device, 0, 0, 0x1F, kStandInFrameColour, 1.0f, 0);
        pgl::Resolve(g, device, 0x100, 0, front, 0, 0, 0, 0, 0.0f, 0, 0);
        pgl::CallPresent(g, device, front, 0);
        pgl::ReleaseThreadOwnership(g, device);
    } else {
        TERN_LOG_ERROR("core", "Stand-in title could not make its graphics device");
    }
    // A failed device creation ends here too, so the thread stays alive either way.
    return StandInEntryIdle(g);
}

}  // namespace

TITLE_FUNCTION(kStandInEntryPresentColour, StandInEntryPresentColour);
TITLE_FUNCTION(kStandInEntryReadTitleData, StandInEntryReadTitleData);
TITLE_FUNCTION(kStandInEntryReturn, StandInEntryReturn);
TITLE_FUNCTION(kStandInEntryIdle, StandInEntryIdle);

}  // namespace title
