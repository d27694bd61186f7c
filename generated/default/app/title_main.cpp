/*
 * Runs the title from process entry to exit. TitleProcessMain joins the arguments into one string,
 * keeps five idle threads alive around TitleMain, then stops them and launches the system image.
 * TitleMain starts the transport and the title, creates the render thread and runs the main loop
 * until a quit is requested. The two loops meet in the render manager's slot table, where the main
 * loop advances the write bank and the render loop the read bank. Both poll the same quit request,
 * and shutdown begins once the render thread has been waited for.
 */
#include "generated/default/app/title_main.h"

#include <atomic>
#include <cstring>

#include "generated/default/app/entry_call.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/app/title_startup.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_frame.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/sdk/xapi/xapi_launch.h"
#include "generated/default/sdk/xapi/xapi_thread.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_threads.h"

namespace title {

namespace {

using namespace title_main_data;
using data_origin::C;

constexpr TitleDatum kTitleMainData[] = {
    DatumText("app: render thread name", kRenderThreadName, "Render", C),
};
TITLE_DATA_TABLE(kTitleMainData);

// The declared type selects the form of ReadTimerSeconds that takes only the guest. The loops
// below drop the value it returns.
constexpr double (*kReadTimer)(Guest&) = &ReadTimerSeconds;

bool Quitting(Guest& g) { return CallEntryOf<&IsQuitRequested>(g) != 0; }

RenderSlotTablePtr SlotTable(RenderManagerPtr manager) { return RenderSlotTablePtr(manager->slot_table); }

}  // namespace

// The separator also follows the last argument: "a" and "bc" give "a bc " with a length of 5. With
// argc 0 the buffer is an empty string.
void JoinCommandLine(Guest&, int32_t argc, uint32_t argv, uint32_t buffer) {
    // Clearing the whole buffer supplies the terminator: append stops at 255 characters, so the
    // last byte stays zero.
    std::memset(GuestToHost(buffer), 0, kCommandLineSize);
    const uint32_t limit = kCommandLineSize - 1;
    uint32_t length = 0;
    auto append = [&](uint32_t text) {
        // A null argument adds no text, but the loop below still appends its separator.
        if (text == 0) return;
        for (uint32_t p = text; length < limit; ++p) {
            const uint8_t c = Load8(p);
            if (c == 0) return;
            Store8(buffer + length++, c);
        }
    };
    for (int32_t i = 0; i < argc; ++i) {
        append(Load32(argv + 4 * uint32_t(i)));
        append(title_app_data::kArgumentSeparator);
    }
}

// Sleeps in steps of 100 ms until the stop byte is set. Relaxed order is enough, as the byte
// announces no other data.
uint32_t IdleHardwareThread(Guest& g, GuestPtr<uint8_t> stop) {
    while (std::atomic_ref<uint8_t>(*stop.get()).load(std::memory_order_relaxed) == 0) xapi::Sleep(g, 100);
    return 1;
}
TITLE_FUNCTION(0x82116ef0, IdleHardwareThread);

void TitleProcessMain(Guest& g, int32_t argc, uint32_t argv) {
    StackBuffer command_line(g, kCommandLineSize);
    StackBuffer stop(g, 4);
    StackBuffer thread_id(g, 4);
    JoinCommandLine(g, argc, argv, command_line.address());
    Store8(stop.address(), 0);
    uint32_t handles[kIdleThreadCount] = {};
    for (uint32_t i = 0; i < kIdleThreadCount; ++i) {
        handles[i] = xapi::CreateThread(g, 0, kIdleThreadStack, GuestAddressOf<&IdleHardwareThread>(),
                                        stop.address(), 4, thread_id.address());
        // A failed creation leaves a zero handle, which the wait loop at the end skips too.
        if (!handles[i]) continue;
        // The processor is set before the thread is resumed. The argument i + 1 spreads the five
        // threads over 1 to 5 and leaves 0 out.
        xapi::SetThreadProcessor(g, handles[i], i + 1);
        xapi::ResumeThread(g, handles[i]);
    }
    CallEntryOf<&TitleMain>(g, command_line.address());
    // The flag must be set before the waits, or each would run to its 600 ms limit. It lies in
    // this function's stack buffer, which the threads read until they end.
    std::atomic_ref<uint8_t>(*GuestToHost(stop.address())).store(1, std::memory_order_relaxed);
    for (uint32_t handle : handles)
        if (handle) xapi::WaitForSingleObject(g, handle, kIdleThreadStopWaitMs, false);
    // Hands the console back to the system; on a guest thread this ends the title.
    xapi::LaunchNewImage(g, GuestPtr<char>(xapi::kLaunchSystemKeyword), 0);
}
TITLE_FUNCTION(0x82116f40, TitleProcessMain);

// Quit is tested before the first frame and then only between frames, so a frame that has begun is
// always finished.
uint32_t RenderThreadMain(Guest& g, uint32_t) {
    RenderManagerPtr manager = CallEntryOf<&GetRenderManager>(g);
    if (Quitting(g)) return 0;
    do {
        CallEntryOf<kReadTimer>(g);
        // Under the graphics lock: the UI frame hook object sets and clears the
        // hook under the same lock, so an object being destroyed is never called.
        CallEntryOf<&GfxAcquireDevice>(g);
        const uint32_t hook = Load32(objects_data::kRenderFrameHook);
        if (hook) CallVirtual(g, hook, kRenderFrameHookSlot);
        CallEntryOf<&GfxReleaseDevice>(g);
        CallEntryOf<kReadTimer>(g);
        CallEntryOf<&AdvanceReadBank>(g, SlotTable(manager).address());
        CallEntryOf<kReadTimer>(g);
        CallEntryOf<&GfxBeginFrame>(g);
        CallEntryOf<&RenderLayers>(g, manager.address());
        CallEntryOf<&GfxEndFrame>(g, 1u);
        CallEntryOf<kReadTimer>(g);
    } while (!Quitting(g));
    return 0;
}
TITLE_FUNCTION(0x820d1128, RenderThreadMain);

// InitTitle completes before the render thread is created, so that thread does not run beside the
// start-up.
void TitleMain(Guest& g, GuestPtr<char> command_line) {
    const uint32_t transport = CallEntryOf<&GetCachedNetTransport>(g);
    CallEntryOf<&InitNetTransport>(g, transport, command_line.address());
    CallEntryOf<&InitTitle>(g, command_line.address());
    const uint32_t render_thread =
        CallEntryOf<&StartThread>(g, GuestAddressOf<&RenderThreadMain>(), 0u, kRenderThreadName, false, 0, 1);
    RenderManagerPtr manager = CallEntryOf<&GetRenderManager>(g);
    while (!Quitting(g)) {
        CallEntryOf<&AdvanceWriteBank>(g, SlotTable(manager).address());
        CallEntryOf<kReadTimer>(g);
        CallEntryOf<&PollSystemServices>(g);
        CallEntryOf<&RunFrame>(g);
        CallEntryOf<kReadTimer>(g);
    }
    // The render thread's last frame may still use the online manager and the
    // transport: it ends before they go.
    if (render_thread) CallEntryOf<&WaitForThread>(g, render_thread);
    CallEntryOf<&DestroyOnlineManager>(g);
    CallEntryOf<&ShutdownNetTransport>(g);
    CallEntryOf<&ShutdownTitle>(g);
}
TITLE_FUNCTION(0x820d12e8, TitleMain);

}  // namespace title
