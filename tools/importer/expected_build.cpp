/*
 * Builds the description of the supported game that sources are compared against: a fixed table of
 * file names with exact sizes, plus digests that arrive as preprocessor strings when the program
 * is built. ParseDigest turns each string into bytes, and a string it rejects leaves its digest
 * out instead of stopping the program. SupportedBuild assembles the result once and hands the same
 * object to each caller.
 */
#include "tools/importer/expected_build.h"

// The reference digests are those of the supported title files, which are not part of
// the source tree; the build passes them in (see this folder's CMakeLists.txt).
#ifndef KEL_IMPORT_XEX_SHA256
#define KEL_IMPORT_XEX_SHA256 ""
#endif
#ifndef KEL_IMPORT_PKG_SHA256_A
#define KEL_IMPORT_PKG_SHA256_A ""
#endif
#ifndef KEL_IMPORT_PKG_SHA256_B
#define KEL_IMPORT_PKG_SHA256_B ""
#endif

namespace importer {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ExpectedBuild MakeSupportedBuild() {
    ExpectedBuild build;
    build.files = SupportedGameFiles();
    build.executable_digest = ParseDigest(KEL_IMPORT_XEX_SHA256);
    for (const char* hex : {KEL_IMPORT_PKG_SHA256_A, KEL_IMPORT_PKG_SHA256_B}) {
        if (auto digest = ParseDigest(hex)) build.package_digests.push_back(*digest);
    }
    return build;
}

}  // namespace

std::vector<ExpectedGameFile> SupportedGameFiles() {
    return {
        {"default.xex", 1335296},
        {"data.zip", 93854885},
        {"data.idx", 292399},
        {"ArcadeInfo.xml", 4246},
        {"game_icon.png", 11871},
        {"achievement01.png", 9620},
        {"AUDIO/CROWD_LOOP1_V1.OGG", 5662444},
    };
}

const ExpectedBuild& SupportedBuild() {
    // Initialised on the first call, which the language makes thread-safe; the reference stays
    // valid until static objects are destroyed at exit.
    static const ExpectedBuild build = MakeSupportedBuild();
    return build;
}

bool SupportedBuildHasDigests() {
    const ExpectedBuild& build = SupportedBuild();
    return build.executable_digest.has_value() && !build.package_digests.empty();
}

std::optional<hostapi::Sha256Digest> ParseDigest(std::string_view hex) {
    hostapi::Sha256Digest digest{};
    // The exact length check keeps both digit reads in the loop within the text.
    if (hex.size() != digest.size() * 2) return std::nullopt;
    for (size_t i = 0; i < digest.size(); ++i) {
        int high = HexValue(hex[2 * i]);
        int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The high digit comes first: "a7" gives 10 * 16 + 7 = 167.
        digest[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return digest;
}

}  // namespace importer
