#pragma once
// Where the globals, fixed texts and class tables of the core's named objects,
// node-tree table, system services, region and language queries and static
// set-up live. Those the image gives an address for live there; the rest in the
// core's part of the title-data region (0x84670000 to 0x8467FFFF).
// services_data.cpp lists their values.

#include <cstdint>

namespace title::services_data {

// Globals.
constexpr uint32_t kNodeTreeTablePointer = 0x84670000;
constexpr uint32_t kSystemServicesPointer = 0x8235f6d8;
constexpr uint32_t kQuitRequestFlag = 0x82357104;

// Class tables.
constexpr uint32_t kBackLinkVtable = 0x82019bd0;     // deleting destructor, WriteBackLink, ReadBackLink
constexpr uint32_t kNamedObjectVtable = 0x84670040;  // deleting destructor

// Fixed texts.
constexpr uint32_t kTextBase = 0x84670100;
constexpr uint32_t Text(uint32_t i) { return kTextBase + 0x80 * i; }

constexpr uint32_t kPtrArrayIndexMessage = Text(0);
constexpr uint32_t kPtrArrayNullMessage = Text(1);
constexpr uint32_t kNullTreeMessage = Text(2);
constexpr uint32_t kNameTooLongMessage = Text(3);
constexpr uint32_t kLinkText = Text(4);
constexpr uint32_t kOwnerText = Text(5);
constexpr uint32_t kEmptyTextMessage = Text(6);
constexpr uint32_t kServicesExistMessage = Text(7);
constexpr uint32_t kServicesMissingMessage = Text(8);
constexpr uint32_t kNetworkStartupMessage = Text(9);
constexpr uint32_t kNetworkCleanupMessage = Text(10);
constexpr uint32_t kDeviceFailedMessage = Text(11);
constexpr uint32_t kProfileUserMessage = Text(12);
constexpr uint32_t kProfileSizeMessage = Text(13);
constexpr uint32_t kNoListenerMessage = Text(14);
constexpr uint32_t kLanguageOverridePath = Text(15);
constexpr uint32_t kLanguageNames = Text(16);  // 17 names, 16 bytes apart
constexpr uint32_t LanguageName(uint32_t k) { return kLanguageNames + 16 * k; }
constexpr uint32_t kLanguageNameCount = 17;
// Network start-up parameters (a 32-byte record).
constexpr uint32_t kNetworkParameters = Text(20);

}  // namespace title::services_data
