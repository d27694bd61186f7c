#include "hostapi/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hostapi/file_descriptor.h"
#include "tests/importer/importer_test_util.h"

namespace {

using importer_test::Exists;
using importer_test::ReadFile;
using importer_test::TempDir;
using importer_test::WriteFile;

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131) ^ (i >> 11));
    return s;
}

// The kernel copies between two plain files; a target opened for appending is one
// it refuses, so the same copy then goes by reads and writes. Both give the bytes
// asked for, and both fail on a source that ends first.
TEST(CopyFileRange, KernelCopyAndItsFallbackGiveTheSameBytes) {
    TempDir dir;
    const std::string data = Pattern(3 << 20);
    WriteFile(dir / "in", data);
    hostapi::FileDescriptor in(open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(in.valid());
    for (int flags : {O_WRONLY, O_WRONLY | O_APPEND}) {
        SCOPED_TRACE(flags);
        const std::string out_path = dir / "out";
        hostapi::FileDescriptor out(open(out_path.c_str(), flags | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        ASSERT_TRUE(out.valid());
        ASSERT_TRUE(hostapi::CopyFileRange(in.get(), 5, (2 << 20) + 7, out.get()));
        ASSERT_TRUE(hostapi::CopyFileRange(in.get(), 1, 3, out.get()));
        EXPECT_FALSE(hostapi::CopyFileRange(in.get(), data.size() - 2, 3, out.get()));
        ASSERT_TRUE(out.Close());
        const std::string copied = ReadFile(out_path);
        ASSERT_GE(copied.size(), (2u << 20) + 10);
        EXPECT_TRUE(copied.substr(0, (2 << 20) + 10) == data.substr(5, (2 << 20) + 7) + data.substr(1, 3));
    }
}

TEST(CopyFileReplacing, CopiesAndReplacesLeavingTheSource) {
    TempDir dir;
    const std::string data = Pattern(1500000);
    WriteFile(dir / "from", data);
    WriteFile(dir / "to", "an older and different file");
    uint64_t bytes = 0;
    ASSERT_TRUE(hostapi::CopyFileReplacing(dir / "from", dir / "to", &bytes));
    EXPECT_EQ(bytes, data.size());
    EXPECT_TRUE(ReadFile(dir / "to") == data);
    EXPECT_TRUE(ReadFile(dir / "from") == data);
    WriteFile(dir / "empty", "");
    ASSERT_TRUE(hostapi::CopyFileReplacing(dir / "empty", dir / "to", &bytes));
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(ReadFile(dir / "to"), "");
    EXPECT_FALSE(hostapi::CopyFileReplacing(dir / "missing", dir / "to"));
}

// A moved file leaves its old name and replaces the new one; a link or a file with a
// second name is copied instead, so the other names keep what they had.
TEST(MoveFileReplacing, RenamesPlainFilesAndCopiesTheRest) {
    TempDir dir;
    WriteFile(dir / "plain", "plain");
    WriteFile(dir / "target", "old");
    uint64_t bytes = 0;
    ASSERT_TRUE(hostapi::MoveFileReplacing(dir / "plain", dir / "target", &bytes));
    EXPECT_EQ(bytes, 5u);
    EXPECT_EQ(ReadFile(dir / "target"), "plain");
    EXPECT_FALSE(Exists(dir / "plain"));

    WriteFile(dir / "linked", "linked");
    ASSERT_EQ(symlink("linked", (dir / "link").c_str()), 0);
    ASSERT_EQ(link((dir / "linked").c_str(), (dir / "second_name").c_str()), 0);
    for (const char* name : {"link", "second_name"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(hostapi::MoveFileReplacing(dir / name, dir / (std::string(name) + ".moved")));
        EXPECT_EQ(ReadFile(dir / (std::string(name) + ".moved")), "linked");
        EXPECT_TRUE(Exists(dir / name));
    }
    EXPECT_FALSE(hostapi::MoveFileReplacing(dir / "missing", dir / "target"));
    EXPECT_EQ(ReadFile(dir / "target"), "plain");
}

// Between two file systems there is no rename: the file is copied, the source stays.
TEST(MoveFileReplacing, CopiesAcrossFileSystems) {
    TempDir dir;
    struct stat shm, tmp;
    if (stat("/dev/shm", &shm) != 0 || stat(dir.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    char other[] = "/dev/shm/kel_move_test.XXXXXX";
    const int fd = mkstemp(other);
    ASSERT_GE(fd, 0);
    const std::string data = Pattern(200000);
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    uint64_t bytes = 0;
    const bool moved = hostapi::MoveFileReplacing(other, dir / "here", &bytes);
    const bool source_left = Exists(other);
    unlink(other);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(source_left);
    EXPECT_EQ(bytes, data.size());
    EXPECT_TRUE(ReadFile(dir / "here") == data);
}

}  // namespace
