/*
 * The title's C memory and string routines, working directly on guest addresses. Text is read
 * through the guest load and store helpers one byte or 16-bit unit at a time, while block copies
 * and fills use host memory when the range allows it. The number parsers first copy a bounded
 * piece of text to the host.
 */
#include "generated/default/sdk/crt/crt_string.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/title_function.h"
#include "runtime/memory/guest_text.h"

namespace title::crt {

namespace {

// Numbers are at most this long; a longer digit run is read up to here.
constexpr size_t kMaxNumberText = 512;

uint8_t FoldCase(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c - 'A' + 'a') : c; }

// Whether a guest range is one run of host memory (it neither wraps nor
// crosses the high-address shift).
bool IsContiguous(uint32_t address, uint32_t count) {
    // Computed in 64 bits so that a wrap shows: 0xFFFFFFF0 plus 0x20 gives 0x100000010, which is
    // rejected. A range that ends exactly at the shift still counts as contiguous.
    uint64_t end = uint64_t(address) + count;
    if (end > 0x1'0000'0000ull) return false;
    return !(address < tern::memory::kHighShiftStart && end > tern::memory::kHighShiftStart);
}

locale_t CLocale() {
    // Created once and kept for the life of the process. It fixes the decimal point as '.',
    // whatever locale the host has set.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

}  // namespace

uint32_t Memcpy(uint32_t dest, uint32_t src, uint32_t count) {
    if (count == 0 || dest == src) return dest;
    if (IsContiguous(dest, count) && IsContiguous(src, count)) {
        // memmove, not memcpy, so overlapping ranges copy correctly. The slow path below keeps
        // that promise by reading everything before it writes.
        std::memmove(GuestToHost(dest), GuestToHost(src), count);
        return dest;
    }
    std::vector<uint8_t> copy(count);
    for (uint32_t i = 0; i < count; ++i) copy[i] = Load8(src + i);
    for (uint32_t i = 0; i < count; ++i) Store8(dest + i, copy[i]);
    return dest;
}

uint32_t Memset(uint32_t dest, int32_t value, uint32_t count) {
    if (IsContiguous(dest, count)) {
        // Only the low byte of value is used, so 0x1FF fills with 0xFF.
        std::memset(GuestToHost(dest), uint8_t(value), count);
        return dest;
    }
    for (uint32_t i = 0; i < count; ++i) Store8(dest + i, uint8_t(value));
    return dest;
}

uint32_t Strlen(uint32_t text) {
    uint32_t n = 0;
    while (Load8(text + n) != 0) ++n;
    return n;
}

int32_t Strcmp(uint32_t a, uint32_t b) {
    for (uint32_t i = 0;; ++i) {
        uint8_t x = Load8(a + i), y = Load8(b + i);
        // Bytes compare as unsigned, so 0x80 sorts after 0x7F.
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

namespace {
// A lookup table built in one pass over the set, giving one test per text byte. The terminator is
// not entered, so in_set[0] stays false and Strspn stops at the end of the text by itself.
struct ByteSet {
    explicit ByteSet(uint32_t set) {
        for (uint32_t i = 0;; ++i) {
            uint8_t c = Load8(set + i);
            if (c == 0) break;
            in_set[c] = true;
        }
    }
    bool in_set[256] = {};
};
}  // namespace

uint32_t Strspn(uint32_t text, uint32_t set) {
    const ByteSet bytes(set);
    uint32_t n = 0;
    while (bytes.in_set[Load8(text + n)]) ++n;
    return n;
}

uint32_t Strcspn(uint32_t text, uint32_t set) {
    ByteSet bytes(set);
    bytes.in_set[0] = true;  // the terminator always ends the run
    uint32_t n = 0;
    while (!bytes.in_set[Load8(text + n)]) ++n;
    return n;
}

int32_t Strncmp(uint32_t a, uint32_t b, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t x = Load8(a + i), y = Load8(b + i);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

int32_t Strnicmp(uint32_t a, uint32_t b, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // Only ASCII letters fold, and they fold to lower case, so '_' sorts before every letter.
        uint8_t x = FoldCase(Load8(a + i)), y = FoldCase(Load8(b + i));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

double Atof(uint32_t text) {
    std::string host = tern::memory::ReadGuestString(text, kMaxNumberText);
    return strtod_l(host.c_str(), nullptr, CLocale());
}

int32_t Atol(uint32_t text) {
    std::string host = tern::memory::ReadGuestString(text, kMaxNumberText);
    long long value = strtoll_l(host.c_str(), nullptr, 10, CLocale());
    // The parse is 64-bit and the result is then clamped: "3000000000" gives 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

namespace {
// Each byte maps to the code unit of the same value, with no UTF-8 decoding; the way back turns
// units above 0xFF into '?'.
char16_t NarrowToWide(uint8_t c) { return char16_t(c); }
uint8_t WideToNarrow(uint16_t c) { return c <= 0xFF ? uint8_t(c) : uint8_t('?'); }
}  // namespace

uint32_t Mbstowcs(uint32_t dest, uint32_t src, uint32_t count) {
    // A null destination asks for the length only, and count is ignored.
    if (dest == 0) return Strlen(src);
    uint32_t n = 0;
    for (; n < count; ++n) {
        const uint8_t c = Load8(src + n);
        Store16(dest + 2 * n, NarrowToWide(c));
        // The terminator is stored but not counted. "abc" with count 4 returns 3 and is
        // terminated; with count 3 it also returns 3 but has no terminator.
        if (c == 0) break;
    }
    return n;
}

uint32_t Wcstombs(uint32_t dest, uint32_t src, uint32_t count) {
    if (dest == 0) return Wcslen(src);
    uint32_t n = 0;
    for (; n < count; ++n) {
        const uint16_t c = Load16(src + 2 * n);
        Store8(dest + n, WideToNarrow(c));
        if (c == 0) break;
    }
    return n;
}

uint32_t Wcslen(uint32_t text) {
    uint32_t n = 0;
    while (Load16(text + 2 * n) != 0) ++n;
    return n;
}

uint32_t Wcscpy(uint32_t dest, uint32_t src) {
    for (uint32_t i = 0;; ++i) {
        const uint16_t c = Load16(src + 2 * i);
        Store16(dest + 2 * i, c);
        if (c == 0) return dest;
    }
}

uint32_t Wcscat(uint32_t dest, uint32_t src) {
    // The first unit written replaces dest's terminator, so src must not share dest's tail or the
    // copy would lose its end mark.
    Wcscpy(dest + 2 * Wcslen(dest), src);
    return dest;
}

int32_t Wcscmp(uint32_t a, uint32_t b) {
    for (uint32_t i = 0;; ++i) {
        const uint16_t x = Load16(a + 2 * i), y = Load16(b + 2 * i);
        // Compares 16-bit units, not code points, so surrogates sort below units from 0xE000 up.
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

namespace {
uint32_t MemcpyEntry(Guest&, uint32_t dest, uint32_t src, uint32_t count) { return Memcpy(dest, src, count); }
TITLE_FUNCTION(0x8220f970, MemcpyEntry);
}  // namespace

}  // namespace title::crt
