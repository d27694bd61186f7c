/*
 * Scans guest text by a guest format and stores the converted values through guest pointers.
 * Vsscanf copies both strings to the host, then walks the format with one index and the input with
 * another. Each conversion cuts a field from the input, a parser reports how many characters it
 * used, and Destinations hands out the next address. The first mismatch ends the scan, and values
 * stored before it stay stored.
 */
#include "generated/default/sdk/crt/crt_scan.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/memory/guest_text.h"

namespace title::crt {

namespace {


bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// 99 is above every base in use, so the one test "value < base" rejects both non-digits and digits
// too large for the base, such as '8' in octal.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The destinations, in order; none past those the caller passed.
class Destinations {
  public:
    explicit Destinations(VaList list) : list_(list) {}
    std::optional<uint32_t> Next() {
        // The index advances on every call, even one that yields nothing. A list of unknown length
        // is not checked against a count, so there the format alone decides how many slots are
        // read.
        const uint32_t index = next_++;
        if (!list_.slots) return std::nullopt;
        if (list_.count != kUnknownArgumentCount && index >= list_.count) return std::nullopt;
        // Slots are 64 bits wide and a guest address is the low 32 bits.
        const uint32_t address = uint32_t(Load64(list_.slots + kVaSlotSize * index));
        if (!address) return std::nullopt;
        return address;
    }

  private:
    VaList list_;
    uint32_t next_ = 0;
};

// An integer of `base` (0: by its prefix, as %i) at the start of `s`; the
// characters used go to `used` (0 when there is no number).
uint64_t ParseInteger(std::string_view s, int base, size_t& used) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const bool hex_prefix = i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
    // With base 0, "0x1F" is read as hexadecimal, "017" as octal (15) and "42" as decimal. The
    // octal case does not step over its leading 0, so a plain "0" still has a digit to count.
    if (base == 0) base = hex_prefix ? 16 : (i < s.size() && s[i] == '0') ? 8 : 10;
    // "0x" with no hex digit after it is the number 0 followed by 'x'.
    if (base == 16 && hex_prefix && i + 2 < s.size() && DigitValue(s[i + 2]) < 16) i += 2;
    const size_t digits_start = i;
    uint64_t value = 0;
    // Digits beyond 64 bits wrap modulo 2^64; there is no clamping.
    while (i < s.size() && DigitValue(s[i]) < base)
        value = value * uint64_t(base) + uint64_t(DigitValue(s[i++]));
    // A lone sign lands here: i has moved past it, but used must be 0 so that the caller sees a
    // failed match.
    if (i == digits_start) {
        used = 0;
        return 0;
    }
    used = i;
    // Negation is modulo 2^64, so "-5" becomes 0xFFFFFFFFFFFFFFFB and a 32-bit store keeps
    // 0xFFFFFFFB, the right two's complement value.
    return negative ? uint64_t(0) - value : value;
}

// T is the type that will be stored, so a float is rounded once from the text and not a second
// time from a double. std::from_chars takes an explicit end, which matters because the field is a
// view with no terminator of its own.
template <class T>
std::optional<T> ParseFloatValue(std::string_view s, size_t& used) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    std::chars_format form = std::chars_format::general;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
        (DigitValue(first[2]) < 16 || first[2] == '.')) {
        // std::from_chars does not accept a "0x" prefix in hex form, so it is stepped over here.
        // For "-0x1.8p1" the sign is noted, "1.8p1" converts to 3, the result is -3 and used is 8.
        first += 2;
        form = std::chars_format::hex;
    }
    T value{};
    auto [end, error] = std::from_chars(first, last, value, form);
    if (end == first) {
        used = 0;
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for the type: the C conversion's overflow or
        // underflow result, from a bounded host copy of exactly those characters.
        std::string copy(s.data() + i, size_t(end - (s.data() + i)));
        if (form == std::chars_format::hex) copy.insert(0, "0x");
        if constexpr (sizeof(T) == 4) {
            value = std::strtof(copy.c_str(), nullptr);
        } else {
            value = std::strtod(copy.c_str(), nullptr);
        }
    }
    // Measured from the start of the field, so the sign and any prefix count as used.
    used = size_t(end - s.data());
    return negative ? -value : value;
}

// Signed and unsigned conversions share this path, since cutting to the low bits gives the same
// pattern for both.
void StoreInteger(uint32_t address, uint64_t value, int bits) {
    switch (bits) {
        case 8:
            Store8(address, uint8_t(value));
            break;
        case 16:
            Store16(address, uint16_t(value));
            break;
        case 64:
            Store64(address, value);
            break;
        default:
            Store32(address, uint32_t(value));
            break;
    }
}

}  // namespace

int32_t Vsscanf(uint32_t input, uint32_t format, uint32_t va) {
    if (!input || !format) return -1;
    const std::string text = tern::memory::ReadGuestString(input, kMaxScanInput);
    const std::string f = tern::memory::ReadGuestString(format, kMaxFormatLength);
    Destinations destinations(ReadVaList(va));
    size_t in = 0;
    int32_t stored = 0;
    // Reads past the end of the format give a terminator, so the look-ahead below needs no length
    // checks and a format ending in '%' falls out as an unknown conversion.
    auto at = [&](size_t k) { return k < f.size() ? f[k] : '\0'; };
    // Running out of input differs from a mismatch: with nothing stored it gives -1, while a
    // mismatch gives 0.
    auto input_ended = [&] { return stored == 0 ? -1 : stored; };

    for (size_t i = 0; i < f.size(); ++i) {
        if (IsSpace(f[i])) {
            while (in < text.size() && IsSpace(text[in])) ++in;
            continue;
        }
        if (f[i] != '%' || at(i + 1) == '%') {
            // For "%%" this moves to the second '%', which is then matched like an ordinary
            // literal.
            if (f[i] == '%') ++i;
            if (in >= text.size()) return input_ended();
            if (text[in] != f[i]) return stored;
            ++in;
            continue;
        }
        ++i;
        const bool suppress = at(i) == '*';
        if (suppress) ++i;
        // Zero means no limit. The cap inside the loop keeps a long digit run in the format from
        // overflowing the width.
        size_t width = 0;
        while (at(i) >= '0' && at(i) <= '9')
            width = std::min<size_t>(width * 10 + size_t(at(i++) - '0'), 0x10000);
        int bits = 32;
        bool wide_float = false;
        if (at(i) == 'h') {
            // "hh" advances once here and once on the next line; a single 'h' advances only on the
            // next line.
            bits = at(i + 1) == 'h' ? (++i, 8) : 16;
            ++i;
        } else if (at(i) == 'l') {
            if (at(i + 1) == 'l') {
                bits = 64;
                ++i;
            }
            // A single 'l' matters only to floats: integers keep the 32-bit store, and just "ll"
            // or "I64" widens them.
            wide_float = true;
            ++i;
        } else if (at(i) == 'L') {
            wide_float = true;
            ++i;
        } else if (at(i) == 'I' && at(i + 1) == '6' && at(i + 2) == '4') {
            bits = 64;
            i += 3;
        }
        const char conversion = at(i);
        const bool is_integer = std::string_view("diuoxX").find(conversion) != std::string_view::npos;
        const bool is_float = std::string_view("fFeEgGaA").find(conversion) != std::string_view::npos;
        if (!is_integer && !is_float) return stored;

        while (in < text.size() && IsSpace(text[in])) ++in;
        if (in >= text.size()) return input_ended();
        std::string_view field(text.data() + in, text.size() - in);
        // The width is applied after white space is skipped and covers the sign and prefix too.
        // With "%2d%d" the input "1234" gives 12 and then 34.
        if (width > 0 && field.size() > width) field = field.substr(0, width);

        size_t used = 0;
        if (is_integer) {
            const int base = conversion == 'd' || conversion == 'u' ? 10
                             : conversion == 'i'                    ? 0
                             : conversion == 'o'                    ? 8
                                                                    : 16;
            const uint64_t value = ParseInteger(field, base, used);
            if (used == 0) return stored;
            // A suppressed conversion uses up input but takes no destination and is not counted,
            // so later values still line up with their arguments.
            if (!suppress) {
                const auto address = destinations.Next();
                if (!address) return stored;
                StoreInteger(*address, value, bits);
                ++stored;
            }
        } else if (wide_float) {
            const auto value = ParseFloatValue<double>(field, used);
            if (!value) return stored;
            if (!suppress) {
                const auto address = destinations.Next();
                if (!address) return stored;
                Store64(*address, std::bit_cast<uint64_t>(*value));
                ++stored;
            }
        } else {
            const auto value = ParseFloatValue<float>(field, used);
            if (!value) return stored;
            if (!suppress) {
                const auto address = destinations.Next();
                if (!address) return stored;
                StoreF32(*address, *value);
                ++stored;
            }
        }
        in += used;
    }
    return stored;
}

}  // namespace title::crt
