/*
 * Keeps content packages as host folders, one per package, under the user data root, and answers
 * the guest's calls to pick a device and to list, open, close and delete packages. Opening checks
 * the guest's content record, finds or makes the folder and registers it as a data root under the
 * lower-case root name; closing removes that root. Whether a package exists is read from disk each
 * time, while its corrupt and made-by-other marks live only in memory. One mutex guards the
 * devices, marks, open contents, enumerators and selector scripts, and the internal helpers that
 * touch them rely on the caller to hold it.
 */
#include "generated/default/sdk/xapi/xapi_content.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_file.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_stats.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/memory/guest_text.h"

namespace title::xapi {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFirstContentEnumerator = 0xEC000001;
// Counts the terminator, so the longest root name is 31 characters.
constexpr uint32_t kContentRootNameMax = 32;
// Returned when the package's folder does not exist.
constexpr uint32_t kContentMissing = 2;
constexpr uint64_t kDefaultDiskBytes = 20ull << 30;
constexpr uint64_t kDefaultDiskFree = 16ull << 30;
constexpr const char* kContentFolder = "content";

using PackageKey = std::pair<uint32_t, std::string>;  // device, package file name

// A package without an entry counts as having both marks false. A mark can be set before its
// folder exists.
struct PackageMarks {
    bool made_by_other = false;
    bool corrupt = false;
};

// `created` lets XamContentClose tell a package made by this open from one that was already there.
struct OpenContent {
    fs::path folder;
    bool created = false;  // the folder did not exist before this open
};

// `packages` is a snapshot of the names and `next` the first one not yet handed out. `delivered`
// lets the first read of an empty list succeed with zero items, and only the second report the
// end.
struct ContentEnumerator {
    uint32_t device = 0;
    uint32_t count = 0;
    std::vector<std::string> packages;
    size_t next = 0;
    bool delivered = false;
};

std::mutex g_content_mutex;
std::vector<StorageDevice> g_devices;
// Tells a list that was never set from one set to empty, so a console without any device can be
// set up.
bool g_devices_set = false;
std::map<PackageKey, PackageMarks> g_marks;
// Each entry has a data root of the same name; open, close and reset change both under the lock so
// they stay in step.
std::map<std::string, OpenContent> g_open_contents;  // by lower-case root name
std::map<uint32_t, ContentEnumerator> g_content_enumerators;
uint32_t g_next_content_enumerator = kFirstContentEnumerator;
std::deque<DeviceSelectorOutcome> g_selector_scripts;
std::vector<DeviceSelectorCall> g_selector_calls;

// Puts in the default hard disk on first use. The caller must hold g_content_mutex, since even a
// read may fill the list.
std::vector<StorageDevice>& Devices() {
    if (!g_devices_set) {
        g_devices = {StorageDevice{1, kDeviceTypeHardDisk, kDefaultDiskBytes, kDefaultDiskFree, true}};
        g_devices_set = true;
    }
    return g_devices;
}

std::optional<StorageDevice> FindDevice(uint32_t id) {
    for (const StorageDevice& d : Devices()) {
        if (d.id == id) return d;
    }
    return std::nullopt;
}

// An unknown device and a disconnected one look the same to callers: no value.
std::optional<StorageDevice> ConnectedDevice(uint32_t id) {
    std::optional<StorageDevice> device = FindDevice(id);
    if (device && !device->connected) return std::nullopt;
    return device;
}

// Folds A to Z only, independent of the host's locale, so "Save" and "SAVE" name the same root.
std::string LowerRoot(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

bool IsValidRootName(const std::string& root) {
    if (root.empty() || root.size() >= kContentRootNameMax) return false;
    return std::all_of(root.begin(), root.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Device 1 gives the folder "00000001" under content; the buffer holds eight digits and the
// terminator. There is no value while the "user" data root is not set.
std::optional<fs::path> DeviceFolder(uint32_t device) {
    std::optional<fs::path> root = DataRoot("user");
    if (!root) return std::nullopt;
    char hex[9];
    std::snprintf(hex, sizeof(hex), "%08X", device);
    return *root / kContentFolder / hex;
}

// The package file name of a content record, when it is NUL-terminated inside
// its field; its validity is checked apart.
std::optional<std::string> RecordPackageName(uint32_t record) {
    const uint8_t* field = GuestToHost(record + kContentRecordFileName);
    const uint8_t* end = std::find(field, field + kContentFileNameBytes, uint8_t(0));
    if (end == field + kContentFileNameBytes) return std::nullopt;
    return std::string(field, end);
}

struct ResolvedPackage {
    uint32_t device = 0;
    std::string name;
    fs::path folder;
};

// The package a record names, checked: 0, or the platform error.
uint32_t ResolvePackage(uint32_t record, ResolvedPackage& out) {
    // The checks run in a fixed order, which decides the error when several things are wrong:
    // record, content type, name, device, then data root. `out` is complete only when the result
    // is kErrorSuccess.
    if (record == 0) return kErrorInvalidParameter;
    if (Load32(record + kContentRecordType) != kContentTypeSavedGame) return kErrorInvalidParameter;
    std::optional<std::string> name = RecordPackageName(record);
    // Must come before the name is joined to the device folder, as a separator or ".." in it could
    // lead out of that folder.
    if (!name || !IsValidPackageName(*name)) return kErrorInvalidName;
    out.device = Load32(record + kContentRecordDevice);
    if (!ConnectedDevice(out.device)) return kErrorDeviceNotConnected;
    std::optional<fs::path> folder = DeviceFolder(out.device);
    if (!folder) return kErrorPathNotFound;
    out.name = *name;
    out.folder = *folder / *name;
    return kErrorSuccess;
}

uint32_t CheckUser(uint32_t user) {
    if (user >= kUserSlots) return kErrorInvalidParameter;
    return GetSigninState(user) == kNotSignedIn ? kErrorNoSuchUser : kErrorSuccess;
}

// Uses find rather than operator[], so asking about a package does not add an entry for it.
PackageMarks MarksOf(const ResolvedPackage& p) {
    auto it = g_marks.find({p.device, p.name});
    return it == g_marks.end() ? PackageMarks{} : it->second;
}

std::vector<std::string> ListPackages(uint32_t device) {
    std::vector<std::string> names;
    std::optional<fs::path> folder = DeviceFolder(device);
    if (!folder) return names;
    std::error_code ec;
    // A device folder that does not exist yet sets `ec` at once, so the loop is skipped and the
    // list is empty. Plain files and folders with names the guest could not use are left out.
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_directory(ec) && IsValidPackageName(name)) names.push_back(name);
    }
    // Directory order is unspecified; sorting gives the guest the same order on every host.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteContentRecord(uint32_t at, uint32_t device, const std::string& name) {
    // Clears the whole record first. The loop below copies at most kContentDisplayNameUnits - 1
    // characters, so this zero fill also ends the display name. The cast to uint8_t there keeps a
    // byte such as 0xE9 at 0x00E9 instead of sign-extending it to 0xFFE9.
    std::fill_n(GuestToHost(at), kContentRecordSize, uint8_t(0));
    Store32(at + kContentRecordDevice, device);
    Store32(at + kContentRecordType, kContentTypeSavedGame);
    // The display name shown is the package's own name, widened.
    for (uint32_t i = 0; i < name.size() && i + 1 < kContentDisplayNameUnits; ++i)
        GuestStore<uint16_t>(at + kContentRecordDisplayName + 2 * i, uint8_t(name[i]));
    tern::memory::WriteGuestString(at + kContentRecordFileName, name, kContentFileNameBytes);
}

// An error counts as not empty, so the caller does not remove a folder it could not look into.
bool FolderIsEmpty(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder, ec) && fs::is_empty(folder, ec) && !ec;
}

}  // namespace

bool IsValidPackageName(const std::string& name) {
    // The length must leave room for a terminator in the record's file name field.
    if (name.empty() || name.size() >= kContentFileNameBytes) return false;
    // Refuses two dots anywhere, so "a..b" is turned down as well as "..".
    if (name.find("..") != std::string::npos) return false;
    if (name == ".") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':';
    });
}

void SetStorageDevices(std::vector<StorageDevice> devices) {
    std::lock_guard lock(g_content_mutex);
    g_devices = std::move(devices);
    g_devices_set = true;
}

std::vector<StorageDevice> StorageDevices() {
    std::lock_guard lock(g_content_mutex);
    return Devices();
}

// Outcomes queue up; each selector call that passes its argument and sign-in checks uses one, in
// order.
void ScriptDeviceSelector(DeviceSelectorOutcome outcome) {
    std::lock_guard lock(g_content_mutex);
    g_selector_scripts.push_back(outcome);
}

std::vector<DeviceSelectorCall> DeviceSelectorCalls() {
    std::lock_guard lock(g_content_mutex);
    return g_selector_calls;
}

void SetContentMadeByOther(uint32_t device, const std::string& package, bool other) {
    std::lock_guard lock(g_content_mutex);
    g_marks[{device, package}].made_by_other = other;
}

void SetContentCorrupt(uint32_t device, const std::string& package, bool corrupt) {
    std::lock_guard lock(g_content_mutex);
    g_marks[{device, package}].corrupt = corrupt;
}

void ResetContentService() {
    std::lock_guard lock(g_content_mutex);
    // Setting an empty path takes the root away. The package folders stay on disk, even those that
    // XamContentClose would have removed as empty.
    for (const auto& [root, open] : g_open_contents) SetDataRoot(root, {});
    g_open_contents.clear();
    g_devices.clear();
    g_devices_set = false;
    g_marks.clear();
    g_content_enumerators.clear();
    g_next_content_enumerator = kFirstContentEnumerator;
    g_selector_scripts.clear();
    g_selector_calls.clear();
}

// Rounds the bytes up to whole blocks, then adds one block per directory and one more. One byte
// over a block with 2 directories gives 2 + 2 + 1 = 5 blocks; an empty package still takes 1.
uint64_t CalculateContentSize(uint64_t bytes, uint32_t directories) {
    const uint64_t blocks = (bytes + kContentBlockSize - 1) / kContentBlockSize;
    return (blocks + directories + 1) * kContentBlockSize;
}

uint32_t XamShowDeviceSelectorUI(uint32_t user, uint32_t content_type, uint32_t flags, uint64_t bytes,
                                 uint32_t device_out, uint32_t overlapped) {
    // The selector only works overlapped, so both the result address and the overlapped block are
    // required.
    if (device_out == 0 || overlapped == 0) return kErrorInvalidParameter;
    if (uint32_t code = CheckUser(user)) return code;
    DeviceSelectorOutcome outcome;
    {
        std::lock_guard lock(g_content_mutex);
        // Recorded before the script is looked at, so refused calls are in the log; calls with bad
        // arguments or no signed-in user are not.
        g_selector_calls.push_back({user, content_type, flags, bytes});
        if (!g_selector_scripts.empty()) {
            outcome = g_selector_scripts.front();
            g_selector_scripts.pop_front();
        }
        if (outcome.refusal != 0) return outcome.refusal;
        // Without a scripted device or cancel, the first connected device with room for `bytes` is
        // chosen, in list order. If none fits, the call ends as if the player had cancelled.
        if (!outcome.cancel && outcome.device == kNoStorageDevice) {
            for (const StorageDevice& d : Devices()) {
                if (d.connected && d.free_bytes >= bytes) {
                    outcome.device = d.id;
                    break;
                }
            }
            outcome.cancel = outcome.device == kNoStorageDevice;
        }
    }
    const bool cancel = outcome.cancel;
    const uint32_t device = outcome.device;
    // Started after the lock is released. The device id is written by the closure, not here, so
    // the guest's variable stays untouched until the request completes and also after a cancel.
    StartOverlappedRequest(overlapped, cancel ? kErrorCancelled : kErrorSuccess, outcome.pending_polls,
                           [cancel, device, device_out] {
                               if (!cancel) Store32(device_out, device);
                           });
    return kErrorIoPending;
}

uint32_t XamContentGetDeviceState(uint32_t device, uint32_t) {
    std::lock_guard lock(g_content_mutex);
    return ConnectedDevice(device) ? kErrorSuccess : kErrorDeviceNotConnected;
}

uint32_t XamContentGetDeviceData(uint32_t device, uint32_t record) {
    if (record == 0) return kErrorInvalidParameter;
    std::lock_guard lock(g_content_mutex);
    std::optional<StorageDevice> d = ConnectedDevice(device);
    if (!d) return kErrorDeviceNotConnected;
    // Zeroing first also terminates the device name, whose copy below stops one unit short of the
    // field.
    std::fill_n(GuestToHost(record), kDeviceRecordSize, uint8_t(0));
    Store32(record + kDeviceRecordId, d->id);
    Store32(record + kDeviceRecordType, d->type);
    Store64(record + kDeviceRecordTotalBytes, d->total_bytes);
    Store64(record + kDeviceRecordFreeBytes, d->free_bytes);
    // Every type other than a memory unit is shown as a hard drive.
    const std::string name = d->type == kDeviceTypeMemoryUnit ? "Memory Unit" : "Hard Drive";
    for (uint32_t i = 0; i < name.size() && i + 1 < kDeviceNameUnits; ++i)
        GuestStore<uint16_t>(record + kDeviceRecordName + 2 * i, uint8_t(name[i]));
    return kErrorSuccess;
}

uint32_t XamContentCreateEnumerator(uint32_t user, uint32_t device, uint32_t content_type, uint32_t,
                                    uint32_t count, uint32_t size_inout, uint32_t handle_out) {
    if (count == 0 || handle_out == 0 || content_type != kContentTypeSavedGame) return kErrorInvalidParameter;
    if (uint32_t code = CheckUser(user)) return code;
    std::lock_guard lock(g_content_mutex);
    if (!ConnectedDevice(device)) return kErrorDeviceNotConnected;
    const uint32_t handle = g_next_content_enumerator++;
    // Lists the folder now: packages made or deleted later do not change what this enumerator
    // returns.
    g_content_enumerators[handle] = ContentEnumerator{device, count, ListPackages(device), 0, false};
    // The size for a full batch of `count` records. The value the guest had there is not read.
    if (size_inout != 0) Store32(size_inout, count * kContentRecordSize);
    Store32(handle_out, handle);
    return kErrorSuccess;
}

bool IsContentEnumerator(uint32_t handle) {
    std::lock_guard lock(g_content_mutex);
    return g_content_enumerators.count(handle) != 0;
}

uint32_t EnumerateContentRecords(uint32_t handle, uint32_t buffer, uint32_t buffer_size, uint32_t items_out,
                                 uint32_t overlapped) {
    // Content is enumerated synchronously only, unlike achievements.
    if (overlapped != 0) return kErrorInvalidParameter;
    std::lock_guard lock(g_content_mutex);
    auto it = g_content_enumerators.find(handle);
    if (it == g_content_enumerators.end()) return kErrorBadFileHandle;
    ContentEnumerator& e = it->second;
    const size_t left = e.packages.size() - e.next;
    if (e.delivered && left == 0) return kErrorNoMoreItems;
    // With 5 packages and a count of 2, successive reads return 2, 2 and 1 items, then
    // kErrorNoMoreItems.
    const uint32_t items = uint32_t(std::min<size_t>(left, e.count));
    // Checked before `next` moves, so a read that fails here loses no packages. A null buffer is
    // refused even when there are no items.
    if (buffer == 0 || buffer_size < items * kContentRecordSize) return kErrorInsufficientBuffer;
    for (uint32_t i = 0; i < items; ++i)
        WriteContentRecord(buffer + i * kContentRecordSize, e.device, e.packages[e.next + i]);
    e.next += items;
    e.delivered = true;
    if (items_out != 0) Store32(items_out, items);
    return kErrorSuccess;
}

uint32_t CloseContentEnumerator(uint32_t handle) {
    std::lock_guard lock(g_content_mutex);
    return g_content_enumerators.erase(handle) != 0 ? kErrorSuccess : kErrorBadFileHandle;
}

uint32_t OpenContentEnumeratorCount() {
    std::lock_guard lock(g_content_mutex);
    return uint32_t(g_content_enumerators.size());
}

uint32_t XamContentGetCreator(uint32_t user, uint32_t content_record, uint32_t is_creator_out,
                              uint32_t xuid_out, uint32_t) {
    if (is_creator_out == 0) return kErrorInvalidParameter;
    if (uint32_t code = CheckUser(user)) return code;
    bool other = false;
    {
        // Covers the lookup only; the results are written to guest memory after the lock is
        // released.
        std::lock_guard lock(g_content_mutex);
        ResolvedPackage package;
        if (uint32_t code = ResolvePackage(content_record, package)) return code;
        std::error_code ec;
        // A missing folder is reported ahead of the corrupt mark, as a mark can exist without a
        // package.
        if (!fs::is_directory(package.folder, ec)) return kContentMissing;
        const PackageMarks marks = MarksOf(package);
        if (marks.corrupt) return kErrorFileCorrupt;
        other = marks.made_by_other;
    }
    Store32(is_creator_out, other ? 0u : 1u);
    // The creator's id is written only when it is this user; for someone else's package `xuid_out`
    // is left as it was.
    if (xuid_out != 0 && !other) UserGetXuid(user, xuid_out);
    return kErrorSuccess;
}

uint32_t XamContentCreateEx(uint32_t user, uint32_t root, uint32_t content_record, uint32_t disposition,
                            uint32_t disposition_out, uint32_t, uint32_t, uint64_t, uint32_t overlapped) {
    if (root == 0 || overlapped != 0) return kErrorInvalidParameter;
    // Relies on the disposition codes being consecutive, with kContentCreateNew the lowest and
    // kContentOpenExisting the highest.
    if (disposition < kContentCreateNew || disposition > kContentOpenExisting) return kErrorInvalidParameter;
    if (uint32_t code = CheckUser(user)) return code;
    const std::string root_name = tern::memory::ReadGuestString(root, kContentRootNameMax);
    if (!IsValidRootName(root_name)) return kErrorInvalidParameter;
    std::lock_guard lock(g_content_mutex);
    const std::string key = LowerRoot(root_name);
    // Looks at all data roots, not just open contents, so a package cannot take over a name
    // already in use, such as the "user" root that DeviceFolder depends on.
    if (g_open_contents.count(key) != 0 || DataRoot(key)) return kErrorAlreadyAssigned;
    ResolvedPackage package;
    if (uint32_t code = ResolvePackage(content_record, package)) return code;
    std::error_code ec;
    const bool exists = fs::is_directory(package.folder, ec);
    const PackageMarks marks = MarksOf(package);
    // Opening an existing package never makes a folder and fails on a corrupt one. The other
    // dispositions make a missing folder, and refuse an existing one if it was to be new or
    // belongs to someone else.
    if (disposition == kContentOpenExisting) {
        if (!exists) return kContentMissing;
        if (marks.corrupt) return kErrorFileCorrupt;
    } else {
        if (exists && disposition == kContentCreateNew) return kErrorAlreadyExists;
        if (exists && marks.made_by_other) return kErrorAccessDenied;
        if (!exists && !fs::create_directories(package.folder, ec)) return kErrorAccessDenied;
        // A package written anew is whole again.
        if (!exists) g_marks.erase({package.device, package.name});
        // Opening an existing package for writing clears its corrupt mark.
        if (exists) g_marks[{package.device, package.name}].corrupt = false;
    }
    // Only the creating dispositions register a writable root.
    if (disposition == kContentOpenExisting) {
        SetDataRoot(key, package.folder);
    } else {
        SetWritableDataRoot(key, package.folder);
    }
    // Stored last, once no step can fail any more, so an error above leaves no entry behind.
    g_open_contents[key] = OpenContent{package.folder, !exists};
    // 2 reports a package that was already there, 1 one made by this call.
    if (disposition_out != 0) Store32(disposition_out, exists ? 2u : 1u);
    return kErrorSuccess;
}

uint32_t XamContentClose(uint32_t root, uint32_t) {
    if (root == 0) return kErrorInvalidParameter;
    // The name is not validated here; one that could never have been opened is simply not found.
    const std::string key = LowerRoot(tern::memory::ReadGuestString(root, kContentRootNameMax));
    std::lock_guard lock(g_content_mutex);
    auto it = g_open_contents.find(key);
    if (it == g_open_contents.end()) return kErrorInvalidParameter;
    // The root goes first, so its name no longer leads to a folder that may be removed next.
    SetDataRoot(key, {});
    // A package made by this open and left without files disappears again. One that existed before
    // stays, even when empty. A failed removal is ignored and the close still succeeds.
    if (it->second.created && FolderIsEmpty(it->second.folder)) {
        std::error_code ec;
        fs::remove(it->second.folder, ec);
    }
    g_open_contents.erase(it);
    return kErrorSuccess;
}

uint32_t XamContentDelete(uint32_t user, uint32_t content_record, uint32_t overlapped) {
    if (overlapped != 0) return kErrorInvalidParameter;
    if (uint32_t code = CheckUser(user)) return code;
    std::lock_guard lock(g_content_mutex);
    ResolvedPackage package;
    if (uint32_t code = ResolvePackage(content_record, package)) return code;
    // Compares folders, not root names, so a package is protected under whatever name it was
    // opened.
    for (const auto& [root, open] : g_open_contents) {
        if (open.folder == package.folder) return kErrorAccessDenied;
    }
    std::error_code ec;
    if (!fs::is_directory(package.folder, ec)) return kContentMissing;
    fs::remove_all(package.folder, ec);
    if (ec) return kErrorAccessDenied;
    // Without this, a later package of the same name on this device would inherit the old marks.
    g_marks.erase({package.device, package.name});
    return kErrorSuccess;
}

uint32_t OpenContentCount() {
    std::lock_guard lock(g_content_mutex);
    return uint32_t(g_open_contents.size());
}

}  // namespace title::xapi
