#pragma once
// Guest texts: narrow strings are bytes; wide strings are big-endian 16-bit
// characters (host wchar_t functions do not apply to them).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tern::memory {

// Reads up to the terminator, or max_chars characters, whichever comes first.
std::string ReadGuestString(uint32_t address, size_t max_chars = SIZE_MAX);
std::u16string ReadGuestWide(uint32_t address, size_t max_chars = SIZE_MAX);
size_t GuestWideLength(uint32_t address);

// Writes the text and a terminator into a buffer of `capacity` characters,
// cutting the text to capacity - 1. Nothing is written for a capacity of 0.
// Returns the number of characters written before the terminator.
size_t WriteGuestString(uint32_t address, std::string_view text, size_t capacity);
size_t WriteGuestWide(uint32_t address, std::u16string_view text, size_t capacity);

}  // namespace tern::memory
