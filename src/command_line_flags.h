#pragma once
// What the game's command line says about flags beyond setting them: the flag list that --help
// prints, and a warning for every argument that looks like a flag but sets none.

#include <cstdio>
#include <string>
#include <vector>

namespace kel_flags {

// True when an argument after the program path is "--help" or "-h".
bool WantsHelp(const std::vector<std::string>& args);

// Every registered flag, by category and name, with its type, default and description.
void PrintFlagHelp(std::FILE* out);

// One warning line per argument (the program path first, skipped) that starts with "--" and sets no
// flag: an unknown name, with the nearest known name when one is close, or a known name given
// without "=value".
std::vector<std::string> FlagWarnings(const std::vector<std::string>& args);

// The known flag name nearest to `name` (case ignored), or "" when none is close.
std::string NearestFlagName(const std::string& name);

// Logs FlagWarnings of the process's command line at warning level.
void WarnAboutCommandLineFlags();

}  // namespace kel_flags
