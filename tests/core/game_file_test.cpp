/*
 * Opens files through the title's two ways, as a stream and as a descriptor, and checks that names
 * are resolved below the game root. Each test first writes its files into the fixture's folder and
 * then asks for them by their relative names.
 */
#include "generated/default/core/game_file.h"

#include <gtest/gtest.h>

#include "generated/default/sdk/crt/crt_file.h"
#include "tests/core/zip_fixture.h"

namespace {

using namespace title;

class GameFiles : public test::GameFolderFixture {
  protected:
    // Reads at most 63 bytes, enough for the short texts here. A stream that does not open gives a
    // marker text, so found and refused paths can share one table and a refusal is not mistaken
    // for an empty file.
    std::string Read(const std::string& path) {
        uint32_t stream =
            OpenGameFile(guest(), GuestPtr<char>(GuestText(path)), GuestPtr<char>(GuestText("rb")));
        if (!stream) return "<not opened>";
        uint32_t buffer = Alloc(64);
        uint32_t n = crt::Fread(buffer, 1, 63, stream);
        crt::Fclose(stream);
        return std::string(reinterpret_cast<char*>(GuestToHost(buffer)), n);
    }
};

TEST_F(GameFiles, StreamPathsLiveUnderTheGameRoot) {
    WriteFile("data/court.txt", "court");
    WriteFile(".hidden/x.txt", "dotted");
    struct {
        const char* path;
        const char* content;
    } cases[] = {
        {"data/court.txt", "court"},         {"./data/court.txt", "court"},  // one leading "./" is skipped
        {"data\\court.txt", "court"},                                        // backslashes stay as they are
        {".hidden/x.txt", "dotted"},  // a dot followed by anything else stays
        {"data/absent.txt", "<not opened>"}, {"../data/court.txt", "<not opened>"},  // never above the root
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.path), c.content) << c.path;
    EXPECT_EQ(Read(std::string(600, 'a')), "<not opened>") << "longer than the path buffer";
}

TEST_F(GameFiles, DescriptorsOpenUnderTheRootFormat) {
    WriteFile("lang/override.txt", "fi");
    // Success is a descriptor from 0 upwards, which the caller has to close; a missing file gives
    // -1.
    int32_t fd =
        ProbeFormattedPath(guest(), GuestPtr<char>(GuestText("lang/override.txt")), crt::kOpenBinary, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(crt::Close(fd), 0);
    EXPECT_EQ(ProbeFormattedPath(guest(), GuestPtr<char>(GuestText("lang/none.txt")), crt::kOpenBinary, 0),
              -1);
    EXPECT_EQ(
        ProbeFormattedPath(guest(), GuestPtr<char>(GuestText(std::string(300, 'b'))), crt::kOpenBinary, 0),
        -1)
        << "a path cut to the 256-byte buffer would name another file";
}

}  // namespace
