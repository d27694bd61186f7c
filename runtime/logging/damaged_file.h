#pragma once
// A game-folder file that a loader refuses, or reads only in part, is named in
// one warning line that starts with its path in the game folder and says what
// is wrong with it. A file is named once per run, however often it is used and
// whichever of its problems is met first: the player learns which file to mend,
// and a file read every frame does not fill the log.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tern {

// Writes "<path>: <reason>" at warning level to `category` the first time
// `path` is named this run; true when this call wrote it. `path` may be a
// guest path ("game:\models\court.hx"), a path under the game folder with
// either separator, or empty (then "(no name)" is named).
bool NameDamagedFile(std::string_view category, std::string_view path, std::string_view reason);
// For a caller whose own line names the file: true the first time the file
// is named (the caller then writes its line), false when it was named before.
bool ClaimDamagedFile(std::string_view path);
// Whether the file was named this run.
bool DamagedFileNamed(std::string_view path);
// The path as those lines give it: without the "game:" device, with forward
// slashes, without a leading "./" or separator.
std::string GameFolderPath(std::string_view path);

// Why a host file cannot be read, or empty when it is a file that can be
// opened or simply does not exist: "a folder", "a link that leads nowhere",
// "a link loop", or "not readable: " and the system's reason.
std::string WhyNotReadable(const std::filesystem::path& host);

// The common reasons, in the words every loader uses.
std::string CutShortAt(uint64_t byte);                                              // "cut short at byte N"
std::string PastTheEnd(std::string_view what, uint64_t value, uint64_t file_size);  // "<what> N is past ..."

// Forgets which files were named (tests).
void ForgetNamedDamagedFilesForTesting();

}  // namespace tern
