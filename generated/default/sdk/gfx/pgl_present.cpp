/*
 * Ends a device's frame and passes what it drew, with the shown texture's colour and size, to a
 * replaceable sink. Present does its bookkeeping and logging under the recorder's lock and calls
 * the sink after letting go of it. SendFramesTo installs a sink that converts the frame for the
 * window. The GPU poll compares the device's progress with its last submission, and the ring wait
 * returns at once.
 */
#include "generated/default/sdk/gfx/pgl_present.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_frame_capture.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/sdk/gfx/pgl_texture_image.h"
#include "runtime/ui/presenter.h"

namespace title::pgl {

namespace {

// Guards g_sink. The atomic beside it repeats whether a sink is set, so that FramesAreSent needs
// no lock.
std::mutex g_sink_mutex;
std::shared_ptr<const FrameSink> g_sink;
std::atomic<bool> g_frames_sent{false};

// Returns a shared copy, so a sink replaced during a call stays alive until that call ends and
// runs without the mutex held.
std::shared_ptr<const FrameSink> CurrentSink() {
    std::lock_guard lock(g_sink_mutex);
    return g_sink;
}

}  // namespace

void SetFrameSink(FrameSink sink) {
    auto shared = sink ? std::make_shared<const FrameSink>(std::move(sink)) : nullptr;
    std::lock_guard lock(g_sink_mutex);
    g_frames_sent = shared != nullptr;
    g_sink = std::move(shared);
}

bool FramesAreSent() { return g_frames_sent.load(); }

void SendFramesTo(tern::ui::Presenter* presenter) {
    if (!presenter) {
        SetFrameSink(nullptr);
        return;
    }
    // The sink keeps the bare pointer: the presenter must outlive both the sink's installation and
    // any Present already calling it.
    SetFrameSink([presenter](const PresentedFrame& frame) {
        // Scales one byte to 0..1: colour 0x80FF0000 gives alpha 128/255, about 0.5, and red 1.
        auto channel = [&](int shift) { return float((frame.color >> shift) & 0xFF) / 255.0f; };
        tern::ui::GuestFrame shown;
        shown.red = channel(16), shown.green = channel(8), shown.blue = channel(0), shown.alpha = channel(24);
        shown.width = frame.width, shown.height = frame.height;
        shown.draws = frame.draws;
        presenter->SubmitGuestFrame(std::move(shown));
    });
}

uint32_t Present(Guest& g, uint32_t device, uint32_t texture, uint32_t flags) {
    Recorder& r = TheRecorder();
    auto lock = r.Lock();
    Command c;
    c.op = Op::kPresent;
    c.thread = CurrentGuestThread(g);
    c.device = device;
    c.args = {device, texture, flags};
    PresentedFrame frame;
    frame.device = device, frame.texture = texture;
    DeviceState* d = r.FindDevice(device);
    if (!d) {
        c.flags |= kFlagBadObject;
    } else {
        frame.number = ++d->presents;
        frame.draws = TakeFrameDraws(*d, texture);
        d->last_presented = texture;
        // A new frame: only what is still bound counts as bound in it.
        d->textures_bound_this_frame.clear();
        // Bindings outlast a Present, so the set is refilled from the stages rather than left
        // empty.
        for (const StageState& s : d->stages) {
            if (s.texture) d->textures_bound_this_frame.insert(s.texture);
        }
    }
    // Without a live texture the frame keeps colour and size 0 but is still sent. Only a nonzero
    // address is flagged as a bad object.
    if (r.FindObject(texture, ObjectKind::kTexture)) {
        GuestPtr<TextureBlock> t(texture);
        frame.color = t->color;
        frame.width = t->width;
        frame.height = t->height;
    } else if (texture) {
        c.flags |= kFlagBadObject;
    }
    r.Append(std::move(c));
    // Released before the sink runs, so other threads can go on recording meanwhile. From here `d`
    // is only tested for null, as the state it points to is no longer protected.
    lock.unlock();
    if (d) {
        if (auto sink = CurrentSink()) (*sink)(frame);
    }
    return 0;
}
TITLE_FUNCTION(kPresentAddress, Present);

uint32_t PollGpuBusy(Guest&, GuestPtr<GpuPollRecord> record) {
    if (!record) return 0;
    const uint32_t device = record->device;
    {
        auto lock = TheRecorder().Lock();
        if (!TheRecorder().FindObject(device, ObjectKind::kDevice)) return 0;
    }
    GuestPtr<DeviceBlock> block(device);
    if (block->gpu_flags & kGpuFlagNoWait) return 0;
    const uint32_t counter = Load32(block->progress_counter_ptr);
    record->last_value = counter;
    // The signed difference survives the counter wrapping: progress 0xFFFFFFFE against submission
    // 2 gives -4, still busy, while equal values give 0, done.
    return int32_t(counter - uint32_t(block->submitted)) < 0 ? 1 : 0;
}
TITLE_FUNCTION(kGpuPollAddress, PollGpuBusy);

void WaitForRingSpace(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION(kRingWaitAddress, WaitForRingSpace);

uint32_t CallPresent(Guest& g, uint32_t device, uint32_t texture, uint32_t flags) {
    return CallGuest<uint32_t>(g, kPresentAddress, device, texture, flags);
}

void ResetLibrary() {
    TheRecorder().Reset();
    ForgetTextureImages();
    SetFrameSink(nullptr);
}

}  // namespace title::pgl
