/*
 * Copies texts between guest memory and host strings one character at a time. Each character goes
 * through the guest load and store helpers, which translate its address and, for wide text, swap
 * its bytes. Addresses are not checked, so the pages must be committed.
 */
#include "runtime/memory/guest_text.h"

#include <algorithm>

#include "runtime/memory/guest_ptr.h"

namespace tern::memory {

std::string ReadGuestString(uint32_t address, size_t max_chars) {
    std::string out;
    for (size_t i = 0; i < max_chars; ++i) {
        char c = char(Load8(uint32_t(address + i)));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

std::u16string ReadGuestWide(uint32_t address, size_t max_chars) {
    std::u16string out;
    for (size_t i = 0; i < max_chars; ++i) {
        char16_t c = Load16(uint32_t(address + 2 * i));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

// There is no limit here, so the text must have a terminator.
size_t GuestWideLength(uint32_t address) {
    size_t n = 0;
    while (Load16(uint32_t(address + 2 * n)) != 0) ++n;
    return n;
}

size_t WriteGuestString(uint32_t address, std::string_view text, size_t capacity) {
    if (capacity == 0) return 0;
    // One character is kept for the terminator: "hello" with capacity 4 is stored as "hel" and
    // returns 3.
    size_t n = std::min(text.size(), capacity - 1);
    for (size_t i = 0; i < n; ++i) Store8(uint32_t(address + i), uint8_t(text[i]));
    Store8(uint32_t(address + n), 0);
    return n;
}

size_t WriteGuestWide(uint32_t address, std::u16string_view text, size_t capacity) {
    if (capacity == 0) return 0;
    size_t n = std::min(text.size(), capacity - 1);
    for (size_t i = 0; i < n; ++i) Store16(uint32_t(address + 2 * i), text[i]);
    Store16(uint32_t(address + 2 * n), 0);
    return n;
}

}  // namespace tern::memory
