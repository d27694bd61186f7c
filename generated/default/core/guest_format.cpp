/*
 * Walks a guest format text once, takes each argument from the guest's registers or stack as its
 * conversion comes up, and builds a host string. Numbers are printed by the host's snprintf from a
 * rebuilt specification, while characters and texts are converted between narrow and wide here and
 * then padded. One template serves both format widths. The argument reader moves forward only, so
 * each conversion must take exactly its own arguments, in format order, or the later ones are read
 * from the wrong slots.
 */
#include "generated/default/core/guest_format.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"

namespace title {

// With a first slot of 2 the words come from r5 up to r10, then from r1 + 0x50, r1 + 0x58 and so
// on.
uint64_t GuestVarArgs::NextWord() {
    int slot = slot_++;
    if (slot < kRegisterArgumentSlots) {
        return const_cast<PPCContext&>(ctx_).gpr(3 + slot).u64;
    }
    uint32_t sp = uint32_t(const_cast<PPCContext&>(ctx_).r1.u64);
    return Load64(sp + kStackArgumentOffset + 8 * uint32_t(slot - kRegisterArgumentSlots));
}

// A double uses up a general slot as well as a floating register. With a first slot of 2, "%f %d"
// reads f1 and then r6, because slot 2 (r5) went by with the double. On the stack the slot holds
// the raw bits of the double.
double GuestVarArgs::NextDouble() {
    int slot = slot_++;
    if (slot < kRegisterArgumentSlots && float_slot_ <= 13) {
        return ctx_.f[float_slot_++].f64;
    }
    uint32_t sp = uint32_t(const_cast<PPCContext&>(ctx_).r1.u64);
    return std::bit_cast<double>(Load64(sp + kStackArgumentOffset + 8 * uint32_t(slot - kRegisterArgumentSlots)));
}

namespace {

// Widths and precisions beyond this are clamped: a report never needs more and
// a hostile format cannot make the formatter allocate without bound.
constexpr int kMaxField = 2048;

// A width or precision of -1 means none was given, which differs from 0. The text flags stand
// apart from the size because only the character and text conversions look at them.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    int size = 0;  // -2 hh, -1 h, 0 default, 1 l, 2 ll / I64
    bool wide_text = false;
    bool narrow_text = false;
};

// Reads one character of the format: a byte or a big-endian 16-bit unit.
template <class Char>
Char FormatChar(uint32_t address, uint32_t index) {
    if constexpr (sizeof(Char) == 1) {
        return Char(Load8(address + index));
    } else {
        return Char(Load16(address + 2 * index));
    }
}

// The first call only measures; the second writes into a string one byte longer, for the
// terminator, which is then cut off. An error or an empty result gives an empty text.
std::string Host(const char* spec, auto... values) {
    int n = std::snprintf(nullptr, 0, spec, values...);
    if (n <= 0) return {};
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec, values...);
    out.resize(size_t(n));
    return out;
}

// Flags "0", width 8, length "ll" and conversion X give "%08llX". A "*" has been replaced by its
// number by now, so the host call takes the value alone.
std::string HostSpec(const Spec& s, const char* length, char conv) {
    std::string spec = "%" + s.flags;
    if (s.width >= 0) spec += std::to_string(s.width);
    if (s.precision >= 0) spec += "." + std::to_string(s.precision);
    spec += length;
    spec += conv;
    return spec;
}

template <class Char>
std::basic_string<Char> Widen(const std::string& ascii) {
    return std::basic_string<Char>(ascii.begin(), ascii.end());
}

// Pads or cuts a text to the spec's width and precision, counting characters.
template <class Char>
std::basic_string<Char> Field(std::basic_string<Char> text, const Spec& s) {
    // Cutting comes before padding: "abc" with width 5 and precision 2 becomes "ab" behind three
    // spaces.
    if (s.precision >= 0 && text.size() > size_t(s.precision)) text.resize(size_t(s.precision));
    if (s.width >= 0 && text.size() < size_t(s.width)) {
        std::basic_string<Char> pad(size_t(s.width) - text.size(), Char(' '));
        bool left = s.flags.find('-') != std::string::npos;
        text = left ? text + pad : pad + text;
    }
    return text;
}

std::string NarrowText(uint32_t address) {
    if (address == 0) return "(null)";
    return tern::memory::ReadGuestString(address, 1u << 20);
}

std::u16string WideText(uint32_t address) {
    if (address == 0) return u"(null)";
    return tern::memory::ReadGuestWide(address, 1u << 20);
}

template <class Char>
std::basic_string<Char> Format(uint32_t format, GuestVarArgs& args, size_t limit) {
    std::basic_string<Char> out;
    if (format == 0) return out;
    // With a limit of 10 and 8 characters held, a piece of 5 adds its first 2.
    auto append = [&](const std::basic_string<Char>& piece) {
        if (out.size() < limit) out.append(piece, 0, std::min(piece.size(), limit - out.size()));
    };
    uint32_t i = 0;
    for (;;) {
        Char c = FormatChar<Char>(format, i++);
        if (c == 0) break;
        if (c != Char('%')) {
            if (out.size() < limit) out.push_back(c);
            continue;
        }
        // The place of the percent sign is kept so that an unknown conversion can be copied out
        // from there.
        uint32_t start = i - 1;
        Spec s;
        for (c = FormatChar<Char>(format, i); c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
             c = FormatChar<Char>(format, ++i)) {
            if (s.flags.find(char(c)) == std::string::npos) s.flags.push_back(char(c));
        }
        if (c == '*') {
            int32_t w = int32_t(args.NextWord());
            // A negative "*" width means left-justified in its absolute value. INT32_MIN has no
            // positive counterpart, so the clamp value stands in for it.
            if (w < 0) {
                s.flags.push_back('-');
                w = w == INT32_MIN ? kMaxField : -w;
            }
            s.width = std::min(w, kMaxField);
            c = FormatChar<Char>(format, ++i);
        } else {
            for (; c >= '0' && c <= '9'; c = FormatChar<Char>(format, ++i)) {
                // Clamping after each digit keeps the sum small: at most 2048 * 10 + 9, however
                // many digits follow.
                s.width = std::min((s.width < 0 ? 0 : s.width) * 10 + int(c - '0'), kMaxField);
            }
        }
        if (c == '.') {
            c = FormatChar<Char>(format, ++i);
            // A dot without digits means precision 0, so "%.s" prints nothing of its text.
            s.precision = 0;
            if (c == '*') {
                int32_t p = int32_t(args.NextWord());
                // A negative "*" precision counts as none given.
                s.precision = p < 0 ? -1 : std::min(p, kMaxField);
                c = FormatChar<Char>(format, ++i);
            } else {
                for (; c >= '0' && c <= '9'; c = FormatChar<Char>(format, ++i)) {
                    s.precision = std::min(s.precision * 10 + int(c - '0'), kMaxField);
                }
            }
        }
        // Prefixes may repeat and combine. The default case leaves the loop without reading on, so
        // `c` is the conversion character and `i` its index.
        for (bool more = true; more;) {
            switch (c) {
                case 'h':
                    s.size = s.size == -1 ? -2 : -1;
                    s.narrow_text = true;
                    break;
                case 'l':
                    // One "l" gives size 1, which the integer cases below treat as 32 bits, like
                    // no prefix; only "ll" reaches 64.
                    s.size = s.size == 1 ? 2 : 1;
                    s.wide_text = true;
                    break;
                case 'L':
                case 'q':
                    s.size = 2;
                    break;
                case 'w':
                    s.wide_text = true;
                    break;
                case 'z':
                case 't':
                case 'j':
                    break;
                case 'I':
                    // The second digit is read only when the first matched, so the look-ahead
                    // stops at the terminator. Adding 2 lands on the last digit, and the step
                    // after the switch moves to the conversion.
                    if (FormatChar<Char>(format, i + 1) == '6' && FormatChar<Char>(format, i + 2) == '4') {
                        s.size = 2;
                        i += 2;
                    } else if (FormatChar<Char>(format, i + 1) == '3' && FormatChar<Char>(format, i + 2) == '2') {
                        i += 2;
                    }
                    break;
                default:
                    more = false;
                    continue;
            }
            c = FormatChar<Char>(format, ++i);
        }
        ++i;  // past the conversion character
        switch (c) {
            case 'd':
            case 'i': {
                uint64_t raw = args.NextWord();
                // The value is cut to its size and sign-extended, so one host length, "ll", serves
                // every size: a word of 0xFFFF prints as -1 with %hd and as 65535 with %d.
                int64_t v = s.size == 2    ? int64_t(raw)
                            : s.size == -1 ? int64_t(int16_t(raw))
                            : s.size == -2 ? int64_t(int8_t(raw))
                                           : int64_t(int32_t(raw));
                append(Widen<Char>(Host(HostSpec(s, "ll", 'd').c_str(), (long long)v)));
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                uint64_t raw = args.NextWord();
                // Cutting to the size drops upper bits of the slot: a sign-extended -1 prints with
                // %x as eight f digits, not sixteen.
                uint64_t v = s.size == 2    ? raw
                             : s.size == -1 ? uint64_t(uint16_t(raw))
                             : s.size == -2 ? uint64_t(uint8_t(raw))
                                            : uint64_t(uint32_t(raw));
                append(Widen<Char>(Host(HostSpec(s, "ll", char(c)).c_str(), (unsigned long long)v)));
                break;
            }
            case 'p': {
                uint32_t v = uint32_t(args.NextWord());
                append(Widen<Char>(Host("%08X", v)));
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                double v = args.NextDouble();
                append(Widen<Char>(Host(HostSpec(s, "", char(c)).c_str(), v)));
                break;
            }
            case 'c':
            case 'C': {
                uint32_t v = uint32_t(args.NextWord());
                // In a wide format %c is wide and %C and %hc are narrow; in a narrow one %C and
                // %lc are wide.
                bool wide_char = sizeof(Char) == 2 ? (c == 'c' && !s.narrow_text) : (c == 'C' || s.wide_text);
                uint32_t ch = wide_char ? (v & 0xFFFF) : (v & 0xFF);
                std::basic_string<Char> one;
                if constexpr (sizeof(Char) == 1) {
                    // A wide character such as 0x20AC does not fit one byte and comes out as a
                    // question mark.
                    one.push_back(ch < 0x100 ? char(ch) : '?');
                } else {
                    one.push_back(char16_t(ch));
                }
                Spec text_spec = s;
                // Precision does not apply to a character: "%.0c" still prints it.
                text_spec.precision = -1;
                append(Field<Char>(one, text_spec));
                break;
            }
            case 's':
            case 'S': {
                uint32_t address = uint32_t(args.NextWord());
                // A wide format takes %s and %lS as wide, %hs and %S as narrow. A narrow format
                // takes %S and %ls as wide, %s and %hS as narrow.
                bool wide_arg = sizeof(Char) == 2 ? (c == 's' && !s.narrow_text) || (c == 'S' && s.wide_text)
                                                  : (c == 'S' && !s.narrow_text) || (c == 's' && s.wide_text);
                if constexpr (sizeof(Char) == 1) {
                    // Conversion comes before the field is applied, so width and precision count
                    // UTF-8 bytes here and UTF-16 units in the wide branch.
                    std::string text = wide_arg ? tern::text::Utf16ToUtf8(WideText(address)) : NarrowText(address);
                    append(Field<char>(text, s));
                } else {
                    std::u16string text =
                        wide_arg ? WideText(address) : tern::text::Utf8ToUtf16(NarrowText(address));
                    append(Field<char16_t>(text, s));
                }
                break;
            }
            case 'n':
                args.NextWord();  // the count is not stored: no report writes into guest memory
                break;
            case '%':
                append(std::basic_string<Char>(1, Char('%')));
                break;
            default: {
                // Not a conversion: the text goes out as written.
                std::basic_string<Char> raw;
                // "%5y" goes out as "%5y"; the zero test keeps the terminator out of the copy.
                for (uint32_t k = start; k < i && FormatChar<Char>(format, k) != 0; ++k) {
                    raw.push_back(FormatChar<Char>(format, k));
                }
                append(raw);
                // The format ended inside a specification, as in "50%". `i` is already past the
                // terminator, so another turn of the loop would read beyond the text.
                if (c == 0) return out;
                break;
            }
        }
    }
    return out;
}

}  // namespace

std::string FormatGuestText(uint32_t format, GuestVarArgs& args, size_t limit) {
    return Format<char>(format, args, limit);
}

std::u16string FormatGuestWide(uint32_t format, GuestVarArgs& args, size_t limit) {
    return Format<char16_t>(format, args, limit);
}

}  // namespace title
