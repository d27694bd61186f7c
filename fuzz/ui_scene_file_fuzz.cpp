// Feeds arbitrary bytes to the UI framework as a scene file, a skin or a
// string table, through the same calls the title makes. The first byte
// chooses which; the rest is the file. A load may fail; it must never crash,
// read outside the data, leave elements behind or end the process.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_text.h"

namespace {

struct GuestWorld {
    GuestWorld()
        : memory(std::make_unique<tern::memory::Memory>()),
          heap(std::make_unique<tern::memory::GuestHeap>(*memory, tern::memory::kHeapBase, 0x04000000)),
          thread(MakeThread(*memory)),
          guest{thread->context(), memory->base()} {
        memory->Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        PPCImageInfo info = title::MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, *memory);
        title::WriteTitleData(*memory);
        title::crt::InstallHeap(heap.get());
        folder = std::filesystem::temp_directory_path() / ("kel-ui-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        title::xapi::SetDataRoot("game", folder);
        params = heap->Alloc(12);
        Store32(params, 12);
        base = Wide(u"game:\\");
        out = heap->Alloc(4);
    }
    ~GuestWorld() { std::filesystem::remove_all(folder); }
    static std::unique_ptr<tern::kernel::GuestThreadState> MakeThread(tern::memory::Memory& m) {
        auto t = std::make_unique<tern::kernel::GuestThreadState>(m);
        t->MakeCurrent();
        return t;
    }
    uint32_t Wide(std::u16string_view text) {
        uint32_t a = heap->Alloc(uint32_t(2 * (text.size() + 1)));
        tern::memory::WriteGuestWide(a, text, text.size() + 1);
        return a;
    }

    std::unique_ptr<tern::memory::Memory> memory;
    std::unique_ptr<tern::memory::GuestHeap> heap;
    std::unique_ptr<tern::kernel::GuestThreadState> thread;
    Guest guest;
    std::filesystem::path folder;
    uint32_t params = 0, base = 0, out = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static GuestWorld world;
    if (size < 1 || size > (1u << 20)) return 0;
    Guest& g = world.guest;
    std::ofstream(world.folder / "fuzz.scn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes + 1), std::streamsize(size - 1));
    title::xui::UiFrameworkInit(g, world.params);
    static const uint32_t file = world.Wide(u"fuzz.scn");
    static const uint32_t path = world.Wide(u"game:\\fuzz.scn");
    switch (bytes[0] % 3) {
        case 0:
            if (title::xui::UiCreateSceneFromFile(g, world.base, file, 0, world.out) == 0) {
                title::xui::UiDestroyObject(g, Load32(world.out));
            }
            break;
        case 1:
            title::xui::UiLoadVisuals(g, path, 0);
            break;
        default:
            if (uint32_t table = title::xui::UiLoadStringTable(g, path, world.out)) {
                title::xui::UiReleaseStringTable(table);
            }
            break;
    }
    title::xui::UiFrameworkShutdown(g);
    if (title::xui::ElementCount() != 0) std::abort();
    return 0;
}
