/*
 * Keeps a chosen storage device for each controller and lists, loads, writes and deletes the save
 * packages on it. A choice starts with a selector that runs on its own; polling collects its
 * answer into the controller's device record, and the content calls take the device id from there.
 * Loads and the delete first make a fresh listing in records shared by all controllers, then work
 * on one record by index. Packages open under one root name, so an opened package must be closed
 * before the next. The table at the end puts the methods into the manager's vtable and its texts
 * into guest memory.
 */
#include "generated/default/online/save_game_manager.h"

#include <cstring>
#include <mutex>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/system_notifications.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_content.h"
#include "generated/default/sdk/xapi/xapi_file.h"
#include "generated/default/sdk/xapi/xapi_find.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_stats.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/title_data.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

using namespace online_data;

constexpr uint32_t kSelectorFlags = 0x200;
constexpr uint32_t kEnumerateFlags = 0x1000;
// Counts the terminator: a package file name read through PackageNameOf has at most 41 characters.
constexpr uint32_t kPackageNameSize = 42;
// Wider than the 42-byte field, so a searched name too long for the field is not cut down until it
// looks like a stored one.
constexpr uint32_t kWantedNameSize = 128;
// Fills vtable slots 11 to 14, for which this manager brings no method.
constexpr uint32_t kEmptyBaseRoutine = 0x8210fc04;

// The title calls the manager from its main thread, the UI worker and the
// save thread; the manager has no lock of its own, so one host lock keeps a
// package from being opened twice at once under the same root name.
std::recursive_mutex& SaveGameLock() {
    // Recursive because locked methods call each other: LoadSaveContent, for one, reaches
    // EnumerateSaveContent through PrepareListing, and a plain mutex would deadlock there.
    static std::recursive_mutex lock;
    return lock;
}
using SaveGameGuard = std::lock_guard<std::recursive_mutex>;

bool ValidUser(int32_t user) { return user >= 0 && uint32_t(user) < kSaveUsers; }

// A controller index out of range is reported and then counts as not signed in, so callers that
// pass this test may index the choices.
bool SignedIn(Guest& g, int32_t user) {
    if (!ValidUser(user)) {
        AssertMsgValue(g, 0, kSaveBadUserMessage, user);
        return false;
    }
    return xapi::UserGetSigninState(g, uint32_t(user)) != xapi::kNotSignedIn;
}

// There is no range test here: the caller must have checked `user`, or the address falls outside
// the array.
GuestPtr<StorageDeviceChoice> ChoiceOf(GuestPtr<SaveGameManager> self, int32_t user) {
    return GuestPtr<StorageDeviceChoice>(self.address() + offsetof(SaveGameManager, choices) +
                                         uint32_t(user) * sizeof(StorageDeviceChoice));
}
// The device record is the start of the choice, so it has to stay the first member of
// StorageDeviceChoice.
uint32_t DeviceRecordOf(GuestPtr<SaveGameManager> self, int32_t user) {
    return ChoiceOf(self, user).address();
}
uint32_t DeviceIdOf(GuestPtr<SaveGameManager> self, int32_t user) {
    return Load32(DeviceRecordOf(self, user) + xapi::kDeviceRecordId);
}
// One set of records serves all controllers. A record's address is good only until the next
// listing overwrites it, so it must be used under the same hold of the lock.
uint32_t ContentRecordOf(GuestPtr<SaveGameManager> self, uint32_t index) {
    return self.address() + offsetof(SaveGameManager, content) + index * xapi::kContentRecordSize;
}
uint32_t SelectorRequestOf(GuestPtr<SaveGameManager> self) {
    return self.address() + offsetof(SaveGameManager, selector_request);
}

// Reads at most 41 characters, so a field without a terminator does not run on into what follows.
std::string PackageNameOf(uint32_t record) {
    return tern::memory::ReadGuestString(record + xapi::kContentRecordFileName, kPackageNameSize - 1);
}

// The title's path to the one file inside an open package: root, separator, file.
void BuildContentPath(const StackBuffer& path) {
    // With the texts of the table below this gives savegame:\savedata.bin. The root must be the
    // name the package was opened under.
    std::string text = tern::memory::ReadGuestString(kSaveContentRoot) +
                       tern::memory::ReadGuestString(kSavePathSeparator) +
                       tern::memory::ReadGuestString(kSaveContentFile);
    tern::memory::WriteGuestString(path.address(), text, kSavePathSize);
}

// The package file name of a save name, bounded by the field.
void FormatPackageName(Guest& g, uint32_t dest, uint32_t capacity, GuestPtr<char> name) {
    // The name "slot1" becomes "slot1.sav".
    crt::Snprintf(g, dest, capacity, kSaveNameFormat, name.address(), kSaveNameSuffix);
}

// Any error without a case of its own becomes kSaveFailed.
uint32_t MapOpenError(uint32_t error) {
    switch (error) {
        case xapi::kErrorFileCorrupt:
            return kSaveCorrupt;
        case xapi::kErrorAccessDenied:
            return kSaveAccessDenied;
        case xapi::kErrorInvalidName:
            return kSaveBadName;
        case xapi::kErrorNoSuchUser:
            return kSaveNotSignedIn;
        default:
            return kSaveFailed;
    }
}

// Adds the two device errors that creation tells apart and leaves the rest to MapOpenError, so a
// corrupt package gives kSaveCorrupt from either.
uint32_t MapCreateError(uint32_t error) {
    switch (error) {
        case xapi::kErrorMediaChanged:
            return kSaveMediaChanged;
        case xapi::kErrorDeviceNotConnected:
            return kSaveDeviceGone;
        default:
            return MapOpenError(error);
    }
}

// The sign-in test, the device check and a fresh listing, shared by the
// loads and the delete: kSaveOk with the count, or the result to give.
uint32_t PrepareListing(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, uint32_t& count) {
    // The order decides which result a caller sees: a signed-out player gets kSaveNotSignedIn even
    // when the device is gone too. `count` is written only along with kSaveOk.
    if (!SignedIn(g, user)) return kSaveNotSignedIn;
    // Two words share the buffer: the device status at 0 and the listed count at 4.
    StackBuffer words(g, 8);
    auto status = GuestPtr<be<uint32_t>>(words.address());
    if (CheckStorageDevice(g, self, user, status) == 0) return *status;
    auto listed = GuestPtr<be<uint32_t>>(words.address() + 4);
    if (EnumerateSaveContent(g, self, user, listed) != 0) return kSaveFailed;
    count = *listed;
    return kSaveOk;
}

// The listed item whose package file name is the save name's, or -1.
int32_t FindListed(Guest& g, GuestPtr<SaveGameManager> self, GuestPtr<char> name, uint32_t count) {
    if (!name) return -1;
    StackBuffer wanted(g, kWantedNameSize);
    FormatPackageName(g, wanted.address(), kWantedNameSize, name);
    const char* text = reinterpret_cast<const char*>(GuestToHost(wanted.address()));
    // Bounded by the slots as well as by the count, so the search cannot leave the record array.
    for (uint32_t i = 0; i < count && i < kSaveContentSlots; ++i) {
        const char* listed = reinterpret_cast<const char*>(
            GuestToHost(ContentRecordOf(self, i) + xapi::kContentRecordFileName));
        // The limit of 42 keeps the comparison inside the field even if it has no terminator. The
        // match is exact, so "Slot1.sav" does not find "slot1.sav".
        if (std::strncmp(listed, text, kPackageNameSize) == 0) return int32_t(i);
    }
    return -1;
}

// Asks the platform whether the player made the listed package: 0 or 1392,
// with the creator flag; any other answer is reported and returned as is.
uint32_t CheckCreator(Guest& g, int32_t user, uint32_t record, bool& is_creator) {
    // The creator flag comes back at 0; the second answer, at 8, is not used.
    StackBuffer out(g, 16);
    const uint32_t error =
        xapi::XamContentGetCreator(uint32_t(user), record, out.address(), out.address() + 8, 0);
    // A corrupt package is an expected answer that both callers handle, so it is not reported.
    if (error != xapi::kErrorSuccess && error != xapi::kErrorFileCorrupt)
        AssertMsgValue(g, 0, kSaveCreatorMessage, error);
    is_creator = Load32(out.address()) != 0;
    return error;
}

// Gives the save name without its separator and suffix: "slot1.sav" has 9 characters, and 9 - 3 -
// 1 keeps the 5 of "slot1".
void HandBackName(Guest& g, uint32_t record, GuestPtr<BoundedName> out_name) {
    const std::string package = PackageNameOf(record);
    const std::string suffix = tern::memory::ReadGuestString(kSaveNameSuffix);
    // The length is tested first because the unsigned subtraction would wrap for a package name
    // shorter than the suffix.
    const bool suffixed = package.size() >= suffix.size() &&
                          package.compare(package.size() - suffix.size(), suffix.size(), suffix) == 0;
    // A missing suffix is only reported; the same number of characters is cut off afterwards.
    AssertMsg(g, suffixed ? 1u : 0u, kSaveSuffixMessage, record + xapi::kContentRecordFileName);
    // A name too short to hold the suffix comes back empty, not whole.
    const int32_t keep = int32_t(package.size()) - int32_t(suffix.size()) - 1;
    SetBoundedName(g, out_name, GuestPtr<char>(record + xapi::kContentRecordFileName), keep > 0 ? keep : 0);
}

// Opens one listed package and reads its file into a new tracked block that passes to the caller
// through `out_data`. The caller holds the lock. After the size test the outputs are written even
// if the read then fails, and the block is not freed here.
uint32_t ReadListed(Guest& g, int32_t user, uint32_t record, GuestPtr<be<uint32_t>> out_size,
                    GuestPtr<be<uint32_t>> out_data, GuestPtr<BoundedName> out_name) {
    bool is_creator = false;
    const uint32_t creator = CheckCreator(g, user, record, is_creator);
    if (creator != xapi::kErrorSuccess && creator != xapi::kErrorFileCorrupt) return kSaveAccessDenied;
    // The name is handed back before the next two refusals, so the caller can name a save that is
    // damaged or belongs to someone else.
    if (out_name) HandBackName(g, record, out_name);
    // Tested before the creator flag, so a damaged package gives kSaveCorrupt rather than
    // kSaveAccessDenied.
    if (creator == xapi::kErrorFileCorrupt) return kSaveCorrupt;
    if (!is_creator) return kSaveAccessDenied;

    // From here on, each way out has to close the package, or the root name would still be taken
    // at the next open.
    const uint32_t opened = xapi::XamContentCreateEx(uint32_t(user), kSaveContentRoot, record,
                                                     xapi::kContentOpenExisting, 0, 0, 0, 0, 0);
    if (opened != xapi::kErrorSuccess) return MapOpenError(opened);
    StackBuffer path(g, kSavePathSize);
    BuildContentPath(path);
    const uint32_t file = xapi::CreateFile(path.address(), xapi::kGenericRead, 0, 0, xapi::kFileOpenExisting,
                                           xapi::kFileAttributeNormal, 0);
    if (file == xapi::kInvalidFileHandle) {
        xapi::XamContentClose(kSaveContentRoot, 0);
        return kSaveFailed;
    }
    // A size the file cannot have for any save is refused before anything is allocated.
    const uint32_t size = xapi::GetFileSize(file, 0);
    // The invalid-size answer gets a test of its own, so the refusal does not depend on how it
    // compares with the cap.
    if (size == xapi::kInvalidFileSize || size > kSaveReadCap) {
        xapi::CloseFileHandle(file);
        xapi::XamContentClose(kSaveContentRoot, 0);
        return kSaveFailed;
    }
    *out_size = size;
    const uint32_t data = AllocTracked(g, size);
    *out_data = data;
    StackBuffer done(g, 4);
    // A short read is a failure: 100 bytes out of 120 do not count. The test of `data` comes
    // first, so no read is tried without a block.
    const bool read =
        data != 0 && xapi::ReadFile(file, data, size, done.address(), 0) && Load32(done.address()) == size;
    // The file is closed before the package that contains it.
    xapi::CloseFileHandle(file);
    // The bytes are all there, but a package that fails to close still turns the result into
    // kSaveFailed.
    if (read)
        return xapi::XamContentClose(kSaveContentRoot, 0) == xapi::kErrorSuccess ? kSaveOk : kSaveFailed;
    // Taken before the package is closed, as that call may set an error of its own.
    const uint32_t last_error = xapi::GetLastError();
    xapi::XamContentClose(kSaveContentRoot, 0);
    // Without a block no read took place, so the last error says nothing about access and the
    // result is kSaveFailed.
    return data != 0 && last_error == xapi::kErrorAccessDenied ? kSaveAccessDenied : kSaveFailed;
}

}  // namespace

// The base is constructed first, then its vtable is replaced by the manager's. The zero fill
// starts at `choices` to spare the base, and it leaves the selector request not pending, so
// MaySelect lets the first selector open. Device ids then get the explicit "none" value that the
// device checks compare with.
GuestPtr<SaveGameManager> ConstructSaveGameManager(Guest& g, GuestPtr<SaveGameManager> self) {
    ConstructNameSlotTable(g, GuestPtr<NameSlotTable>(self.address()));
    self->base.vtable = kSaveGameManagerVtable;
    std::memset(GuestToHost(self.address() + offsetof(SaveGameManager, choices)), 0,
                sizeof(SaveGameManager) - offsetof(SaveGameManager, choices));
    for (int32_t user = 0; user < int32_t(kSaveUsers); ++user)
        Store32(DeviceRecordOf(self, user) + xapi::kDeviceRecordId, xapi::kNoStorageDevice);
    return self;
}
TITLE_FUNCTION_SYNTHETIC(ConstructSaveGameManager);

uint32_t CreateSaveGameManager(Guest& g) {
    const uint32_t block = AllocTracked(g, sizeof(SaveGameManager));
    if (block != 0) ConstructSaveGameManager(g, GuestPtr<SaveGameManager>(block));
    // Stored after construction, so the global does not show a half-built manager; a failed
    // allocation stores 0.
    Store32(kSaveGameManager, block);
    return block;
}
TITLE_FUNCTION_SYNTHETIC(CreateSaveGameManager);

// Bit 0 of `flags` decides whether the memory is freed as well. The address is returned in both
// cases, and after a free it must not be followed.
uint32_t DeleteSaveGameManager(Guest& g, GuestPtr<SaveGameManager> self, uint32_t flags) {
    self->base.vtable = kSaveGameManagerVtable;
    DestructNameSlotTable(g, GuestPtr<NameSlotTable>(self.address()));
    // The global is cleared only if it names this manager; another one stays in place.
    if (Load32(kSaveGameManager) == self.address()) Store32(kSaveGameManager, 0);
    if (flags & 1) FreeTracked(g, self.address());
    return self.address();
}
TITLE_FUNCTION_SYNTHETIC(DeleteSaveGameManager);

// Opens the selector and returns while it is on screen. The platform puts the chosen id straight
// into the controller's device record and its progress into the shared request, so the manager
// must outlive the dialog. Gives 1 only when the selector is pending.
uint32_t ShowStorageDeviceSelector(Guest&, GuestPtr<SaveGameManager> self, int32_t user,
                                   GuestPtr<be<uint64_t>> bytes) {
    if (!ValidUser(user)) return 0;
    SaveGameGuard guard(SaveGameLock());
    const uint32_t request = SelectorRequestOf(self);
    // This wipes the request shared by all controllers, so no other selector may be open; the two
    // select methods ask MaySelect first.
    std::memset(GuestToHost(request), 0, xapi::kOverlappedSize);
    const uint32_t result =
        xapi::XamShowDeviceSelectorUI(uint32_t(user), xapi::kContentTypeSavedGame, kSelectorFlags, *bytes,
                                      DeviceRecordOf(self, user) + xapi::kDeviceRecordId, request);
    if (result != xapi::kErrorIoPending) return 0;
    // The shared request does not say whose it is. This mark tells PollStorageDeviceSelector which
    // controller gets the answer.
    ChoiceOf(self, user)->selector_pending = 1;
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(ShowStorageDeviceSelector);

namespace {

// False when no selector may open now: the player is not signed in, or a
// selector of any controller is still open (they share one request record).
bool MaySelect(Guest& g, GuestPtr<SaveGameManager> self, int32_t user) {
    if (!SignedIn(g, user)) return false;
    // Reads the status of the shared request, so a selector opened for controller 0 also holds
    // back controller 1.
    return Load32(SelectorRequestOf(self) + xapi::kOverlappedStatus) != xapi::kErrorIoPending;
}

}  // namespace

// Opens the selector only if the chosen device is missing or short of room. A result of 0 covers
// both a device that is kept and a selector that could not open, so CheckStorageDevice is the way
// to tell them apart.
uint32_t SelectStorageDevice(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, uint32_t bytes) {
    SaveGameGuard guard(SaveGameLock());
    if (!MaySelect(g, self, user)) return 0;
    StackBuffer need(g, 8);
    // Room is compared in package size, worked out from the file's byte count, because a package
    // takes more than the file in it.
    Store64(need.address(), xapi::CalculateContentSize(bytes, 0));
    const uint32_t device = DeviceIdOf(self, user);
    if (device != xapi::kNoStorageDevice &&
        xapi::XamContentGetDeviceState(device, 0) == xapi::kErrorSuccess) {
        // The free space is asked afresh into a temporary record, so the stored one stays
        // unchanged. The test is strict: a need of 1000 against 5000 free keeps the device,
        // against exactly 1000 it opens the selector.
        StackBuffer record(g, xapi::kDeviceRecordSize);
        if (xapi::XamContentGetDeviceData(device, record.address()) != xapi::kErrorSuccess) return 0;
        // The chosen device is kept while it has more room than the save needs.
        if (Load64(need.address()) < Load64(record.address() + xapi::kDeviceRecordFreeBytes)) return 0;
    }
    return ShowStorageDeviceSelector(g, self, user, GuestPtr<be<uint64_t>>(need.address()));
}
TITLE_FUNCTION_SYNTHETIC(SelectStorageDevice);

// Asks the player again even if the present device is connected and has room; the other conditions
// are those of SelectStorageDevice.
uint32_t ReselectStorageDevice(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, uint32_t bytes) {
    SaveGameGuard guard(SaveGameLock());
    if (!MaySelect(g, self, user)) return 0;
    StackBuffer need(g, 8);
    Store64(need.address(), xapi::CalculateContentSize(bytes, 0));
    return ShowStorageDeviceSelector(g, self, user, GuestPtr<be<uint64_t>>(need.address()));
}
TITLE_FUNCTION_SYNTHETIC(ReselectStorageDevice);

// Has to be called repeatedly while a selector is open: apart from a sign-out reset, nothing else
// clears the pending mark once it is set. It does not wait, and a controller without the mark is
// skipped.
void PollStorageDeviceSelector(Guest& g, GuestPtr<SaveGameManager> self) {
    SaveGameGuard guard(SaveGameLock());
    const uint32_t request = SelectorRequestOf(self);
    for (int32_t user = 0; user < int32_t(kSaveUsers); ++user) {
        GuestPtr<StorageDeviceChoice> choice = ChoiceOf(self, user);
        if (choice->selector_pending == 0 || xapi::PollOverlapped(request) == xapi::kErrorIoPending) continue;
        choice->selector_pending = 0;
        // Finishing is not enough to tell a choice from a cancel; the extended error tells them
        // apart.
        const bool cancelled = xapi::XGetOverlappedExtendedError(request) == xapi::kErrorCancelled;
        choice->selector_cancelled = cancelled ? 1 : 0;
        // A cancel stops here, so the rest of the device record is not refreshed.
        if (cancelled) continue;
        // The selector gave just the id. This fills in the rest of the record, including the type
        // that CheckStorageDevice needs once the device has been removed.
        const uint32_t error =
            xapi::XamContentGetDeviceData(DeviceIdOf(self, user), DeviceRecordOf(self, user));
        AssertMsg(g, error == xapi::kErrorSuccess ? 1u : 0u, kSaveDeviceDataMessage, error);
    }
}
TITLE_FUNCTION_SYNTHETIC(PollStorageDeviceSelector);

// Gives 1 until a poll has seen the selector finish. `cancelled` is optional and is written only
// when nothing is pending; it then tells how the last selector ended. For a bad controller it is
// left alone.
uint32_t IsDeviceSelectorPending(Guest&, GuestPtr<SaveGameManager> self, int32_t user,
                                 GuestPtr<uint8_t> cancelled) {
    if (!ValidUser(user)) return 0;
    SaveGameGuard guard(SaveGameLock());
    GuestPtr<StorageDeviceChoice> choice = ChoiceOf(self, user);
    if (choice->selector_pending != 0) return 1;
    if (cancelled) *cancelled = choice->selector_cancelled;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(IsDeviceSelectorPending);

// Gives 1 for a connected device and 0 otherwise, with the reason in `status` if the caller wants
// it.
uint32_t CheckStorageDevice(Guest& g, GuestPtr<SaveGameManager> self, int32_t user,
                            GuestPtr<be<uint32_t>> status) {
    SaveGameGuard guard(SaveGameLock());
    // A bad controller is treated like one without a device, which also keeps it from indexing the
    // choices.
    const uint32_t device = ValidUser(user) ? DeviceIdOf(self, user) : xapi::kNoStorageDevice;
    if (device == xapi::kNoStorageDevice) {
        if (status) *status = kSaveNoDevice;
        return 0;
    }
    if (xapi::XamContentGetDeviceState(device, 0) == xapi::kErrorSuccess) {
        if (status) *status = kSaveOk;
        return 1;
    }
    // Without a place for the reason there is none to work out, so an unknown type is not reported
    // either.
    if (!status) return 0;
    // The device is no longer there to be asked, so its type comes from the record stored when it
    // was chosen.
    const uint32_t type = Load32(DeviceRecordOf(self, user) + xapi::kDeviceRecordType);
    if (type == xapi::kDeviceTypeHardDisk) {
        *status = kSaveHardDiskGone;
    } else if (type == xapi::kDeviceTypeMemoryUnit) {
        *status = kSaveDeviceGone;
    } else {
        AssertMsgValue(g, 0, kSaveDeviceTypeMessage, type);
        *status = kSaveNoDevice;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(CheckStorageDevice);

// Refills the shared records with the controller's packages. Note the sense of the result: 0 is
// success and 1 is failure, the reverse of CheckStorageDevice.
uint32_t EnumerateSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user,
                              GuestPtr<be<uint32_t>> count) {
    SaveGameGuard guard(SaveGameLock());
    *count = 0;
    if (!ValidUser(user)) return 1;
    StackBuffer words(g, 8);
    // The first word carries the size of the record area, the second receives the enumerator
    // handle.
    Store32(words.address(), kSaveContentSlots * xapi::kContentRecordSize);
    const uint32_t created = xapi::XamContentCreateEnumerator(
        uint32_t(user), DeviceIdOf(self, user), xapi::kContentTypeSavedGame, kEnumerateFlags,
        kSaveContentSlots, words.address(), words.address() + 4);
    if (created != xapi::kErrorSuccess) return 1;
    const uint32_t handle = Load32(words.address() + 4);
    const uint32_t listed =
        xapi::XamEnumerate(handle, 0, ContentRecordOf(self, 0), Load32(words.address()), count.address(), 0);
    // The base's count follows successful listings only; after a failure it keeps its old value.
    if (listed == xapi::kErrorSuccess) self->base.count = int32_t(uint32_t(*count));
    // Closed whether or not the listing worked, so the handle does not leak.
    xapi::CloseEnumerator(handle);
    return listed == xapi::kErrorSuccess ? 0 : 1;
}
TITLE_FUNCTION_SYNTHETIC(EnumerateSaveContent);

// Gives 0 for a failure of any kind as well as for a device without saves, so 0 alone does not
// prove that no save exists.
uint32_t CountSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user) {
    SaveGameGuard guard(SaveGameLock());
    if (!SignedIn(g, user)) return 0;
    const uint32_t device = DeviceIdOf(self, user);
    if (device == xapi::kNoStorageDevice || xapi::XamContentGetDeviceState(device, 0) != xapi::kErrorSuccess)
        return 0;
    StackBuffer count(g, 4);
    if (EnumerateSaveContent(g, self, user, GuestPtr<be<uint32_t>>(count.address())) != 0) return 0;
    return Load32(count.address());
}
TITLE_FUNCTION_SYNTHETIC(CountSaveContent);

// `index` refers to the listing made inside this call, not to an earlier one: if a package was
// added or removed since the caller counted, the same index may name another save.
uint32_t LoadSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, int32_t index,
                         GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data,
                         GuestPtr<BoundedName> out_name) {
    SaveGameGuard guard(SaveGameLock());
    uint32_t count = 0;
    // This form needs kSaveOk to be 0: any other value is taken as a failure and returned.
    if (uint32_t result = PrepareListing(g, self, user, count)) return result;
    // The sign is tested before the cast. With a count of 3, indexes 0 to 2 pass, while -1 and 3
    // give kSaveNotFound.
    if (index < 0 || uint32_t(index) >= count) return kSaveNotFound;
    return ReadListed(g, user, ContentRecordOf(self, uint32_t(index)), out_size, out_data, out_name);
}
TITLE_FUNCTION_SYNTHETIC(LoadSaveContent);

uint32_t LoadSaveContentNamed(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name,
                              GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data) {
    SaveGameGuard guard(SaveGameLock());
    uint32_t count = 0;
    if (uint32_t result = PrepareListing(g, self, user, count)) return result;
    const int32_t found = FindListed(g, self, name, count);
    if (found < 0) return kSaveNotFound;
    // The caller already has the name, so a null `out_name` skips handing it back.
    return ReadListed(g, user, ContentRecordOf(self, uint32_t(found)), out_size, out_data,
                      GuestPtr<BoundedName>());
}
TITLE_FUNCTION_SYNTHETIC(LoadSaveContentNamed);

// Finds the package by name in a fresh listing and deletes it if the player made it or it is
// damaged.
uint32_t DeleteSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name) {
    SaveGameGuard guard(SaveGameLock());
    uint32_t count = 0;
    if (uint32_t result = PrepareListing(g, self, user, count)) return result;
    const int32_t found = FindListed(g, self, name, count);
    if (found < 0) return kSaveNotFound;
    const uint32_t record = ContentRecordOf(self, uint32_t(found));
    bool is_creator = false;
    const uint32_t creator = CheckCreator(g, user, record, is_creator);
    // An answer other than success or corrupt leaves the creator unknown, and the delete is
    // refused.
    if (creator != xapi::kErrorSuccess && creator != xapi::kErrorFileCorrupt) return kSaveAccessDenied;
    // A damaged save can always be deleted, or it could never be replaced.
    if (creator == xapi::kErrorSuccess && !is_creator) return kSaveAccessDenied;
    return xapi::XamContentDelete(uint32_t(user), record, 0) == xapi::kErrorSuccess ? kSaveOk : kSaveFailed;
}
TITLE_FUNCTION_SYNTHETIC(DeleteSaveContent);

// Creates the package and its one file, writes the data and closes both. Sign-in, guest, device
// and name are tested before anything is created, so these refusals leave the device untouched.
// `replace` chooses between taking the place of an existing save and requiring a new one.
uint32_t WriteSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name,
                          uint32_t data, uint32_t size, uint32_t replace) {
    SaveGameGuard guard(SaveGameLock());
    if (!SignedIn(g, user)) return kSaveNotSignedIn;
    if (IsGuestUser(g, self, user) != 0) return kSaveGuest;
    StackBuffer status(g, 4);
    if (CheckStorageDevice(g, self, user, GuestPtr<be<uint32_t>>(status.address())) == 0)
        return Load32(status.address());
    // Scanning stops one past the limit, so a longer name is recognised without reading to its
    // end. Null and empty names both give length 0.
    const size_t length = name ? strnlen(name.get(), kSaveNameMax + 1) : 0;
    if (length == 0 || length > kSaveNameMax) return kSaveBadName;

    StackBuffer record(g, xapi::kContentRecordSize);
    Store32(record.address() + xapi::kContentRecordDevice, DeviceIdOf(self, user));
    Store32(record.address() + xapi::kContentRecordType, xapi::kContentTypeSavedGame);
    // Each byte becomes one 16-bit unit. The unsigned cast matters above 0x7F: 0xE9 becomes
    // 0x00E9, where a signed char would give 0xFFE9. The loop stops short of the field's last
    // unit.
    for (uint32_t i = 0; i < length && i + 1 < xapi::kContentDisplayNameUnits; ++i)
        GuestStore<uint16_t>(record.address() + xapi::kContentRecordDisplayName + 2 * i,
                             uint8_t(name.get()[i]));
    FormatPackageName(g, record.address() + xapi::kContentRecordFileName, kPackageNameSize, name);

    // The package and the file inside it get matching modes, so a plain create does not overwrite
    // at either level.
    const uint32_t disposition = replace != 0 ? xapi::kContentCreateAlways : xapi::kContentCreateNew;
    const uint32_t created = xapi::XamContentCreateEx(uint32_t(user), kSaveContentRoot, record.address(),
                                                      disposition, 0, 0, 0, 0, 0);
    if (created != xapi::kErrorSuccess) return MapCreateError(created);
    StackBuffer path(g, kSavePathSize);
    BuildContentPath(path);
    const uint32_t file = xapi::CreateFile(path.address(), xapi::kGenericWrite, 0, 0,
                                           replace != 0 ? xapi::kFileCreateAlways : xapi::kFileCreateNew,
                                           xapi::kFileAttributeNormal, 0);
    // The package is already open at this point and must be closed, or its root name would stay in
    // use.
    if (file == xapi::kInvalidFileHandle) {
        xapi::XamContentClose(kSaveContentRoot, 0);
        return kSaveFailed;
    }
    StackBuffer done(g, 4);
    // A write that stores fewer bytes than asked counts as failed, as on a full device.
    const bool written =
        xapi::WriteFile(file, data, size, done.address(), 0) && Load32(done.address()) == size;
    // The written file takes the old one's place only on this close.
    const bool placed = xapi::CloseFileHandle(file);
    // Success takes three things: all bytes written, the file closed and the package closed.
    if (written && placed)
        return xapi::XamContentClose(kSaveContentRoot, 0) == xapi::kErrorSuccess ? kSaveOk : kSaveFailed;
    // Saved before the package is closed, since that call may replace it.
    const uint32_t last_error = xapi::GetLastError();
    xapi::XamContentClose(kSaveContentRoot, 0);
    return last_error == xapi::kErrorNotEnoughMemory ? kSaveOutOfMemory : kSaveFailed;
}
TITLE_FUNCTION_SYNTHETIC(WriteSaveContent);

// A separate entry because callers reach it through its own vtable slot, which has no `replace`
// argument.
uint32_t ReplaceSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name,
                            uint32_t data, uint32_t size) {
    return WriteSaveContent(g, self, user, name, data, size, 1);
}
TITLE_FUNCTION_SYNTHETIC(ReplaceSaveContent);

// An existing package of this name makes the creation fail instead of being overwritten.
uint32_t CreateNewSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name,
                              uint32_t data, uint32_t size) {
    return WriteSaveContent(g, self, user, name, data, size, 0);
}
TITLE_FUNCTION_SYNTHETIC(CreateNewSaveContent);

// A failed query is reported and answers "not a guest", so WriteSaveContent goes on to its other
// tests.
uint32_t IsGuestUser(Guest& g, GuestPtr<SaveGameManager>, int32_t user) {
    StackBuffer info(g, xapi::kSigninInfoSize);
    const uint32_t error = xapi::UserGetSigninInfo(uint32_t(user), 0, info.address());
    if (error != xapi::kErrorSuccess) {
        AssertMsgValue(g, 0, kSaveSigninInfoMessage, error);
        return 0;
    }
    return (Load32(info.address() + xapi::kSigninInfoFlagsOffset) & xapi::kSigninInfoGuestFlag) != 0 ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(IsGuestUser);

// Drops the controller's device choice after a sign-out, so that the next player there does not
// inherit it. The third word of `record` is the controller index.
void ResetDeviceIfSignedOut(Guest& g, GuestPtr<SaveGameManager> self, GuestPtr<be<uint32_t>> record) {
    SaveGameGuard guard(SaveGameLock());
    const int32_t user = int32_t(uint32_t(record[2]));
    if (!ValidUser(user)) {
        AssertMsgValue(g, 0, kSaveBadUserMessage, user);
        return;
    }
    if (DeviceIdOf(self, user) == xapi::kNoStorageDevice) return;
    // The state is asked of the platform rather than taken from the record; a player who is signed
    // in keeps the device.
    if (xapi::UserGetSigninState(g, uint32_t(user)) != xapi::kNotSignedIn) return;
    GuestPtr<StorageDeviceChoice> choice = ChoiceOf(self, user);
    // The pending and cancelled marks go with the device, so PollStorageDeviceSelector no longer
    // handles this controller. The id then needs its "none" value again.
    std::memset(GuestToHost(choice.address()), 0, sizeof(StorageDeviceChoice));
    Store32(DeviceRecordOf(self, user) + xapi::kDeviceRecordId, xapi::kNoStorageDevice);
}
TITLE_FUNCTION_SYNTHETIC(ResetDeviceIfSignedOut);

namespace {
using data_origin::C;
// Slot n stands at the vtable address plus 4 * n, so slot 9 is at 36. Virtual callers pick a
// method by its slot, so the order must not change. The texts are read from guest memory by the
// methods above, and changing the root, suffix or format changes which existing saves are found.
const TitleDatum kSaveGameData[] = {
    DatumU32("online: save manager vtable 0", kSaveGameManagerVtable + 0,
             GuestAddressOf<&DeleteSaveGameManager>(), C),
    DatumU32("online: save manager vtable 1", kSaveGameManagerVtable + 4, GuestAddressOf<&CountSaveContent>(),
             C),
    DatumU32("online: save manager vtable 2", kSaveGameManagerVtable + 8,
             GuestAddressOf<&CheckStorageDevice>(), C),
    DatumU32("online: save manager vtable 3", kSaveGameManagerVtable + 12,
             GuestAddressOf<&IsDeviceSelectorPending>(), C),
    DatumU32("online: save manager vtable 4", kSaveGameManagerVtable + 16,
             GuestAddressOf<&LoadSaveContentNamed>(), C),
    DatumU32("online: save manager vtable 5", kSaveGameManagerVtable + 20,
             GuestAddressOf<&CreateNewSaveContent>(), C),
    DatumU32("online: save manager vtable 6", kSaveGameManagerVtable + 24, GuestAddressOf<&LoadSaveContent>(),
             C),
    DatumU32("online: save manager vtable 7", kSaveGameManagerVtable + 28,
             GuestAddressOf<&DeleteSaveContent>(), C),
    DatumU32("online: save manager vtable 8", kSaveGameManagerVtable + 32,
             GuestAddressOf<&ReselectStorageDevice>(), C),
    DatumU32("online: save manager vtable 9", kSaveGameManagerVtable + 36,
             GuestAddressOf<&ResetDeviceIfSignedOut>(), C),
    DatumU32("online: save manager vtable 10", kSaveGameManagerVtable + 40,
             GuestAddressOf<&SelectStorageDevice>(), C),
    DatumU32("online: save manager vtable 11", kSaveGameManagerVtable + 44, kEmptyBaseRoutine, C),
    DatumU32("online: save manager vtable 12", kSaveGameManagerVtable + 48, kEmptyBaseRoutine, C),
    DatumU32("online: save manager vtable 13", kSaveGameManagerVtable + 52, kEmptyBaseRoutine, C),
    DatumU32("online: save manager vtable 14", kSaveGameManagerVtable + 56, kEmptyBaseRoutine, C),
    DatumU32("online: save manager vtable 15", kSaveGameManagerVtable + 60,
             GuestAddressOf<&PollStorageDeviceSelector>(), C),
    DatumU32("online: save manager vtable 16", kSaveGameManagerVtable + 64,
             GuestAddressOf<&ReplaceSaveContent>(), C),
    DatumText("online: save content root", kSaveContentRoot, "savegame", C),
    DatumText("online: save content file", kSaveContentFile, "savedata.bin", C),
    DatumText("online: save name suffix", kSaveNameSuffix, "sav", C),
    DatumText("online: save name format", kSaveNameFormat, "%s.%s", C),
    DatumText("online: save path separator", kSavePathSeparator, ":\\", C),
    DatumText("online: save bad user message", kSaveBadUserMessage, "Bad controller index %d", C),
    DatumText("online: save device data message", kSaveDeviceDataMessage,
              "Could not read the storage device (error %u)", C),
    DatumText("online: save device type message", kSaveDeviceTypeMessage, "Unknown storage device type %u",
              C),
    DatumText("online: save creator message", kSaveCreatorMessage,
              "Could not check the save's creator (error %u)", C),
    DatumText("online: save suffix message", kSaveSuffixMessage, "Save package without its suffix: %s", C),
    DatumText("online: save sign-in info message", kSaveSigninInfoMessage,
              "Could not read the sign-in information (error %u)", C),
};
TITLE_DATA_TABLE(kSaveGameData);
}  // namespace

}  // namespace title
