#pragma once
// The console's content service for saved games, over a settable list of
// storage devices. Each package is a folder named by its package file name
// under the user data root ("user" device, xapi_paths.h):
// <user root>/content/<device id, 8 hex digits>/<package file name>/.
// Opening a package binds its root name as a device, so the platform file
// calls (xapi_file.h) reach "root:\file" inside it until it is closed.
//
// Package file names come from the title's save names, so every name is
// checked before it becomes part of a path: a separator, "..", a control
// character or a drive colon answers 123 (invalid name) and nothing outside
// the package folder is ever opened.
//
// Records in guest memory are big-endian, at the offsets below. Every call is
// synchronous except the device selector, which completes through its
// overlapped record on a later poll (xapi_overlapped.h).

#include <cstdint>
#include <string>
#include <vector>

namespace title::xapi {

constexpr uint32_t kContentTypeSavedGame = 1;
constexpr uint32_t kNoStorageDevice = 0xFFFFFFFF;
constexpr uint32_t kDeviceTypeHardDisk = 1;
constexpr uint32_t kDeviceTypeMemoryUnit = 2;

// Device record, 80 bytes.
constexpr uint32_t kDeviceRecordSize = 80;
constexpr uint32_t kDeviceRecordId = 0;
constexpr uint32_t kDeviceRecordType = 4;
constexpr uint32_t kDeviceRecordTotalBytes = 8;  // u64
constexpr uint32_t kDeviceRecordFreeBytes = 16;  // u64
constexpr uint32_t kDeviceRecordName = 24;       // 27 UTF-16 units and a NUL
constexpr uint32_t kDeviceNameUnits = 28;

// Content record, 308 bytes.
constexpr uint32_t kContentRecordSize = 308;
constexpr uint32_t kContentRecordDevice = 0;
constexpr uint32_t kContentRecordType = 4;
constexpr uint32_t kContentRecordDisplayName = 8;  // UTF-16, NUL-terminated
constexpr uint32_t kContentDisplayNameUnits = 128;
constexpr uint32_t kContentRecordFileName = 264;  // narrow, NUL-terminated
constexpr uint32_t kContentFileNameBytes = 42;

// Dispositions of XamContentCreateEx.
constexpr uint32_t kContentCreateNew = 1;
constexpr uint32_t kContentCreateAlways = 2;
constexpr uint32_t kContentOpenExisting = 3;

constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorAlreadyAssigned = 85;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorMediaChanged = 1110;
constexpr uint32_t kErrorDeviceNotConnected = 1167;
constexpr uint32_t kErrorFileCorrupt = 1392;

constexpr uint32_t kContentBlockSize = 4096;

struct StorageDevice {
    uint32_t id = 0;
    uint32_t type = kDeviceTypeHardDisk;
    uint64_t total_bytes = 0;
    uint64_t free_bytes = 0;
    bool connected = true;
};
// The devices the selector offers, in order. By default one hard disk, id 1.
void SetStorageDevices(std::vector<StorageDevice> devices);
std::vector<StorageDevice> StorageDevices();

// What the next device selector does: choose `device` (by default the first
// connected device with room for the bytes asked; none means the player backs
// out), back out (`cancel`, extended error 1223), or refuse at once with
// `refusal`; it stays pending for `pending_polls` polls of its record.
struct DeviceSelectorOutcome {
    uint32_t refusal = 0;
    bool cancel = false;
    uint32_t device = kNoStorageDevice;
    uint32_t pending_polls = 0;
};
void ScriptDeviceSelector(DeviceSelectorOutcome outcome);
struct DeviceSelectorCall {
    uint32_t user = 0;
    uint32_t content_type = 0;
    uint32_t flags = 0;
    uint64_t bytes = 0;
};
std::vector<DeviceSelectorCall> DeviceSelectorCalls();

// A package another player made (the creator check says so), or a damaged one
// (every check and open answers 1392).
void SetContentMadeByOther(uint32_t device, const std::string& package, bool other);
void SetContentCorrupt(uint32_t device, const std::string& package, bool corrupt);
// Whether a package file name may become a folder name.
bool IsValidPackageName(const std::string& name);

// Default devices, no open packages or enumerators, no scripts, an empty log.
void ResetContentService();

// The bytes a package holding `bytes` of data in `directories` folders takes
// on a device: whole 4096-byte blocks, one per folder and one for the header.
uint64_t CalculateContentSize(uint64_t bytes, uint32_t directories);

// 997 with the request pending on `overlapped`; the chosen device id goes to
// the 32-bit word at `device_out` when it completes (not when backed out).
// 87 for a bad argument, 1317 when nobody is signed in there.
uint32_t XamShowDeviceSelectorUI(uint32_t user, uint32_t content_type, uint32_t flags, uint64_t bytes,
                                 uint32_t device_out, uint32_t overlapped);
// 0 while the device answers, else 1167.
uint32_t XamContentGetDeviceState(uint32_t device, uint32_t overlapped);
// Fills the 80-byte device record: 0, or 1167.
uint32_t XamContentGetDeviceData(uint32_t device, uint32_t record);
// An enumerator of the device's packages (in name order) delivering at most
// `count` records a call; the buffer size one call needs goes to `size_inout`.
uint32_t XamContentCreateEnumerator(uint32_t user, uint32_t device, uint32_t content_type, uint32_t flags,
                                    uint32_t count, uint32_t size_inout, uint32_t handle_out);
bool IsContentEnumerator(uint32_t handle);
// XamEnumerate of a content enumerator (synchronous only): 0 with the count at
// `items_out` (0 items on an empty device), 18 once everything was delivered,
// 122 when the buffer is too small.
uint32_t EnumerateContentRecords(uint32_t handle, uint32_t buffer, uint32_t buffer_size, uint32_t items_out,
                                 uint32_t overlapped);
uint32_t CloseContentEnumerator(uint32_t handle);
uint32_t OpenContentEnumeratorCount();
// Whether the player made the package: 1 or 0 at the 32-bit word
// `is_creator_out`, the maker's id at the 64-bit word `xuid_out`. 1392 for a
// damaged package, 2 for a missing one.
uint32_t XamContentGetCreator(uint32_t user, uint32_t content_record, uint32_t is_creator_out,
                              uint32_t xuid_out, uint32_t overlapped);
// Opens (3), creates (1, refused with 183 when it exists) or creates or
// reopens (2) the package and binds `root` to it; writing is allowed for 1
// and 2. A package that exists is never emptied here: a replaced file takes
// the old one's place only when its write went through (xapi_file.h).
uint32_t XamContentCreateEx(uint32_t user, uint32_t root, uint32_t content_record, uint32_t disposition,
                            uint32_t disposition_out, uint32_t license_out, uint32_t cache_size,
                            uint64_t content_size, uint32_t overlapped);
// Unbinds the root. A package created by this open that holds no file (its
// first write failed) is removed again.
uint32_t XamContentClose(uint32_t root, uint32_t overlapped);
uint32_t XamContentDelete(uint32_t user, uint32_t content_record, uint32_t overlapped);
uint32_t OpenContentCount();

}  // namespace title::xapi
