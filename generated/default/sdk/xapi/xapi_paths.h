#pragma once
// Where the title's devices live on the host. A guest path names a device
// ("game:", "cache:", ...) and a path under it; the runtime (or a test) says
// which host folder each device is. Paths are confined to their root: "..",
// an absolute part, a second drive part or a symbolic link that leads out of
// the root is refused. Only the user data devices ("user", "save", "cache")
// and the devices set as writable (an open save package) can be written; the
// game data is read-only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace title::xapi {

// Sets (or, with an empty folder, removes) the host folder of a device; device
// names ignore case and carry no colon.
void SetDataRoot(std::string_view device, const std::filesystem::path& folder);
// A device whose files may be written, whatever its name (removed like the others).
void SetWritableDataRoot(std::string_view device, const std::filesystem::path& folder);
void ClearDataRoots();
std::optional<std::filesystem::path> DataRoot(std::string_view device);
// Whether files on the device may be created, changed or removed.
bool IsWritableDevice(std::string_view device);

enum class PathAccess { Read, Write };

// The host path of a guest path, or nothing when the path is refused: unknown
// device, leaves its root, or asks for writing on a read-only device. A path
// without a device is taken under "game". Each component is matched without
// regard to case, as the console's file system does; a component that does
// not exist yet keeps the case it was given.
std::optional<std::filesystem::path> ResolveGuestPath(std::string_view guest_path, PathAccess access);

// The host path a guest path names, matched as ResolveGuestPath matches it but
// without refusing links, "..": only for saying why a path that is there was
// refused (a link that leads nowhere or in a loop). Nothing for an unknown device.
std::optional<std::filesystem::path> GuestPathAsFound(std::string_view guest_path);

}  // namespace title::xapi
