#pragma once
// Where the core's constants and globals live in the title image. Title code
// reads and writes them there; core_data.cpp lists their image values.

#include <cstdint>

namespace title::core_data {

// Globals of the counting allocator.
constexpr uint32_t kAllocCount = 0x84500000;
constexpr uint32_t kAllocBytes = 0x84500004;
// The word that names the one static object FreeTracked never frees.
constexpr uint32_t kProtectedObjectPointer = 0x822934a4;
constexpr uint32_t kProtectedObject = 0x84500080;

// Path aliases, archive slots and the optional load hook, read lock and read buffer.
constexpr uint32_t kPathAliasCount = 0x84500010;
constexpr uint32_t kFileLoadHook = 0x84500014;
constexpr uint32_t kFileReadLock = 0x84500018;
constexpr uint32_t kFileReadBuffer = 0x8450001c;
constexpr uint32_t kArchiveSlots = 0x84500020;     // 8 words
constexpr uint32_t kOpenArchiveList = 0x84500040;  // 4 words
constexpr uint32_t kPathAliasTable = 0x84501000;   // 64 entries of 516 bytes

// The title block heap globals.
constexpr uint32_t kMainTitleHeap = 0x823aa7b8;
constexpr uint32_t kCurrentTitleHeap = 0x823aa7bc;

// Fixed texts.
constexpr uint32_t kTextBase = 0x84060000;
constexpr uint32_t Text(uint32_t i) { return kTextBase + 0x80 * i; }

constexpr uint32_t kAllocFailedMessage = Text(0);
constexpr uint32_t kNarrowSuffix = Text(1);
constexpr uint32_t kNarrowPrefix = Text(2);  // exactly 9 characters
constexpr uint32_t kWideSuffix = Text(3);
constexpr uint32_t kWideHeader = Text(4);
constexpr uint32_t kAssertText = Text(5);
constexpr uint32_t kHeapNoBlockMessage = Text(6);
constexpr uint32_t kHeapNoTopRoomMessage = Text(7);
constexpr uint32_t kHeapBadFreeMessage = Text(8);
constexpr uint32_t kHeapDeleteNullMessage = Text(9);
constexpr uint32_t kHeapStillAliveMessage = Text(10);
constexpr uint32_t kAliasTableFullMessage = Text(11);
constexpr uint32_t kMissingFileMessage = Text(12);
constexpr uint32_t kReadModeText = Text(13);
constexpr uint32_t kLineTooLongMessage = Text(14);
constexpr uint32_t kIndexExtension = Text(15);  // exactly 4 characters
constexpr uint32_t kIndexMissingMessage = Text(16);
constexpr uint32_t kBadIndexMessage = Text(17);
constexpr uint32_t kIndexMismatchMessage = Text(18);
constexpr uint32_t kBadSignatureMessage = Text(19);
constexpr uint32_t kUnsupportedFlagsMessage = Text(20);
constexpr uint32_t kBadMethodMessage = Text(21);
constexpr uint32_t kInflateFailedMessage = Text(22);
constexpr uint32_t kInflateDetailMessage = Text(23);
constexpr uint32_t kNullArchivePathMessage = Text(24);
constexpr uint32_t kArchiveNotOpenMessage = Text(25);
constexpr uint32_t kArchiveNotListedMessage = Text(26);
constexpr uint32_t kGameRootPrefix = Text(27);  // at most 3 characters
constexpr uint32_t kGameRootFormat = Text(28);
constexpr uint32_t kDescriptorMessage = Text(29);

}  // namespace title::core_data
