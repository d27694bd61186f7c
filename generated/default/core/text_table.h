#pragma once
// The keyed text table: short keys mapped to text values, loaded from a keyword
// file in the title's XML form. Each element below the root names a key and its
// text is the value. Entries are never removed; a second load adds new keys and
// replaces the values of keys already present.

#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr int32_t kTextTableCapacity = 256;
inline constexpr uint32_t kTextTableKeySize = 64;

struct TextTableEntry {
    char key[kTextTableKeySize];  // NUL-terminated, at most 63 characters
    be<int32_t> key_length;
    GameString value;
};
static_assert(sizeof(TextTableEntry) == 80);

// The table's globals, in the guest region for title data the image gives no address for.
inline constexpr uint32_t kTextTableEntries = 0x8441a000;  // 256 entry pointers
inline constexpr uint32_t kTextTableCount = 0x8441a400;
inline constexpr uint32_t kTextTableCurrent = 0x8441a404;

void LoadTextTable(Guest& g, GuestPtr<char> path, uint32_t report);
// `size`: the document's length (see XmlReadNext).
// A document read only in part names the game file `path` it came from, when given.
void ParseTextTable(Guest& g, GuestPtr<char> text, uint32_t size, GuestPtr<char> path = GuestPtr<char>());
// The value of `key` (exact, case-sensitive), or null when the key is absent or
// its value empty.
uint32_t FindTextTableString(Guest& g, GuestPtr<char> key);
GuestPtr<TextTableEntry> ConstructTextTableEntry(Guest& g, GuestPtr<TextTableEntry> entry,
                                                 GuestPtr<char> key);

}  // namespace title
