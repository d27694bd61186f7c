// The stand-in title image: the title's process entry and every value of the
// title-data table, nothing of the real title.

#include "generated/default/standin_entry.h"
#include "runtime/memory/guest_layout.h"
#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/xex_writer.h"

namespace demo_game {

namespace {
constexpr uint32_t kDemoTitleId = 0x4D5A31C7;
}

void WriteStandInTitleImage(const std::filesystem::path& path, uint32_t entry) {
    XexImageSpec spec;
    spec.image_size = tern::memory::kImageSize;
    spec.entry_point = entry;
    spec.title_id = kDemoTitleId;
    spec.title_data = true;
    WriteXexFile(path, spec);
}

void WriteTitleImage(DemoGameWriter& out) {
    WriteStandInTitleImage(out.PathOf("default.xex"), title::kStandInEntryTitleProcess);
    out.Note("default.xex", "the runtime's image loader (the title's code and data)");
}

}  // namespace demo_game
