// Feeds arbitrary bytes to the UI framework as a scene file, a skin or a
// string table, through the same calls the title makes. The first byte
// chooses which; the rest is the file. A load may fail; it must never crash,
// read outside the data, leave elements behind or end the process.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "fuzz/guest_world.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "runtime/memory/guest_text.h"

namespace {

uint32_t Wide(fuzz::GuestWorld& world, std::u16string_view text) {
    uint32_t a = world.Alloc(uint32_t(2 * (text.size() + 1)));
    tern::memory::WriteGuestWide(a, text, text.size() + 1);
    return a;
}

// The framework's start-up parameters, the base path and an out word, made once.
struct SceneCalls {
    explicit SceneCalls(fuzz::GuestWorld& world)
        : params(world.Alloc(12)),
          base(Wide(world, u"game:\\")),
          out(world.Alloc(4)),
          file(Wide(world, u"fuzz.scn")),
          path(Wide(world, u"game:\\fuzz.scn")) {
        Store32(params, 12);
    }
    uint32_t params, base, out, file, path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::GuestWorld& world = fuzz::GuestWorld::Get();
    static const SceneCalls calls(world);
    if (size < 1 || size > (1u << 20)) return 0;
    Guest& g = world.guest();
    world.WriteGameFile("fuzz.scn", bytes + 1, size - 1);
    title::xui::UiFrameworkInit(g, calls.params);
    const uint32_t file = calls.file;
    const uint32_t path = calls.path;
    switch (bytes[0] % 3) {
        case 0:
            if (title::xui::UiCreateSceneFromFile(g, calls.base, file, 0, calls.out) == 0) {
                title::xui::UiDestroyObject(g, Load32(calls.out));
            }
            break;
        case 1:
            title::xui::UiLoadVisuals(g, path, 0);
            break;
        default:
            if (uint32_t table = title::xui::UiLoadStringTable(g, path, calls.out)) {
                title::xui::UiReleaseStringTable(table);
            }
            break;
    }
    title::xui::UiFrameworkShutdown(g);
    if (title::xui::ElementCount() != 0) std::abort();
    return 0;
}
