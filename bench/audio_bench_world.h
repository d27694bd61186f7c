/*
 * Sets up what guest sound code runs on, in an order where each step finds what it needs: memory,
 * heap and thread as members, then the image range, function table, title data and run-time heap,
 * and the kernel last. A benchmark derives from it or holds one, and passes g to the title's
 * functions.
 */
#pragma once
// Guest memory with the title's functions and data, the heap, one guest thread
// and the kernel: the world the sound benchmarks run the audio thread in.

#include <memory>

#include "generated/default/image_info.h"
#include "generated/default/keltalvane_pch.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"

struct AudioBenchWorld {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x08000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};
    std::unique_ptr<tern::system::KernelState> kernel;

    explicit AudioBenchWorld(title::audio::MixMode mode) {
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        thread.MakeCurrent();
        PPCImageInfo info = title::MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory);
        title::WriteTitleData(memory);
        title::crt::InstallHeap(&heap);
        kernel = std::make_unique<tern::system::KernelState>(&memory);
        title::audio::SetMixMode(mode);
        title::audio::SetAudioOutput(nullptr);
    }
    ~AudioBenchWorld() {
        // The kernel goes while the run-time heap is still installed; the members, the heap among
        // them, are destroyed only after this body.
        kernel.reset();
        title::crt::InstallHeap(nullptr);
    }
};
