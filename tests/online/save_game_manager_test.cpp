// The save-game manager: device choice per controller, and saves listed,
// read, written and deleted through the content service stand-in.

#include "generated/default/online/save_game_manager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/online/save_games.h"
#include "generated/default/online/system_notifications.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_content.h"
#include "generated/default/sdk/xapi/xapi_file.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/users/users_data.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title;
namespace fs = std::filesystem;

// One gibibyte, used as the size of the simulated device and, where space is not the point, as its
// free bytes too.
constexpr uint64_t kDisk = 1ull << 30;

// Saves go through the real manager onto a temporary directory that serves as the platform's user
// data root, so tests can check a result through the manager or directly on disk. The usual path
// is Choose, which signs a player in and settles a device, then Write, Load or a direct call.
// Loads hand back a size and a guest address in out_, and Take copies and frees them. The platform
// services keep global state, so Reset runs both before and after each test.
class SaveGameManagerTest : public test::GuestFixture {
  protected:
    SaveGameManagerTest() {
        // The reset has to come before SetDataRoot, because it clears the data roots.
        Reset();
        xapi::SetDataRoot("user", dir_.path());
        manager_ = GuestPtr<SaveGameManager>(CreateSaveGameManager(guest()));
    }
    ~SaveGameManagerTest() override {
        // One test deletes the manager itself through its virtual slot. The global is zero after
        // that, and this check prevents a second delete.
        if (Load32(users_data::kNameSlotInstance) != 0) DeleteSaveGameManager(guest(), manager_, 1);
        Reset();
    }
    static void Reset() {
        xapi::ResetContentService();
        xapi::ResetFileHandles();
        xapi::ResetOverlappedRequests();
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
        xapi::ClearDataRoots();
    }
    static void SignIn(uint32_t user, uint32_t info_flags = 0) {
        xapi::SetSigninState(user, xapi::kSignedInLocally);
        xapi::UserSlotProfile profile;
        // Each player gets a different online id, 0x9000 for player 0 and 0x9001 for player 1, so
        // no two share a profile identity.
        profile.online_id = 0x9000 + user;
        profile.info_flags = info_flags;
        xapi::SetUserSlotProfile(user, profile);
    }
    // Signs the player in and lets the selector choose the first device.
    void Choose(int32_t user) {
        SignIn(uint32_t(user));
        ASSERT_EQ(SelectStorageDevice(guest(), manager_, user, 100), 1u);
        // Selecting only opens the selector; the chosen device is recorded when a poll finds it
        // finished.
        PollStorageDeviceSelector(guest(), manager_);
        // A failed ASSERT here leaves only this helper, and the calling test carries on.
        ASSERT_EQ(DeviceId(user), 1u);
    }
    // Finds the player's entry in the manager's choices array. Valid players are 0 to 3; the index
    // is not checked here. The device id is the first word of the entry, which DeviceId relies on.
    uint32_t DeviceRecord(int32_t user) {
        return manager_.address() + uint32_t(offsetof(SaveGameManager, choices)) +
               uint32_t(user) * uint32_t(sizeof(StorageDeviceChoice));
    }
    uint32_t DeviceId(int32_t user) { return Load32(DeviceRecord(user)); }
    // The length passed is that of the bytes alone, without a terminator, so a load gives back
    // exactly what was written.
    uint32_t Write(const std::string& name, const std::string& bytes, bool replace = true, int32_t user = 0) {
        return WriteSaveContent(guest(), manager_, user, Text(name), GuestText(bytes), uint32_t(bytes.size()),
                                replace ? 1 : 0);
    }
    // Loads by name; the bytes read (freed again) go to `bytes`.
    uint32_t Load(const std::string& name, std::string* bytes = nullptr, int32_t user = 0) {
        // Both words are cleared first, so that after a failed load Take finds no address and does
        // not free the block of an earlier load again.
        Store32(out_, 0);
        Store32(out_ + 4, 0);
        const uint32_t result = LoadSaveContentNamed(guest(), manager_, user, Text(name), Size(), Data());
        Take(bytes);
        return result;
    }
    // A nonzero address means that a load handed over a block, which the caller owns and must
    // free. Passing no string just frees it. The address word is not cleared, so this may be
    // called only once for each load.
    void Take(std::string* bytes) {
        if (const uint32_t data = Load32(out_ + 4)) {
            if (bytes) *bytes = std::string(reinterpret_cast<const char*>(GuestToHost(data)), Load32(out_));
            FreeTracked(guest(), data);
        }
    }
    GuestPtr<char> Text(const std::string& text) { return GuestPtr<char>(GuestText(text)); }
    GuestPtr<be<uint32_t>> Size() { return GuestPtr<be<uint32_t>>(out_); }
    GuestPtr<be<uint32_t>> Data() { return GuestPtr<be<uint32_t>>(out_ + 4); }
    // Each save is a directory named after it with a .sav suffix, and its bytes sit in one file
    // inside.
    fs::path Package(const std::string& name) { return dir_ / ("content/00000001/" + name + ".sav"); }
    fs::path SaveFile(const std::string& name) { return Package(name) / "savedata.bin"; }
    // Puts a save on the device without the manager, for saves that must already be there or that
    // the player may not write.
    void WriteRaw(const std::string& name, const std::string& bytes) {
        dir_.Write("content/00000001/" + name + ".sav/savedata.bin", bytes);
    }

    test::TempDir dir_;
    GuestPtr<SaveGameManager> manager_;
    // Two guest words: the loaded size at offset 0 and the address of the loaded bytes at offset
    // 4.
    uint32_t out_ = Alloc(8);
};

TEST_F(SaveGameManagerTest, RegistersAsTheNameSlotTableWithItsOwnSlots) {
    // The same object is reached through two globals, and both must point at it for as long as it
    // lives.
    EXPECT_EQ(Load32(users_data::kNameSlotInstance), manager_.address());
    EXPECT_EQ(Load32(online_data::kSaveGameManager), manager_.address());
    EXPECT_EQ(uint32_t(manager_->base.vtable), online_data::kSaveGameManagerVtable);
    for (int32_t user = 0; user < 4; ++user) EXPECT_EQ(DeviceId(user), xapi::kNoStorageDevice);
    const uint32_t table = online_data::kSaveGameManagerVtable;
    // Comparing stored addresses pins each method to its slot, which matters because callers pick
    // methods by index.
    EXPECT_EQ(Load32(table + 4 * kSaveMethodCheckDevice), GuestAddressOf<&CheckStorageDevice>());
    EXPECT_EQ(Load32(table + 4 * kSaveMethodSelectorPending), GuestAddressOf<&IsDeviceSelectorPending>());
    EXPECT_EQ(Load32(table + 4 * kSaveMethodLoadNamed), GuestAddressOf<&LoadSaveContentNamed>());
    EXPECT_EQ(Load32(table + 4 * kSaveMethodSelect), GuestAddressOf<&SelectStorageDevice>());
    EXPECT_EQ(Load32(table + 4 * kSaveMethodPoll), GuestAddressOf<&PollStorageDeviceSelector>());
    EXPECT_EQ(Load32(table + 4 * kSaveMethodReplace), GuestAddressOf<&ReplaceSaveContent>());

    // The services' poll and delete reach it through the base's slots.
    SignIn(2);
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), manager_.address(), kSaveMethodSelect, int32_t(2), 10u), 1u);
    CallVirtual(guest(), manager_.address(), kNameSlotPoll);
    EXPECT_EQ(DeviceId(2), 1u);
    CallVirtual(guest(), manager_.address(), kNameSlotDelete, 1u);
    // Deleting through the slot must clear both globals; the fixture's destructor reads the first
    // one to decide whether a manager is left.
    EXPECT_EQ(Load32(users_data::kNameSlotInstance), 0u);
    EXPECT_EQ(Load32(online_data::kSaveGameManager), 0u);
}

TEST_F(SaveGameManagerTest, SignedOutEveryOperationAnswersNotSignedInAndNoSelectorOpens) {
    Choose(0);
    ASSERT_EQ(Write("kept", "bytes"), kSaveOk);
    // Signing out only after a device was chosen and a save written means the refusals below come
    // from the sign-in state and not from a missing device or save.
    xapi::SetSigninState(0, xapi::kNotSignedIn);
    const size_t selectors = xapi::DeviceSelectorCalls().size();
    // Player 0 has signed out, 1 never signed in, and -1 and 4 lie on either side of the valid
    // range. All must get the same answer.
    for (int32_t user : {0, 1, -1, 4}) {
        SCOPED_TRACE(user);
        EXPECT_EQ(SelectStorageDevice(guest(), manager_, user, 10), 0u);
        EXPECT_EQ(ReselectStorageDevice(guest(), manager_, user, 10), 0u);
        EXPECT_EQ(CountSaveContent(guest(), manager_, user), 0u);
        EXPECT_EQ(LoadSaveContent(guest(), manager_, user, 0, Size(), Data(), GuestPtr<BoundedName>()),
                  kSaveNotSignedIn);
        EXPECT_EQ(Load("kept", nullptr, user), kSaveNotSignedIn);
        EXPECT_EQ(DeleteSaveContent(guest(), manager_, user, Text("kept")), kSaveNotSignedIn);
        EXPECT_EQ(Write("kept", "new", true, user), kSaveNotSignedIn);
        EXPECT_EQ(Write("fresh", "new", false, user), kSaveNotSignedIn);
    }
    EXPECT_EQ(xapi::DeviceSelectorCalls().size(), selectors);
    // The refused write and delete must not have touched the file, so it is read straight from
    // disk.
    EXPECT_EQ(test::TempDir::Read(SaveFile("kept")), "bytes");
    EXPECT_FALSE(fs::exists(Package("fresh")));
}

TEST_F(SaveGameManagerTest, SelectorOpensForOneControllerAtATimeAndKeepsADeviceWithRoom) {
    SignIn(0);
    SignIn(1);
    ASSERT_EQ(SelectStorageDevice(guest(), manager_, 0, 5000), 1u);
    EXPECT_EQ(SelectStorageDevice(guest(), manager_, 1, 5000), 0u) << "one selector at a time";
    EXPECT_EQ(ReselectStorageDevice(guest(), manager_, 1, 5000), 0u);
    const uint32_t cancelled = Alloc(4);
    // Starting from 9, which is neither answer the flag can take here, shows whether the call
    // wrote to it.
    Store8(cancelled, 9);
    EXPECT_EQ(IsDeviceSelectorPending(guest(), manager_, 0, GuestPtr<uint8_t>(cancelled)), 1u);
    EXPECT_EQ(Load8(cancelled), 9u) << "untouched while open";
    PollStorageDeviceSelector(guest(), manager_);
    EXPECT_EQ(IsDeviceSelectorPending(guest(), manager_, 0, GuestPtr<uint8_t>(cancelled)), 0u);
    EXPECT_EQ(Load8(cancelled), 0u);
    EXPECT_EQ(DeviceId(0), 1u);
    // 5000 bytes fill one block of 4096 and part of a second, so with the header the request is
    // for 12288 bytes.
    EXPECT_EQ(xapi::DeviceSelectorCalls().back().bytes, 3 * 4096u) << "two data blocks and a header";
    EXPECT_EQ(xapi::DeviceSelectorCalls().back().flags, 0x200u);

    // Free bytes equal to the need open the selector again; one more keeps the device.
    const uint64_t need = xapi::CalculateContentSize(5000, 0);
    for (auto [free, opens] : {std::pair{need, true}, std::pair{need + 1, false}}) {
        SCOPED_TRACE(free);
        xapi::SetStorageDevices({{1, xapi::kDeviceTypeHardDisk, kDisk, free, true}});
        // An answer of 0 is not a failure in the second case: the device has room, is kept, and no
        // selector is needed.
        EXPECT_EQ(SelectStorageDevice(guest(), manager_, 0, 5000), opens ? 1u : 0u);
        // Closes the selector opened by the first case. Left open, it would make the next call
        // answer 0 for the wrong reason.
        PollStorageDeviceSelector(guest(), manager_);
    }
    EXPECT_EQ(ReselectStorageDevice(guest(), manager_, 0, 5000), 1u) << "reselect always opens";
    PollStorageDeviceSelector(guest(), manager_);

    // Backing out is remembered until the next selector.
    xapi::ScriptDeviceSelector({0, true, xapi::kNoStorageDevice, 2});
    ASSERT_EQ(ReselectStorageDevice(guest(), manager_, 0, 5000), 1u);
    PollStorageDeviceSelector(guest(), manager_);
    PollStorageDeviceSelector(guest(), manager_);
    // The script holds the selector open for two polls, so it is still pending here and the third
    // poll ends it.
    EXPECT_EQ(IsDeviceSelectorPending(guest(), manager_, 0, GuestPtr<uint8_t>(cancelled)), 1u);
    PollStorageDeviceSelector(guest(), manager_);
    EXPECT_EQ(IsDeviceSelectorPending(guest(), manager_, 0, GuestPtr<uint8_t>(cancelled)), 0u);
    EXPECT_EQ(Load8(cancelled), 1u);

    // A selector the platform refuses leaves nothing pending.
    xapi::ScriptDeviceSelector({xapi::kErrorFunctionFailed, false, xapi::kNoStorageDevice, 0});
    EXPECT_EQ(ReselectStorageDevice(guest(), manager_, 1, 10), 0u);
    // The flag pointer may be null when the caller only wants to know whether a selector is open.
    EXPECT_EQ(IsDeviceSelectorPending(guest(), manager_, 1, GuestPtr<uint8_t>()), 0u);
}

TEST_F(SaveGameManagerTest, CheckStorageDeviceNamesWhatIsWrongWithTheDevice) {
    const uint32_t status = Alloc(4);
    // Nobody is signed in yet, but the check looks at the device and answers that none was chosen.
    EXPECT_EQ(CheckStorageDevice(guest(), manager_, 0, GuestPtr<be<uint32_t>>(status)), 0u);
    EXPECT_EQ(Load32(status), kSaveNoDevice);
    Choose(0);
    EXPECT_EQ(CheckStorageDevice(guest(), manager_, 0, GuestPtr<be<uint32_t>>(status)), 1u);
    EXPECT_EQ(Load32(status), kSaveOk);
    struct Case {
        uint32_t type;
        uint32_t status;
        size_t reports;
    };
    // A missing hard disk and a missing memory unit have their own results. Type 7 is neither, so
    // it is reported and treated as no device.
    for (const Case& c : {Case{xapi::kDeviceTypeHardDisk, kSaveHardDiskGone, 0},
                          Case{xapi::kDeviceTypeMemoryUnit, kSaveDeviceGone, 0}, Case{7, kSaveNoDevice, 1}}) {
        SCOPED_TRACE(c.type);
        // The result depends on the type remembered in the player's record, so that is set here
        // along with the device list, in which the device is now marked as absent.
        Store32(DeviceRecord(0) + xapi::kDeviceRecordType, c.type);
        xapi::SetStorageDevices({{1, c.type, kDisk, kDisk, false}});
        ClearReports();
        // The sentinel 99 makes sure that the status compared below was written by the second
        // call.
        Store32(status, 99);
        EXPECT_EQ(CheckStorageDevice(guest(), manager_, 0, GuestPtr<be<uint32_t>>()), 0u);
        EXPECT_EQ(ReportCount(), 0u) << "without a status the type is not looked at";
        EXPECT_EQ(CheckStorageDevice(guest(), manager_, 0, GuestPtr<be<uint32_t>>(status)), 0u);
        EXPECT_EQ(Load32(status), c.status);
        EXPECT_EQ(ReportCount(), c.reports);
        // Writing and loading pass on the result of the device check unchanged, while counting can
        // only answer 0.
        EXPECT_EQ(Write("any", "x"), c.status);
        EXPECT_EQ(Load("any"), c.status);
        EXPECT_EQ(CountSaveContent(guest(), manager_, 0), 0u);
    }
}

TEST_F(SaveGameManagerTest, SavesAreWrittenLoadedCountedAndDeletedByName) {
    Choose(0);
    // 36 characters is the longest name accepted; the same name with one more is refused below.
    const std::string longest(36, 'n');
    EXPECT_EQ(Write(longest, "thirty-six"), kSaveOk);
    EXPECT_EQ(test::TempDir::Read(SaveFile(longest)), "thirty-six");
    EXPECT_EQ(Write(std::string(37, 'n'), "x"), kSaveBadName);
    EXPECT_EQ(Write("", "x"), kSaveBadName);
    EXPECT_EQ(WriteSaveContent(guest(), manager_, 0, GuestPtr<char>(), GuestText("x"), 1, 1), kSaveBadName);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "content/00000001"), fs::directory_iterator()), 1)
        << "a bad name makes no package";

    EXPECT_EQ(ReplaceSaveContent(guest(), manager_, 0, Text("career"), GuestText("first"), 5), kSaveOk);
    EXPECT_EQ(ReplaceSaveContent(guest(), manager_, 0, Text("career"), GuestText("second!"), 7), kSaveOk);
    // The create call differs from the replace call only in refusing a name already in use, and
    // the later load shows that the second bytes survived it.
    EXPECT_EQ(CreateNewSaveContent(guest(), manager_, 0, Text("career"), GuestText("third"), 5), kSaveFailed)
        << "a new save does not replace one that exists";
    std::string bytes;
    EXPECT_EQ(Load("career", &bytes), kSaveOk);
    EXPECT_EQ(bytes, "second!");
    EXPECT_EQ(Load("missing"), kSaveNotFound);
    // The long name and career; three writes to career still make one save.
    EXPECT_EQ(CountSaveContent(guest(), manager_, 0), 2u);
    // Counting also leaves the number in the base part of the manager.
    EXPECT_EQ(int32_t(manager_->base.count), 2);

    // By index, with the name handed back less its suffix.
    auto name = New<BoundedName>();
    // Index 0 is career although it was written second, so the index follows the listing and not
    // the order of writing.
    ASSERT_EQ(LoadSaveContent(guest(), manager_, 0, 0, Size(), Data(), name), kSaveOk);
    EXPECT_STREQ(name->text, "career");
    // Frees the loaded block before the output words are used again.
    Take(nullptr);
    // With two saves the valid indexes are 0 and 1, so 2 is the first past the end; -1 is refused
    // the same way.
    EXPECT_EQ(LoadSaveContent(guest(), manager_, 0, 2, Size(), Data(), name), kSaveNotFound);
    EXPECT_EQ(LoadSaveContent(guest(), manager_, 0, -1, Size(), Data(), name), kSaveNotFound);

    EXPECT_EQ(DeleteSaveContent(guest(), manager_, 0, Text("career")), kSaveOk);
    EXPECT_EQ(DeleteSaveContent(guest(), manager_, 0, Text("career")), kSaveNotFound);
    EXPECT_EQ(CountSaveContent(guest(), manager_, 0), 1u);
    // The failed calls above count here too: each of them must have closed its package, enumerator
    // and file.
    EXPECT_EQ(xapi::OpenContentCount(), 0u);
    EXPECT_EQ(xapi::OpenContentEnumeratorCount(), 0u);
    EXPECT_EQ(xapi::OpenFileHandleCount(), 0u);
}

TEST_F(SaveGameManagerTest, NamesThatWouldLeaveTheSaveFolderAreRefused) {
    Choose(0);
    for (const char* name : {"..", "../../escape", "a\\b", "a/b", "c:x", "tab\tname"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Write(name, "x"), kSaveBadName);
        // A load does not judge the name; it answers that there is no such save, where a write
        // refuses the name itself.
        EXPECT_EQ(Load(name), kSaveNotFound);
    }
    EXPECT_FALSE(fs::exists(dir_ / "content/00000001")) << "nothing was created";
    EXPECT_FALSE(fs::exists(fs::path(dir_.path()).parent_path() / "escape.sav"));
}

TEST_F(SaveGameManagerTest, DamagedForeignAndUnlistedSavesAnswerTheirResults) {
    Choose(0);
    ASSERT_EQ(Write("broken", "x"), kSaveOk);
    ASSERT_EQ(Write("theirs", "x"), kSaveOk);
    // The platform knows a package by device id and full file name, so the suffix is needed here
    // though the manager's callers leave it out.
    xapi::SetContentCorrupt(1, "broken.sav", true);
    xapi::SetContentMadeByOther(1, "theirs.sav", true);
    EXPECT_EQ(Load("broken"), kSaveCorrupt);
    EXPECT_EQ(Load("theirs"), kSaveAccessDenied);
    EXPECT_EQ(DeleteSaveContent(guest(), manager_, 0, Text("theirs")), kSaveAccessDenied);
    EXPECT_TRUE(fs::exists(Package("theirs")));
    EXPECT_EQ(DeleteSaveContent(guest(), manager_, 0, Text("broken")), kSaveOk) << "a damaged save can go";
    EXPECT_FALSE(fs::exists(Package("broken")));

    // Only the first sixteen listed packages are seen.
    for (int i = 0; i < 17; ++i) WriteRaw("s" + std::to_string(100 + i), "data");
    // There are now eighteen packages: s100 to s116 and theirs. The sixteenth is s115, the last
    // one the manager sees.
    EXPECT_EQ(CountSaveContent(guest(), manager_, 0), 16u);
    EXPECT_EQ(Load("s115"), kSaveOk);
    EXPECT_EQ(Load("s116"), kSaveNotFound) << "s116.sav is listed seventeenth";
    // Earlier this save answered access denied. It now comes after the s names in the listing,
    // beyond the sixteen, so loading and deleting cannot find it.
    EXPECT_EQ(Load("theirs"), kSaveNotFound);
    EXPECT_EQ(DeleteSaveContent(guest(), manager_, 0, Text("theirs")), kSaveNotFound);
}

TEST_F(SaveGameManagerTest, AFailedReplaceKeepsTheOldSave) {
    Choose(0);
    ASSERT_EQ(Write("career", "old progress"), kSaveOk);
    for (auto [error, result] : {std::pair{xapi::kErrorDiskFull, kSaveFailed},
                                 std::pair{uint32_t(xapi::kErrorNotEnoughMemory), kSaveOutOfMemory}}) {
        SCOPED_TRACE(error);
        xapi::ScriptWriteFailure(error);
        // The write fails partway through a replace, and the load that follows must still give the
        // old bytes, so the old save may not be given up before the new one is complete.
        EXPECT_EQ(Write("career", "new progress"), result);
        std::string bytes;
        EXPECT_EQ(Load("career", &bytes), kSaveOk);
        EXPECT_EQ(bytes, "old progress");
    }
    // The script is set again for each write that should fail.
    xapi::ScriptWriteFailure(xapi::kErrorDiskFull);
    EXPECT_EQ(Write("first", "x", false), kSaveFailed);
    EXPECT_EQ(Load("first"), kSaveNotFound) << "a first save that failed leaves no empty package";
}

TEST_F(SaveGameManagerTest, ALoadNeverAllocatesMoreThanAnySaveCouldNeed) {
    Choose(0);
    ASSERT_EQ(Write("huge", "x"), kSaveOk);
    // Makes the file one byte longer than the cap, the smallest size that must be refused, without
    // writing that much data.
    fs::resize_file(SaveFile("huge"), uint64_t(kSaveReadCap) + 1);
    // The name is placed in guest memory before the heap is measured; the Load helper would create
    // it afterwards and upset the comparison.
    const GuestPtr<char> name = Text("huge");
    Store32(out_ + 4, 0);
    const uint32_t in_use = heap().bytes_in_use();
    EXPECT_EQ(LoadSaveContentNamed(guest(), manager_, 0, name, Size(), Data()), kSaveFailed);
    // The size must be refused before a block is handed out, so there is no address here and
    // nothing for the caller to free.
    EXPECT_EQ(Load32(out_ + 4), 0u);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_EQ(xapi::OpenContentCount(), 0u);
    EXPECT_EQ(xapi::OpenFileHandleCount(), 0u);
}

TEST_F(SaveGameManagerTest, GuestsMayLoadButNotWrite) {
    SignIn(0, xapi::kSigninInfoGuestFlag);
    ASSERT_EQ(SelectStorageDevice(guest(), manager_, 0, 100), 1u);
    PollStorageDeviceSelector(guest(), manager_);
    EXPECT_EQ(IsGuestUser(guest(), manager_, 0), 1u);
    EXPECT_EQ(Write("career", "x"), kSaveGuest);
    // The manager will not write for a guest, so the save to load is put on the device directly.
    WriteRaw("career", "from before");
    EXPECT_EQ(Load("career"), kSaveOk);
    // A nonzero flag word is not enough to make a guest; the guest bit itself has to be set.
    SignIn(0, 1);
    EXPECT_EQ(IsGuestUser(guest(), manager_, 0), 0u);
}

TEST_F(SaveGameManagerTest, ASignedOutPlayersDeviceIsForgotten) {
    Choose(1);
    const uint32_t record = Alloc(12);
    // The player index is the word at offset 8 of the record, the only word filled in here.
    Store32(record + 8, 1);
    ResetDeviceIfSignedOut(guest(), manager_, GuestPtr<be<uint32_t>>(record));
    EXPECT_EQ(DeviceId(1), 1u) << "still signed in";
    xapi::SetSigninState(1, xapi::kNotSignedIn);
    ResetDeviceIfSignedOut(guest(), manager_, GuestPtr<be<uint32_t>>(record));
    EXPECT_EQ(DeviceId(1), xapi::kNoStorageDevice);
    // The whole choice is reset, type as well as id, so that a later device check cannot judge by
    // the old type.
    EXPECT_EQ(Load32(DeviceRecord(1) + xapi::kDeviceRecordType), 0u);
    // 7 is outside the four players, so the call must report it instead of indexing the choices.
    Store32(record + 8, 7);
    ClearReports();
    ResetDeviceIfSignedOut(guest(), manager_, GuestPtr<be<uint32_t>>(record));
    EXPECT_EQ(ReportCount(), 1u);
}

// The front end's check, read and write reach the manager's operations.
TEST_F(SaveGameManagerTest, FrontEndCheckReadAndWriteGoThroughTheManager) {
    const uint32_t store = manager_.address();
    SignIn(0);
    // The answer runs opposite to that of the selector calls: 0 means ready to go on and 1 means
    // not now.
    EXPECT_EQ(SaveGameCheck(guest(), store, 0, 7140), 1u) << "the selector opened: retry later";
    EXPECT_EQ(SaveGameCheck(guest(), store, 0, 7140), 1u) << "still open";
    PollStorageDeviceSelector(guest(), manager_);
    EXPECT_EQ(SaveGameCheck(guest(), store, 0, 7140), 0u);
    // A player out of range and, below, a missing store get the same 1 as a device that is not
    // ready.
    EXPECT_EQ(SaveGameCheck(guest(), store, 4, 7140), 1u);
    EXPECT_EQ(SaveGameCheck(guest(), 0, 0, 7140), 1u);
    // A player nobody signed in has nowhere to keep a save: no load or save starts.
    xapi::SetSigninState(0, xapi::kNotSignedIn);
    EXPECT_EQ(SaveGameCheck(guest(), store, 0, 7140), 1u) << "signed out";
    SignIn(0);

    const uint32_t word = Alloc(4);
    // The 5 shows that a failed read sets the word to 0 and does not leave it alone.
    Store32(word, 5);
    EXPECT_EQ(
        SaveGameReadNamed(guest(), store, 0, Text("progress"), Size(), Data(), GuestPtr<be<uint32_t>>(word)),
        kSaveNotFound);
    EXPECT_EQ(Load32(word), 0u);
    // The last three arguments of the write may be null.
    const GuestPtr<char> none;
    EXPECT_EQ(SaveGameWriteNamed(guest(), store, 0, Text("progress"), GuestText("abc"), 3, none, none, none),
              kSaveGameOk);
    EXPECT_EQ(SaveGameWriteNamed(guest(), store, 0, Text("progress"), GuestText("abcd"), 4, none, none, none),
              kSaveGameOk)
        << "the same name is saved over again and again";
    EXPECT_EQ(
        SaveGameReadNamed(guest(), store, 0, Text("progress"), Size(), Data(), GuestPtr<be<uint32_t>>()),
        kSaveGameOk);
    std::string bytes;
    Take(&bytes);
    EXPECT_EQ(bytes, "abcd");
    // Player 1 never signed in, and the manager's own result comes through the front-end read
    // unchanged.
    EXPECT_EQ(
        SaveGameReadNamed(guest(), store, 1, Text("progress"), Size(), Data(), GuestPtr<be<uint32_t>>()),
        kSaveNotSignedIn);
}

}  // namespace
