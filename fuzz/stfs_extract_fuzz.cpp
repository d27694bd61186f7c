// Feeds arbitrary bytes to the importer's content-package extraction. The
// package is built around the input: the first byte chooses the magic (one of
// the three the importer takes, or a wrong one), the title identifier is in
// place, and the rest of the input stands from 0xC000 on (data block 0 of the
// short layout, the file table of the long one at input offset 0x1000), padded
// with zeros to hold a 16-block file table. Each input is extracted into a
// fresh scratch folder; nothing may appear outside it.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "tools/importer/stfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1 || size > (2u << 20)) return 0;
    static const char* kMagics[] = {"LIVE", "PIRS", "CON ", "XBOX"};
    constexpr size_t kTableAt = 0xC000;
    constexpr size_t kMinimum = 0xD000 + 16 * importer::kStfsBlockSize;

    std::vector<uint8_t> package(kTableAt, 0);
    std::copy_n(kMagics[bytes[0] & 3], 4, package.begin());
    const uint8_t title_id[4] = {0x4D, 0x5A, 0x31, 0xC7};
    std::copy_n(title_id, 4, package.begin() + 0x360);
    package.insert(package.end(), bytes + 1, bytes + size);
    if (package.size() < kMinimum) package.resize(kMinimum, 0);

    fuzz::ScratchFolder scratch;
    std::ofstream(scratch.input_file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(package.data()), long(package.size()));
    importer::ExtractStfsPackage(scratch.input_file().string(), scratch.folder().string(), nullptr);
    return 0;
}
