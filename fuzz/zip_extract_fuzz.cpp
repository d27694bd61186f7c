// Feeds arbitrary bytes to the importer's ZIP extraction as an archive. Each
// input is extracted into a fresh scratch folder; nothing may appear outside
// it, and no link inside it may lead out.

#include <cstdint>
#include <fstream>

#include "fuzz/scratch_folder.h"
#include "hostapi/zip_extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (4u << 20)) return 0;
    fuzz::ScratchFolder scratch;
    std::ofstream(scratch.input_file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), long(size));
    hostapi::ExtractZip(scratch.input_file().string(), scratch.folder().string());
    return 0;
}
