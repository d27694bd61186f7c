#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hostapi {

// The full path of a program found in the folders of PATH (a name holding a "/" is
// taken as a path itself); empty optional when there is no such executable file.
std::optional<std::string> FindProgram(const std::string& name);

// Starts argv[0] (looked up with FindProgram) with the given arguments, no shell in
// between, the caller's environment and current folder, standard input and output
// on /dev/null and no other inherited descriptors, then waits for it without a
// time-out. Returns its exit code (128 + the signal number when a signal ended it),
// or an empty optional when it could not be started.
std::optional<int> RunProgram(const std::vector<std::string>& argv);

}  // namespace hostapi
