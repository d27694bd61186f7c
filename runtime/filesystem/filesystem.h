#pragma once
// Folders the runtime and the host start from.

#include <filesystem>

namespace tern::filesystem {

// The folder of the running program; the current folder when it cannot be found.
std::filesystem::path GetExecutableFolder();
// The folder for the user's application data: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share, else the executable's folder.
std::filesystem::path GetUserFolder();

}  // namespace tern::filesystem
