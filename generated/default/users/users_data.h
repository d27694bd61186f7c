#pragma once
// Where the users subsystem's constants and globals live. Those the image gives
// an address for live at that address; the rest in this subsystem's own part
// of the title-data region (0x84610000 to 0x8461FFFF). users_data.cpp lists
// their values.

#include <cstdint>

namespace title::users_data {

// Resource registry (all in the image).
constexpr uint32_t kRegistryFreeBytes = 0x822c7018;  // 2048 bytes
constexpr uint32_t kRegistryUsedCount = 0x822c7818;
constexpr uint32_t kRegistryLock = 0x822c781c;
constexpr uint32_t kRegistryEntries = 0x822c7820;   // 2048 entries of 284 bytes
constexpr uint32_t kKind7SearchText = 0x820149a4;   // at most 3 characters
constexpr uint32_t kKind7Replacement = 0x8201499c;  // exactly 6 characters
constexpr uint32_t kRegistryFullMessage = 0x820149a8;
constexpr uint32_t kResourceMissingMessage = 0x820149e0;
constexpr uint32_t kArchiveTwiceMessage = 0x82014a0c;
constexpr uint32_t kResourceTwiceMessage = 0x82014a30;
constexpr uint32_t kCompanionFormat = 0x82003f08;
constexpr uint32_t kResourceObjectVtableAddress = 0x82014984;  // 3 slots

// Name-slot table.
constexpr uint32_t kNameSlotInstance = 0x8235583c;
constexpr uint32_t kNameSlotVtable = 0x82014ae8;  // 17 slots
constexpr uint32_t kNameSlotVtableSlots = 17;
constexpr uint32_t kNoNameSlotTableMessage = 0x82014b2c;
constexpr uint32_t kNameSlotPattern = 0x82014b44;  // 16 bytes
constexpr uint32_t kNameTooLongMessage = 0x82014b54;
constexpr uint32_t kSlotOutOfRangeMessage = 0x82014b80;
constexpr uint32_t kSlotNotOpenedMessage = 0x82014b90;
constexpr uint32_t kNameSlotReadMode = 0x82014bb0;
constexpr uint32_t kNameSlotPathFormat = 0x82014bb4;  // 16 bytes
constexpr uint32_t kSaveNotOpenedMessage = 0x82014bc4;
constexpr uint32_t kNameSlotWriteMode = 0x82014be4;
constexpr uint32_t kNameSlotFolder = 0x82014be8;

}  // namespace title::users_data
