/*
 * Builds the guest environment once per process and lends it to each fuzz run. Get makes the world
 * on first use; its constructor sets up memory, heap and thread, then installs the title's tables,
 * data and heaps, and maps "game" to a scratch folder. Runs share all of this, so blocks from
 * Alloc, Copy and Text stay in use until passed to Free, and a game file stays until it is
 * overwritten.
 */
#include "fuzz/guest_world.h"

#include <cstring>
#include <fstream>

#include "fuzz/scratch_folder.h"
#include "generated/default/core/title_heap.h"
#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"

namespace fuzz {

namespace {
// The thread state must exist before Guest can refer to its context.
std::unique_ptr<tern::kernel::GuestThreadState> MakeThread(tern::memory::Memory& memory) {
    auto t = std::make_unique<tern::kernel::GuestThreadState>(memory);
    t->MakeCurrent();
    return t;
}
}  // namespace

GuestWorld& GuestWorld::Get() {
    // Never destroyed: the fuzzer ends the process from inside a run.
    static GuestWorld* world = new GuestWorld();
    return *world;
}

// The initialisers follow the member order in the class: heap and thread need the memory, and the
// guest context needs the thread.
GuestWorld::GuestWorld()
    : memory_(std::make_unique<tern::memory::Memory>()),
      heap_(std::make_unique<tern::memory::GuestHeap>(*memory_, tern::memory::kHeapBase, 0x10000000)),
      thread_(MakeThread(*memory_)),
      guest_{thread_->context(), memory_->base()},
      game_folder_(MakeProcessFolder("game")) {
    memory_->Commit(tern::memory::kImageBase, tern::memory::kImageSize);
    PPCImageInfo info = title::MakeImageInfo();
    tern::runtime::InstallFunctionTable(info, *memory_);
    title::WriteTitleData(*memory_);
    // The C heap is installed before the title heap of 64 MiB is created.
    title::crt::InstallHeap(heap_.get());
    title::CreateTitleHeap(guest_, 64 << 20);
    title::xapi::SetDataRoot("game", game_folder_);
}

GuestWorld::~GuestWorld() = default;

// A request for zero bytes becomes one byte, so even empty input gets a block.
uint32_t GuestWorld::Alloc(uint32_t size) { return heap_->Alloc(size ? size : 1); }

void GuestWorld::Free(uint32_t address) {
    if (address) heap_->Free(address);
}

uint32_t GuestWorld::Copy(const uint8_t* bytes, size_t size) {
    // Sizes from 64 MiB up are refused before the cast, so adding the terminator cannot overflow
    // 32 bits.
    if (size >= 0x04000000) return 0;
    const uint32_t block = Alloc(uint32_t(size + 1));
    if (!block) return 0;
    if (size) std::memcpy(GuestToHost(block), bytes, size);
    static_cast<uint8_t*>(GuestToHost(block))[size] = 0;
    return block;
}

uint32_t GuestWorld::Text(const std::string& text) {
    // The length is passed explicitly, so a NUL inside the text is copied too.
    return Copy(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void GuestWorld::WriteGameFile(const std::string& relative, const uint8_t* bytes, size_t size) {
    const std::filesystem::path path = game_folder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the title opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), long(size));
}

}  // namespace fuzz
