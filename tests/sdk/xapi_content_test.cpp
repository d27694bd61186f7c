// The content service stand-in and the platform file calls: packages kept as
// folders under the user data root, names that never leave it, and writes
// that replace a file only once they went through.

#include "generated/default/sdk/xapi/xapi_content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_file.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_stats.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title;
namespace fs = std::filesystem;

// Gives each test its own temporary folder as the "user" data root, with user 0 signed in locally.
// A test fills a guest record with Record, opens it as root "pkg" with Open, writes through
// WriteData and closes the root with XamContentClose before opening another package, because the
// helpers share that one root name.
class ContentServiceTest : public test::GuestFixture {
  protected:
    ContentServiceTest() {
        // Has to come first: Reset clears the data roots and the console configuration, so running
        // it after the next two lines would undo them.
        Reset();
        xapi::SetDataRoot("user", dir_.path());
        xapi::SetSigninState(0, xapi::kSignedInLocally);
    }
    // The destructor body runs before members are destroyed, so the service lets go of its state
    // while the folder of dir_ still exists.
    ~ContentServiceTest() override { Reset(); }
    static void Reset() {
        xapi::ResetContentService();
        xapi::ResetFileHandles();
        xapi::ResetOverlappedRequests();
        xapi::ResetConsoleConfig();
        xapi::ClearDataRoots();
    }
    // A content record on device 1 naming `package`.
    uint32_t Record(const std::string& package, uint32_t device = 1) {
        const uint32_t record = Alloc(xapi::kContentRecordSize);
        // The zeros double as the terminator of the name copied in below, and leave the display
        // name empty.
        std::fill_n(GuestToHost(record), xapi::kContentRecordSize, uint8_t(0));
        Store32(record + xapi::kContentRecordDevice, device);
        Store32(record + xapi::kContentRecordType, xapi::kContentTypeSavedGame);
        // Nothing bounds this copy, so a name may be at most kContentFileNameBytes long. At
        // exactly that length it fills the field and no terminator remains, which one test relies
        // on.
        std::copy(package.begin(), package.end(), GuestToHost(record + xapi::kContentRecordFileName));
        return record;
    }
    // Opens for user 0 under the root name "pkg". With the remaining arguments zero, the outcome
    // is the return value itself and nothing has to be polled.
    uint32_t Open(uint32_t record, uint32_t disposition) {
        return xapi::XamContentCreateEx(0, root_, record, disposition, 0, 0, 0, 0, 0);
    }
    // Writes `bytes` to "pkg:\data" of the open package; the result of the close.
    bool WriteData(const std::string& bytes, bool fail_write = false) {
        // The path starts with the root name given to Open, so a package must be open under "pkg"
        // for this to reach a folder.
        const uint32_t file =
            xapi::CreateFile(path_, xapi::kGenericWrite, 0, 0, xapi::kFileCreateAlways, 0, 0);
        EXPECT_NE(file, xapi::kInvalidFileHandle);
        // Scripted only after the file is open, so that the write is what fails and the handle
        // still has to be closed.
        if (fail_write) xapi::ScriptWriteFailure(xapi::kErrorDiskFull);
        const uint32_t data = GuestText(bytes);
        const bool written = xapi::WriteFile(file, data, uint32_t(bytes.size()), 0, 0);
        EXPECT_EQ(written, !fail_write);
        // The close decides whether the new bytes take the file's place: it answers false after a
        // failed write, even though the handle itself is released.
        return xapi::CloseFileHandle(file);
    }
    // Host folder where a package of device 1 is expected, for looking at the disk without going
    // through the service.
    fs::path Package(const std::string& name) { return dir_ / ("content/00000001/" + name); }

    // Declared as a member so that it exists before the constructor body hands its path to
    // SetDataRoot.
    test::TempDir dir_;
    uint32_t root_ = GuestText("pkg");
    uint32_t path_ = GuestText("pkg:\\data");
};

TEST_F(ContentServiceTest, NamesThatCouldLeaveTheRootAreRefusedBeforeAnythingIsMade) {
    // Covers a pair of dots anywhere in the name (even "a..b"), both kinds of slash, a drive
    // colon, control characters including 0x7F, and the empty name.
    const char* names[] = {"..",         "a..b",   "..\\up", "a/b",  "a\\b", "c:evil",
                           "line\nfeed", "tab\tx", "",       "\x7f", "/abs"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const uint32_t record = Record(name);
        // Opening an existing package is tried too: the name must be judged before any lookup, or
        // the answer would be that nothing was found.
        for (uint32_t disposition :
             {xapi::kContentCreateNew, xapi::kContentCreateAlways, xapi::kContentOpenExisting}) {
            EXPECT_EQ(Open(record, disposition), xapi::kErrorInvalidName);
        }
        EXPECT_EQ(xapi::XamContentDelete(0, record, 0), xapi::kErrorInvalidName);
    }
    // A name that fills its field with no terminator is refused too.
    const uint32_t unterminated = Record(std::string(xapi::kContentFileNameBytes, 'x'));
    EXPECT_EQ(Open(unterminated, xapi::kContentCreateAlways), xapi::kErrorInvalidName);
    // A refused open must not take the root name either, or the next valid open would find it in
    // use.
    EXPECT_EQ(xapi::OpenContentCount(), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "content/00000001")) << "no folder was made for a refused name";
    EXPECT_FALSE(fs::exists(fs::path(dir_.path()).parent_path() / "up"));
}

TEST_F(ContentServiceTest, DispositionsCreateRefuseAndOpenPackages) {
    const uint32_t record = Record("one.sav");
    // 2 is the Win32 code for a file that is not found. The delete at the end of this test answers
    // with it as well.
    EXPECT_EQ(Open(record, xapi::kContentOpenExisting), 2u) << "nothing to open yet";
    ASSERT_EQ(Open(record, xapi::kContentCreateNew), 0u);
    // While "pkg" is open, the taken root is what gets reported. The same call after the close
    // reports the existing package instead.
    EXPECT_EQ(Open(record, xapi::kContentCreateNew), xapi::kErrorAlreadyAssigned) << "the root is taken";
    EXPECT_TRUE(WriteData("hello"));
    EXPECT_EQ(xapi::XamContentClose(root_, 0), 0u);
    EXPECT_EQ(test::TempDir::Read(Package("one.sav") / "data"), "hello");

    EXPECT_EQ(Open(record, xapi::kContentCreateNew), xapi::kErrorAlreadyExists);
    ASSERT_EQ(Open(record, xapi::kContentOpenExisting), 0u);
    // The disposition of the package decides this, not the file flags: the same CreateFile call
    // succeeds when the package was opened by a create.
    EXPECT_EQ(xapi::CreateFile(path_, xapi::kGenericWrite, 0, 0, xapi::kFileCreateAlways, 0, 0),
              xapi::kInvalidFileHandle)
        << "a package opened to read takes no writes";
    // The refused CreateFile left the package open, so this close still succeeds. The next one
    // finds no such root.
    EXPECT_EQ(xapi::XamContentClose(root_, 0), 0u);
    EXPECT_EQ(xapi::XamContentClose(root_, 0), xapi::kErrorInvalidParameter) << "closed once";

    // A new package whose first write failed is not left behind empty.
    const uint32_t fresh = Record("two.sav");
    ASSERT_EQ(Open(fresh, xapi::kContentCreateNew), 0u);
    // The package is new and its only write fails, so nothing is ever put in it. Closing the root
    // still answers 0, but no folder may remain, or a later kContentCreateNew would report a
    // package that holds nothing.
    EXPECT_FALSE(WriteData("x", true));
    EXPECT_EQ(xapi::XamContentClose(root_, 0), 0u);
    EXPECT_FALSE(fs::exists(Package("two.sav")));

    EXPECT_EQ(xapi::XamContentDelete(0, record, 0), 0u);
    EXPECT_FALSE(fs::exists(Package("one.sav")));
    // The first delete removed the folder, so the second finds nothing and says so, where it might
    // have passed as a success.
    EXPECT_EQ(xapi::XamContentDelete(0, record, 0), 2u);
}

// Runs the same replacement twice over "old save", first with a failing write and then with a good
// one, and reads the host file after each.
TEST_F(ContentServiceTest, AFailedReplaceKeepsTheOldFileWhole) {
    const uint32_t record = Record("keep.sav");
    ASSERT_EQ(Open(record, xapi::kContentCreateAlways), 0u);
    ASSERT_TRUE(WriteData("old save"));
    ASSERT_EQ(xapi::XamContentClose(root_, 0), 0u);

    // Opening an existing package with kContentCreateAlways must not empty it. If it did, the old
    // bytes would be gone before the write had a chance to fail.
    ASSERT_EQ(Open(record, xapi::kContentCreateAlways), 0u);
    EXPECT_FALSE(WriteData("new", true));
    // Read after WriteData has already closed the file, so a close that set its own error would
    // show up here.
    EXPECT_EQ(xapi::GetLastError(), xapi::kErrorDiskFull) << "the write's error survives the close";
    EXPECT_EQ(xapi::XamContentClose(root_, 0), 0u);
    EXPECT_EQ(test::TempDir::Read(Package("keep.sav") / "data"), "old save");
    // Counts the folder's entries: one means only "data" is there.
    EXPECT_EQ(std::distance(fs::directory_iterator(Package("keep.sav")), fs::directory_iterator()), 1)
        << "no temporary file is left";

    // The scripted failure covered a single write, so the same steps now go through without any
    // clearing.
    ASSERT_EQ(Open(record, xapi::kContentCreateAlways), 0u);
    EXPECT_TRUE(WriteData("new"));
    EXPECT_EQ(xapi::XamContentClose(root_, 0), 0u);
    EXPECT_EQ(test::TempDir::Read(Package("keep.sav") / "data"), "new");
    // The handle of the failed write counts here as well: a close that answers false must still
    // free it.
    EXPECT_EQ(xapi::OpenFileHandleCount(), 0u);
}

TEST_F(ContentServiceTest, EnumeratorListsPackagesInNameOrderAsContentRecords) {
    // Made in the order b, a, c, so that creation order cannot pass for name order.
    for (const char* name : {"b.sav", "a.sav", "c.sav"}) {
        ASSERT_EQ(Open(Record(name), xapi::kContentCreateNew), 0u);
        ASSERT_TRUE(WriteData(name));
        // Each package is closed before the next is opened, as they all use the root "pkg".
        ASSERT_EQ(xapi::XamContentClose(root_, 0), 0u);
    }
    // Made directly on the host, since the service would refuse the name. The folder holds four
    // entries and the listing must give three.
    fs::create_directories(Package("bad..name"));  // never listed
    const uint32_t words = Alloc(8);
    Store32(words, 0);
    // Asks for two records at a time. The first word receives the buffer size that takes, the
    // second the enumerator handle.
    ASSERT_EQ(xapi::XamContentCreateEnumerator(0, 1, xapi::kContentTypeSavedGame, 0, 2, words, words + 4),
              0u);
    EXPECT_EQ(Load32(words), 2 * xapi::kContentRecordSize);
    const uint32_t handle = Load32(words + 4);
    const uint32_t buffer = Alloc(2 * xapi::kContentRecordSize);
    const uint32_t items = Alloc(4);
    // Room for one record where two are needed. The refusal must not move the enumerator on, as
    // the next call still has to begin with a.sav.
    EXPECT_EQ(xapi::XamEnumerate(handle, 0, buffer, xapi::kContentRecordSize, items, 0),
              xapi::kErrorInsufficientBuffer);
    ASSERT_EQ(xapi::XamEnumerate(handle, 0, buffer, 2 * xapi::kContentRecordSize, items, 0), 0u);
    EXPECT_EQ(Load32(items), 2u);
    EXPECT_EQ(Load32(buffer + xapi::kContentRecordDevice), 1u);
    EXPECT_EQ(Load32(buffer + xapi::kContentRecordType), xapi::kContentTypeSavedGame);
    // Record left the display name zero, so the service filled this in. It is 16-bit text, unlike
    // the file name, which is read as bytes.
    EXPECT_EQ(GuestLoad<uint16_t>(buffer + xapi::kContentRecordDisplayName), uint16_t('a'));
    EXPECT_EQ(tern::memory::ReadGuestString(buffer + xapi::kContentRecordFileName), "a.sav");
    EXPECT_EQ(tern::memory::ReadGuestString(buffer + xapi::kContentRecordSize + xapi::kContentRecordFileName),
              "b.sav");
    // Three packages in steps of two come as 2, then 1, and the call after that reports the end.
    ASSERT_EQ(xapi::XamEnumerate(handle, 0, buffer, 2 * xapi::kContentRecordSize, items, 0), 0u);
    EXPECT_EQ(Load32(items), 1u);
    EXPECT_EQ(xapi::XamEnumerate(handle, 0, buffer, 2 * xapi::kContentRecordSize, items, 0),
              xapi::kErrorNoMoreItems);
    EXPECT_EQ(xapi::CloseEnumerator(handle), 0u);
    EXPECT_EQ(xapi::OpenContentEnumeratorCount(), 0u);
}

TEST_F(ContentServiceTest, CreatorCheckAnswersForOwnForeignDamagedAndMissingPackages) {
    for (const char* name : {"own.sav", "other.sav", "broken.sav"}) {
        ASSERT_EQ(Open(Record(name), xapi::kContentCreateNew), 0u);
        ASSERT_TRUE(WriteData("x"));
        ASSERT_EQ(xapi::XamContentClose(root_, 0), 0u);
    }
    // Marks are kept by device and file name, so they apply to packages that already exist and are
    // closed.
    xapi::SetContentMadeByOther(1, "other.sav", true);
    xapi::SetContentCorrupt(1, "broken.sav", true);
    // Here creator is the word expected in the output afterwards: 1 for the user's own package, 0
    // for another's, and 7 where the call fails and must leave the output as it was.
    struct Case {
        const char* name;
        uint32_t error;
        uint32_t creator;
    };
    const Case cases[] = {{"own.sav", 0, 1},
                          {"other.sav", 0, 0},
                          {"broken.sav", xapi::kErrorFileCorrupt, 7},
                          {"none.sav", 2, 7}};
    const uint32_t out = Alloc(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored again for each case, so that a value left from the case before cannot be mistaken
        // for an answer.
        Store32(out, 7);
        EXPECT_EQ(xapi::XamContentGetCreator(0, Record(c.name), out, out + 8, 0), c.error);
        EXPECT_EQ(Load32(out), c.creator);
    }
    // The damage mark stops an open as well as the creator query.
    EXPECT_EQ(Open(Record("broken.sav"), xapi::kContentOpenExisting), xapi::kErrorFileCorrupt);
    EXPECT_EQ(Open(Record("other.sav"), xapi::kContentCreateAlways), xapi::kErrorAccessDenied)
        << "another player's save is not written over";
    xapi::SetSigninState(0, xapi::kNotSignedIn);
    // own.sav answered 0 a moment ago, so only the changed sign-in state can cause this error.
    EXPECT_EQ(xapi::XamContentGetCreator(0, Record("own.sav"), out, out + 8, 0), xapi::kErrorNoSuchUser);
}

TEST_F(ContentServiceTest, SelectorCompletesOnTheNextPollOrIsBackedOutOf) {
    // Device 1 has 8192 bytes free and device 2 has 65536. The request for 12288 below passes over
    // the first and settles on the second.
    xapi::SetStorageDevices({{1, xapi::kDeviceTypeHardDisk, 1 << 20, 8192, true},
                             {2, xapi::kDeviceTypeMemoryUnit, 1 << 20, 1 << 16, true}});
    const uint32_t overlapped = Alloc(xapi::kOverlappedSize);
    const uint32_t device = Alloc(4);
    // Starts as no device, so the 2 read later must have been written by the selector.
    Store32(device, xapi::kNoStorageDevice);
    ASSERT_EQ(xapi::XamShowDeviceSelectorUI(0, 1, 0x200, 12288, device, overlapped), xapi::kErrorIoPending);
    EXPECT_EQ(Load32(overlapped), xapi::kErrorIoPending);
    EXPECT_EQ(xapi::PollOverlapped(overlapped), 0u);
    EXPECT_EQ(Load32(device), 2u) << "the first device with room";

    xapi::ScriptDeviceSelector({0, true, xapi::kNoStorageDevice, 0});
    // Only 1 byte is asked for, which device 1 could hold. The word staying at 2 therefore shows
    // that backing out wrote nothing.
    ASSERT_EQ(xapi::XamShowDeviceSelectorUI(0, 1, 0x200, 1, device, overlapped), xapi::kErrorIoPending);
    xapi::PollOverlapped(overlapped);
    EXPECT_EQ(xapi::XGetOverlappedExtendedError(overlapped), xapi::kErrorCancelled);
    EXPECT_EQ(Load32(device), 2u) << "backing out chooses nothing";

    EXPECT_EQ(xapi::XamShowDeviceSelectorUI(1, 1, 0x200, 1, device, overlapped), xapi::kErrorNoSuchUser);
    // Three calls were made but two are recorded: the one for user 1, who is not signed in, was
    // turned away before it counted.
    EXPECT_EQ(xapi::DeviceSelectorCalls().size(), 2u);

    const uint32_t record = Alloc(xapi::kDeviceRecordSize);
    ASSERT_EQ(xapi::XamContentGetDeviceData(2, record), 0u);
    EXPECT_EQ(Load32(record + xapi::kDeviceRecordType), xapi::kDeviceTypeMemoryUnit);
    EXPECT_EQ(Load64(record + xapi::kDeviceRecordFreeBytes), uint64_t(1 << 16));
    // The device stays in the list and only its last field turns false. Both queries must then
    // report it as not connected, including the data query that just succeeded.
    xapi::SetStorageDevices({{2, xapi::kDeviceTypeMemoryUnit, 1 << 20, 1 << 16, false}});
    EXPECT_EQ(xapi::XamContentGetDeviceState(2, 0), xapi::kErrorDeviceNotConnected);
    EXPECT_EQ(xapi::XamContentGetDeviceData(2, record), xapi::kErrorDeviceNotConnected);
}

// The size is one 4096-byte header block, plus the data rounded up to whole blocks, plus a block
// per folder. 4096 bytes need one data block (8192 in all) and 4097 need two (12288). 7140 bytes
// with 2 folders take 1 + 2 + 2 = 5 blocks, or 20480.
TEST_F(ContentServiceTest, ContentSizeCountsWholeBlocksAndAHeader) {
    EXPECT_EQ(xapi::CalculateContentSize(0, 0), 4096u);
    EXPECT_EQ(xapi::CalculateContentSize(1, 0), 8192u);
    EXPECT_EQ(xapi::CalculateContentSize(4096, 0), 8192u);
    EXPECT_EQ(xapi::CalculateContentSize(4097, 0), 12288u);
    EXPECT_EQ(xapi::CalculateContentSize(7140, 2), 20480u) << "one block per folder";
}

}  // namespace
