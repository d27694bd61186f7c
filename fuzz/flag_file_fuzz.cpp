// Feeds arbitrary bytes to the reader of the flag file (keltalvane.toml): the
// flags it names are set and the log levels per category read, as at start-up.
// A broken file is reported and changes nothing; it must never crash.

#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::filesystem::path path = fuzz::MakeProcessFolder("flags") / "keltalvane.toml";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), long(size));
    tern::cvar::LoadConfig(path);
    tern::ParseCategoryLevelsFromConfig(path);
    return 0;
}
