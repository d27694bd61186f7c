/*
 * Checks the guest run time's file calls, both streams and descriptors, against real files on the
 * host. Each test gets a temporary folder with one subfolder per device, registered as data roots,
 * and a file beside them that no guest path may reach. Guest paths go in through Fopen or Open,
 * and the effect is then checked on the host side, past the guest layer. The data roots and open
 * files outlive a single call, so the fixture sets them up and takes them down around each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace title::crt;

// A missing file gives an empty string, the same as an empty file, so callers compare with text
// that is not empty.
std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, as ofstream makes only the file. The stream is a temporary, so
// the content is flushed and closed when the statement ends.
void WriteHostFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Guest memory plus three data roots in a fresh temporary folder.
class GuestFiles : public test::GuestFixture {
  protected:
    GuestFiles() {
        std::string pattern = (fs::temp_directory_path() / "kel-crt-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why the pattern is a writable
        // string.
        top_ = mkdtemp(pattern.data());
        title::xapi::ClearDataRoots();
        for (const char* device : {"game", "user", "cache"}) {
            fs::create_directories(top_ / device);
            title::xapi::SetDataRoot(device, top_ / device);
        }
        WriteHostFile(top_ / "game" / "data" / "a.bin", "0123456789");
        // Lies one level above every root, where a single ".." too many would find it.
        WriteHostFile(top_ / "secret.txt", "outside");
    }
    ~GuestFiles() override {
        // Files are closed before their roots and folders go away. remove_all deletes symbolic
        // links themselves and does not follow them, so the link back to top_ in one test causes
        // no loop.
        CloseAllFiles();
        title::xapi::ClearDataRoots();
        fs::remove_all(top_);
    }

    // Hides title::crt::Open inside the tests, so the descriptor calls below spell out the full
    // name. Returns 0 when the file is refused.
    uint32_t Open(const std::string& path, const std::string& mode) {
        return Fopen(GuestText(path), GuestText(mode));
    }

    fs::path top_;
};

TEST_F(GuestFiles, GameDeviceFileReadsFromGameRoot) {
    uint32_t stream = Open("game:\\data\\a.bin", "rb");
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(Setvbuf(stream, 0, kBufferFull, 131072), 0);
    EXPECT_EQ(Fseek(stream, 0, kSeekEnd), 0);
    // The position at the end is the file size: ten digits, 10 bytes.
    EXPECT_EQ(Ftell(stream), 10);
    EXPECT_EQ(Fseek(stream, 0, kSeekSet), 0);
    uint32_t buffer = Alloc(16);
    EXPECT_EQ(Fread(buffer, 1, 10, stream), 10u);
    EXPECT_EQ(tern::memory::ReadGuestString(buffer), "0123456789");
    EXPECT_EQ(Fclose(stream), 0);
    EXPECT_EQ(Fclose(stream), -1) << "a closed stream is gone";
}

TEST_F(GuestFiles, ComponentsMatchWithoutRegardToCase) {
    for (const char* path :
         {"GAME:\\DATA\\A.BIN", "game:/Data/a.Bin", "data\\A.bin", "game:\\data\\.\\a.bin"}) {
        uint32_t stream = Open(path, "r");
        EXPECT_NE(stream, 0u) << path;
        if (stream) Fclose(stream);
    }
}

TEST_F(GuestFiles, PathsThatLeaveTheirRootAreRefused) {
    fs::create_symlink(top_ / "secret.txt", top_ / "game" / "data" / "link.txt");
    fs::create_directory_symlink(top_, top_ / "game" / "up");
    // Each entry leaves in its own way: too many parent steps, a rooted or host path, a drive
    // letter, a colon inside a component, a link to a file or folder outside, or an unknown
    // device. In the second, the first ".." only returns to the game root and the next one leaves
    // it.
    const char* refused[] = {
        "game:\\..\\secret.txt",
        "game:\\data\\..\\..\\secret.txt",
        "..\\secret.txt",
        "\\secret.txt",
        "/etc/passwd",
        "c:\\secret.txt",
        "game:\\data\\c:\\a.bin",
        "game:\\data\\link.txt",
        "game:\\up\\secret.txt",
        "nodevice:\\a.bin",
    };
    for (const char* path : refused) {
        EXPECT_EQ(Open(path, "rb"), 0u) << path;
        EXPECT_EQ(title::crt::Open(GuestText(path), kOpenBinary, 0), -1) << path;
    }
}

TEST_F(GuestFiles, LinksAndFoldersCannotBeWrittenThrough) {
    // A link that leads nowhere yet would create its target outside the root.
    fs::create_symlink(top_ / "planted.txt", top_ / "user" / "dangling.txt");
    EXPECT_EQ(Open("user:\\dangling.txt", "wb"), 0u);
    EXPECT_EQ(title::crt::Open(GuestText("user:\\dangling.txt"), 0x0301, kPermissionWrite), -1);
    // The target must still be missing; a refusal that came after creating the file would show
    // here.
    EXPECT_FALSE(fs::exists(top_ / "planted.txt"));
    // A link that stays inside is followed.
    fs::create_symlink(top_ / "game" / "data" / "a.bin", top_ / "game" / "alias.bin");
    uint32_t stream = Open("game:\\alias.bin", "rb");
    EXPECT_NE(stream, 0u);
    if (stream) Fclose(stream);
    // Folders do not open as files.
    EXPECT_EQ(Open("game:\\data", "rb"), 0u);
    // A device name alone stands for its root folder.
    EXPECT_EQ(title::crt::Open(GuestText("game:"), kOpenBinary, 0), -1);
}

TEST_F(GuestFiles, WritesGoOnlyToUserDataDevices) {
    EXPECT_EQ(Open("game:\\data\\new.bin", "wb"), 0u);
    // Opening for update would not truncate, but it allows writes, so it is refused like "wb" and
    // "ab".
    EXPECT_EQ(Open("game:\\data\\a.bin", "r+b"), 0u);
    EXPECT_EQ(Open("game:\\data\\a.bin", "ab"), 0u);
    EXPECT_EQ(title::crt::Open(GuestText("game:\\out.txt"), 0x4302, kPermissionWrite), -1);
    EXPECT_EQ(ReadHostFile(top_ / "game" / "data" / "a.bin"), "0123456789");
    EXPECT_FALSE(fs::exists(top_ / "game" / "data" / "new.bin"));

    uint32_t stream = Open("user:\\save.dat", "wb");
    ASSERT_NE(stream, 0u);
    uint32_t text = GuestText("saved");
    // The result counts items, not bytes: one item of 5 bytes gives 1.
    EXPECT_EQ(Fwrite(text, 5, 1, stream), 1u);
    // Closing comes before the host reads the file, so that buffered bytes have been written out.
    EXPECT_EQ(Fclose(stream), 0);
    EXPECT_EQ(ReadHostFile(top_ / "user" / "save.dat"), "saved");
}

TEST_F(GuestFiles, DescriptorsCreateWriteAndProbe) {
    // The text sink's open: read-write, create, truncate, text mode; bytes go out unchanged.
    int32_t fd = title::crt::Open(GuestText("cache:\\log.txt"), 0x4302, kPermissionWrite);
    // Descriptors 0 to 2 are by convention the standard streams, so a file must get 3 or more.
    ASSERT_GE(fd, 3);
    uint32_t text = GuestText("a\nb");
    EXPECT_EQ(Write(fd, text, 3), 3);
    EXPECT_EQ(Close(fd), 0);
    EXPECT_EQ(Close(fd), -1);
    EXPECT_EQ(ReadHostFile(top_ / "cache" / "log.txt"), "a\nb");

    // The existence probe: read-only binary open, then close.
    fd = title::crt::Open(GuestText("game:\\data\\a.bin"), kOpenBinary, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Write(fd, GuestText("xx"), 2), -1) << "a read-only descriptor takes no writes";
    EXPECT_EQ(Close(fd), 0);
    EXPECT_EQ(title::crt::Open(GuestText("game:\\data\\missing.bin"), kOpenBinary, 0), -1);
}

TEST_F(GuestFiles, ShortReadsAndBadCallsFailCleanly) {
    uint32_t stream = Open("game:\\data\\a.bin", "rb");
    ASSERT_NE(stream, 0u);
    uint32_t buffer = Alloc(32);
    // The file holds 10 bytes, so two items of 4 are complete and the last 2 bytes are not
    // counted.
    EXPECT_EQ(Fread(buffer, 4, 8, stream), 2u) << "only whole items count";
    // Twenty bytes before the start is no valid position. The next two calls pass an origin and a
    // buffer mode that do not exist.
    EXPECT_EQ(Fseek(stream, -20, kSeekSet), -1);
    EXPECT_EQ(Fseek(stream, 0, 7), -1);
    EXPECT_EQ(Setvbuf(stream, 0, 99, 4096), -1);
    Fclose(stream);
    // No stream has this handle. The calls must answer with their error value, -1 or 0 items,
    // instead of using the number as a stream.
    EXPECT_EQ(Ftell(0x12345678), -1);
    EXPECT_EQ(Fread(buffer, 1, 1, 0x12345678), 0u);
    EXPECT_EQ(Open("game:\\data\\a.bin", "x"), 0u);
    EXPECT_EQ(Fopen(0, GuestText("rb")), 0u);
}

}  // namespace
