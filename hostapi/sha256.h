#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hostapi {

using Sha256Digest = std::array<uint8_t, 32>;

// SHA-256 of a whole file, read in 1 MiB pieces through one process-wide buffer so
// memory does not grow with the file. The first read that fails or returns nothing
// ends the input. False when the file cannot be opened or the digest cannot be made.
bool Sha256File(const std::string& path, Sha256Digest& out);

}  // namespace hostapi
