/*
 * Picks base folders through a chain of fallbacks, without creating them or checking that they
 * exist.
 */
#include "runtime/filesystem/filesystem.h"

#include <cstdlib>

#include "hostapi/module.h"

namespace tern::filesystem {

std::filesystem::path GetExecutableFolder() {
    std::filesystem::path exe = hostapi::GetExecutablePath();
    if (!exe.empty()) return exe.parent_path();
    // The error_code overload reports failure by returning an empty path instead of throwing.
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

std::filesystem::path GetUserFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is skipped, as is an empty one.
    if (xdg && std::filesystem::path(xdg).is_absolute()) return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share";
    return GetExecutableFolder();
}

}  // namespace tern::filesystem
