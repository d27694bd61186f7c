/*
 * Builds a working graphics device in one constructor and takes it down in the destructor, so a
 * benchmark that declares or derives from the world can draw at once. Title calls receive the
 * guest context made from the thread and the memory base, and one heap serves both the title's
 * allocations and the blocks the world takes itself. The installed heap, the library and the
 * recorder are reached through global functions, so worlds should follow one another, not overlap.
 */
#pragma once
// Guest memory with the title's function table and data, the run-time heap,
// one guest thread, and the graphics device made over the recording platform
// device and held: the world of the benchmarks that draw.

#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/gfx/shader_record.h"
#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/video_mode.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"

namespace bench {

struct GfxBenchWorld {
    tern::memory::Memory memory;
    // Members are built in declaration order: heap and thread need memory, and g needs both thread
    // and memory.
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x08000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};

    GfxBenchWorld() {
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        thread.MakeCurrent();
        PPCImageInfo info = title::MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory);
        title::WriteTitleData(memory);
        title::crt::InstallHeap(&heap);
        title::pgl::ResetLibrary();
        title::pgl::TheRecorder().Reset();
        tern::kernel::SetVideoMode({});
        // The same block goes to the query and then to the device creation, so the query comes
        // first.
        const uint32_t display = heap.Alloc(8);
        title::QueryVideoMode(g, display);
        title::CreatePlatformDevice(g, display);
        title::GfxCreateDevice(g, 0);
        title::InitGraphicsDeviceState(g, 1280, 720, 1);
        title::GfxAcquireDevice(g);
    }
    ~GfxBenchWorld() {
        // The heap stays installed through both calls and is uninstalled last, before the member
        // it points to is destroyed.
        title::GfxReleaseDevice(g);
        title::DestroyGraphicsDevice(g);
        title::crt::InstallHeap(nullptr);
    }
    GfxBenchWorld(const GfxBenchWorld&) = delete;
    GfxBenchWorld& operator=(const GfxBenchWorld&) = delete;

    // A draw description over two small shaders, pass selector 1.
    GuestPtr<title::DrawDescription> Description() {
        // Each call takes new blocks from the heap and frees none, so earlier descriptions stay
        // usable while the world lives.
        const uint32_t device = title::ThePlatformDevice();
        const uint32_t blob = heap.Alloc(16);
        auto vertex = GuestPtr<title::ShaderRecord>(heap.Alloc(sizeof(title::ShaderRecord)));
        vertex->vertexShader = title::pgl::CreateVertexShader(g, device, blob, 15);
        auto pixel = GuestPtr<title::ShaderRecord>(heap.Alloc(sizeof(title::ShaderRecord)));
        pixel->pixelShader = title::pgl::CreatePixelShader(g, device, blob, 15);
        auto d = GuestPtr<title::DrawDescription>(heap.Alloc(sizeof(title::DrawDescription)));
        d->vertexShader = vertex.address();
        d->pixelShader = pixel.address();
        d->passSelector = 1;
        return d;
    }
};

}  // namespace bench
