#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/sha256.h"

namespace importer {

struct ExpectedGameFile {
    std::string name;  // relative to the game folder, "/" between folders
    uint64_t size = 0;
};

// What a game folder and a content package must match to be accepted.
struct ExpectedBuild {
    // Checked in this order; the first row is the executable image "default.xex".
    std::vector<ExpectedGameFile> files;
    // Digest of the supported executable image; none means no executable is accepted.
    std::optional<hostapi::Sha256Digest> executable_digest;
    // Digests of the supported content packages; any one of them is accepted.
    std::vector<hostapi::Sha256Digest> package_digests;
};

// The game files of the supported build with their exact sizes.
std::vector<ExpectedGameFile> SupportedGameFiles();

// The supported build, with the reference digests this program was configured with.
const ExpectedBuild& SupportedBuild();

// False when the program was built without the reference digests: it then accepts
// no game folder and no package.
bool SupportedBuildHasDigests();

// 64 hexadecimal digits to a digest; empty optional for anything else.
std::optional<hostapi::Sha256Digest> ParseDigest(std::string_view hex);

}  // namespace importer
