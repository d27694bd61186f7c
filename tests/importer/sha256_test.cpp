/*
 * Hashes files on disk and compares the digests as lower-case hex, first with fixed values for
 * short contents, then with the system's sha256sum for a file of several MiB. A file that is not
 * there must give false.
 */
#include "hostapi/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/importer/importer_test_util.h"

namespace {

using importer_test::TempDir;
using importer_test::WriteFile;

std::string Hex(const hostapi::Sha256Digest& d) {
    std::string s;
    // Two hex digits and the terminating zero that snprintf adds.
    char b[3];
    for (uint8_t v : d) {
        std::snprintf(b, sizeof b, "%02x", v);
        s += b;
    }
    return s;
}

// Digest from the system's own sha256sum, to check ours against an outside tool.
std::string Sha256Sum(const std::string& path) {
    std::string command = "sha256sum '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[128] = {};
    if (!pipe || !fgets(line, sizeof line, pipe)) return "";
    pclose(pipe);
    // The line starts with 64 hex digits for the 32 bytes; the file name after them is dropped.
    return std::string(line, 64);
}

TEST(Sha256File, KnownDigests) {
    TempDir dir;
    struct Case {
        std::string contents;
        const char* digest;
    } cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "f", c.contents);
        hostapi::Sha256Digest d;
        ASSERT_TRUE(hostapi::Sha256File(dir / "f", d));
        EXPECT_EQ(Hex(d), c.digest);
    }
}

TEST(Sha256File, FileAcrossSeveralPiecesMatchesSha256sum) {
    TempDir dir;
    std::string contents;
    // That is 2621440 + 12345 = 2633785 bytes. The shifted term changes the pattern every 2048
    // bytes, so pieces read twice or out of order would change the digest.
    for (size_t i = 0; i < (5u << 20) / 2 + 12345; ++i)
        contents.push_back(static_cast<char>(i * 31 + (i >> 11)));
    WriteFile(dir / "big", contents);
    hostapi::Sha256Digest d;
    ASSERT_TRUE(hostapi::Sha256File(dir / "big", d));
    EXPECT_EQ(Hex(d), Sha256Sum(dir / "big"));
}

TEST(Sha256File, MissingFileFails) {
    TempDir dir;
    hostapi::Sha256Digest d;
    EXPECT_FALSE(hostapi::Sha256File(dir / "none", d));
}

}  // namespace
