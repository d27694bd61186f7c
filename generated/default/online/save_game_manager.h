#pragma once
// The save-game manager: the title's store for save data over the console's
// content service. For each controller it keeps the storage device the player
// chose in the device selector; it lists, reads, writes and deletes the
// title's save packages on that device. Each save is one package whose file
// name is built from the save's name, holding the data in one file of a fixed
// name. It derives from the name-slot table and registers as its instance.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/users/name_slot_table.h"

namespace title {

namespace online_data {
constexpr uint32_t kSaveGameManagerVtable = 0x8468a000;  // 17 slots
constexpr uint32_t kSaveContentRoot = 0x8468a080;
constexpr uint32_t kSaveContentFile = 0x8468a0a0;
constexpr uint32_t kSaveNameSuffix = 0x8468a0c0;
constexpr uint32_t kSaveNameFormat = 0x8468a0c8;
constexpr uint32_t kSavePathSeparator = 0x8468a0d0;
constexpr uint32_t kSaveBadUserMessage = 0x8468a100;
constexpr uint32_t kSaveDeviceDataMessage = 0x8468a140;
constexpr uint32_t kSaveDeviceTypeMessage = 0x8468a180;
constexpr uint32_t kSaveCreatorMessage = 0x8468a1c0;
constexpr uint32_t kSaveSuffixMessage = 0x8468a200;
constexpr uint32_t kSaveSigninInfoMessage = 0x8468a240;
}  // namespace online_data

// Results of the content operations.
enum SaveResult : uint32_t {
    kSaveOk = 0,
    kSaveFailed = 1,
    kSaveDeviceGone = 2,
    kSaveHardDiskGone = 3,
    kSaveNoDevice = 4,
    kSaveBadName = 5,
    kSaveCorrupt = 6,
    kSaveAccessDenied = 7,
    kSaveOutOfMemory = 8,
    kSaveNotFound = 9,
    kSaveNotSignedIn = 10,
    kSaveGuest = 11,
    kSaveMediaChanged = 12,
};

constexpr uint32_t kSaveUsers = 4;
constexpr uint32_t kSaveContentSlots = 16;
constexpr uint32_t kSaveNameMax = 36;
constexpr uint32_t kSavePathSize = 128;
// A read that the file claims to need more than this is refused unallocated:
// no save of this title comes near it.
constexpr uint32_t kSaveReadCap = 16u << 20;

struct StorageDeviceChoice {
    uint8_t device[80];  // the platform's device record; device id first
    uint8_t selector_pending;
    uint8_t selector_cancelled;
    uint8_t pad[2];
};
static_assert(sizeof(StorageDeviceChoice) == 84);

struct SaveGameManager {
    NameSlotTable base;
    StorageDeviceChoice choices[kSaveUsers];
    uint8_t content[kSaveContentSlots][308];  // the platform's content records
    be<uint32_t> selector_request[7];         // overlapped record shared by all controllers
};
static_assert(offsetof(SaveGameManager, choices) == 680);
static_assert(offsetof(SaveGameManager, content) == 1016);
static_assert(sizeof(SaveGameManager) == 5972);

// Virtual slots. Those the base fills and this class does not replace stay
// the base's.
enum SaveGameMethod : uint32_t {
    kSaveMethodDelete = 0,
    kSaveMethodCount = 1,
    kSaveMethodCheckDevice = 2,
    kSaveMethodSelectorPending = 3,
    kSaveMethodLoadNamed = 4,
    kSaveMethodCreateNew = 5,
    kSaveMethodLoadIndex = 6,
    kSaveMethodDeleteNamed = 7,
    kSaveMethodReselect = 8,
    kSaveMethodResetIfSignedOut = 9,
    kSaveMethodSelect = 10,
    kSaveMethodPoll = 15,
    kSaveMethodReplace = 16,
};

// The new manager (0 when the allocation failed), also kept in the services'
// save-game manager word.
uint32_t CreateSaveGameManager(Guest& g);
GuestPtr<SaveGameManager> ConstructSaveGameManager(Guest& g, GuestPtr<SaveGameManager> self);
uint32_t DeleteSaveGameManager(Guest& g, GuestPtr<SaveGameManager> self, uint32_t flags);

void PollStorageDeviceSelector(Guest& g, GuestPtr<SaveGameManager> self);
uint32_t SelectStorageDevice(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, uint32_t bytes);
uint32_t ReselectStorageDevice(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, uint32_t bytes);
uint32_t ShowStorageDeviceSelector(Guest& g, GuestPtr<SaveGameManager> self, int32_t user,
                                   GuestPtr<be<uint64_t>> bytes);
uint32_t IsDeviceSelectorPending(Guest& g, GuestPtr<SaveGameManager> self, int32_t user,
                                 GuestPtr<uint8_t> cancelled);
uint32_t CheckStorageDevice(Guest& g, GuestPtr<SaveGameManager> self, int32_t user,
                            GuestPtr<be<uint32_t>> status);
uint32_t EnumerateSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user,
                              GuestPtr<be<uint32_t>> count);
uint32_t CountSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user);
uint32_t LoadSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, int32_t index,
                         GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data,
                         GuestPtr<BoundedName> out_name);
uint32_t LoadSaveContentNamed(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name,
                              GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data);
uint32_t DeleteSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name);
uint32_t ReplaceSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name,
                            uint32_t data, uint32_t size);
uint32_t CreateNewSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name,
                              uint32_t data, uint32_t size);
uint32_t WriteSaveContent(Guest& g, GuestPtr<SaveGameManager> self, int32_t user, GuestPtr<char> name,
                          uint32_t data, uint32_t size, uint32_t replace);
uint32_t IsGuestUser(Guest& g, GuestPtr<SaveGameManager> self, int32_t user);
void ResetDeviceIfSignedOut(Guest& g, GuestPtr<SaveGameManager> self, GuestPtr<be<uint32_t>> record);

}  // namespace title
