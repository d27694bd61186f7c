#pragma once

#include <cstdint>
#include <string>

namespace hostapi {

// Copies a file's bytes to `to`, replacing whatever file had that name. The copy is
// written beside the target under a temporary name and renamed over it at the end, so
// a failed copy leaves any earlier file of that name as it was. `bytes` receives the
// size copied. False on any failure.
bool CopyFileReplacing(const std::string& from, const std::string& to, uint64_t* bytes = nullptr);

}  // namespace hostapi
