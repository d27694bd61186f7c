// Feeds arbitrary bytes to the title image loader: the header is read and
// checked, then the image is mapped into guest memory with the limits the game
// uses once its image range is set up. A refusal is fine; a crash, a read
// outside the file or a write outside the image is not.

#include <cstdint>
#include <span>
#include <string>

#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/xex/xex_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static tern::memory::Memory* memory = new tern::memory::Memory();
    const std::span<const uint8_t> file(bytes, size);

    tern::xex::XexHeader header;
    std::string why;
    tern::xex::ParseHeader(file, header, why);

    tern::xex::LoadLimits limits;
    limits.window_base = tern::memory::kImageBase;
    limits.window_end = uint64_t(tern::memory::kImageBase) + tern::memory::kImageSize;
    limits.reserved_base = tern::memory::kLookupTableBase;
    limits.reserved_size = tern::memory::kLookupTableSize;
    tern::xex::LoadedImage image;
    if (!tern::StatusFailed(tern::xex::LoadImage(file, *memory, limits, image, why))) {
        memory->Decommit(image.base, image.size);
    }
    return 0;
}
