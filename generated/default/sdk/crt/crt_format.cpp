/*
 * Renders printf-style formats from guest memory into narrow or UTF-16 text. Format walks the
 * string, ParseSpec cuts out each conversion, ArgReader supplies its arguments from 64-bit guest
 * slots, and the host's snprintf renders the numbers; WriteBounded then stores the result in guest
 * memory. For calls with variadic arguments, VariadicFrame scans the format beforehand to learn
 * which arguments are floating, and gathers registers and stack into such a slot list.
 * ScanArgumentKinds and Format must therefore consume the same slots in the same order, or later
 * arguments shift.
 */
#include "generated/default/sdk/crt/crt_format.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_debug.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"

namespace title::crt {

namespace {

// Read limit for a string argument that has no precision.
constexpr size_t kMaxStringArgument = 0x100000;
constexpr int kMaxField = 4096;  // widths and precisions past this are clamped

// Default means that no size prefix settled the width; the conversion letter and the output type
// then decide.
enum class TextKind { Default, Narrow, Wide };

// A width or precision of -1 means none was given, which differs from 0: "%f" prints six decimals,
// "%.0f" none. For a star the value is still missing here, and Format fills it in from the
// arguments.
struct Spec {
    std::string flags;
    int width = -1;
    bool width_star = false;
    int precision = -1;
    bool precision_star = false;
    int int_bits = 32;
    TextKind text = TextKind::Default;
    char conversion = 0;  // 0: the format ended inside the conversion
    size_t end = 0;       // index just past the conversion
};

// `i` is the index just past the '%'. For "%08.3f" the result is flags "0", width 8, precision 3
// and conversion 'f', with `end` just past the 'f'.
template <class C>
Spec ParseSpec(std::basic_string_view<C> f, size_t i) {
    Spec s;
    // Reads past the end give 0, so the parser can look ahead without checking the length each
    // time.
    auto at = [&](size_t k) -> C { return k < f.size() ? f[k] : C(0); };
    while (at(i) == '-' || at(i) == '+' || at(i) == ' ' || at(i) == '#' || at(i) == '0')
        s.flags += char(f[i++]);
    if (at(i) == '*') {
        s.width_star = true, ++i;
    } else {
        while (at(i) >= '0' && at(i) <= '9') {
            // Clamping after every digit keeps a long run of digits from overflowing int. The max
            // turns the "none" value -1 into 0 before the first digit.
            s.width = std::min(kMaxField, std::max(s.width, 0) * 10 + int(f[i] - '0'));
            ++i;
        }
    }
    if (at(i) == '.') {
        ++i;
        // A point without digits means precision 0, not "none".
        s.precision = 0;
        if (at(i) == '*') {
            s.precision_star = true, ++i;
        } else {
            while (at(i) >= '0' && at(i) <= '9') {
                s.precision = std::min(kMaxField, s.precision * 10 + int(f[i] - '0'));
                ++i;
            }
        }
    }
    switch (at(i)) {
        case 'h':
            if (at(i + 1) == 'h') {
                s.int_bits = 8, i += 2;
            } else {
                // The prefix serves two uses: 16 bits for integers, narrow text for strings and
                // characters.
                s.int_bits = 16, s.text = TextKind::Narrow, ++i;
            }
            break;
        case 'l':
            if (at(i + 1) == 'l') {
                s.int_bits = 64, i += 2;
            } else {
                // A long is 32 bits in the guest, so a single 'l' leaves int_bits alone and
                // matters only for text.
                s.text = TextKind::Wide, ++i;
            }
            break;
        case 'w':
            s.text = TextKind::Wide, ++i;
            break;
        case 'L':
        case 'q':
        case 'j':
            s.int_bits = 64, ++i;
            break;
        case 'z':
        case 't':
            ++i;
            break;
        case 'I':
            if (at(i + 1) == '6' && at(i + 2) == '4') {
                s.int_bits = 64, i += 3;
            } else if (at(i + 1) == '3' && at(i + 2) == '2') {
                i += 3;
            } else {
                ++i;
            }
            break;
        default:
            break;
    }
    C c = at(i);
    // A character outside ASCII becomes '?', which matches no conversion, so Format copies it
    // through as written. 0 is kept for a format that ends early, such as "%5".
    s.conversion = (c > 0 && c < 0x80) ? char(c) : (c == 0 ? 0 : '?');
    s.end = c == 0 ? i : i + 1;
    return s;
}

// These sets decide which slots ScanArgumentKinds counts. A letter added to Format that takes an
// argument must be added here as well; 'n' is listed because it uses up a slot too.
bool IsIntegerConversion(char c) { return std::string_view("diouxXcCpn").find(c) != std::string_view::npos; }
bool IsFloatConversion(char c) { return std::string_view("fFeEgGaA").find(c) != std::string_view::npos; }
bool IsStringConversion(char c) { return c == 's' || c == 'S'; }

// Per variadic slot the format consumes: true for a floating argument.
template <class C>
std::vector<bool> ScanArgumentKinds(std::basic_string_view<C> f) {
    std::vector<bool> kinds;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        Spec s = ParseSpec(f, i + 1);
        if (s.conversion == 0) break;
        // Star values come before the converted argument, width first, and are integers: "%*.*f"
        // gives false, false, true.
        if (s.width_star) kinds.push_back(false);
        if (s.precision_star) kinds.push_back(false);
        if (IsIntegerConversion(s.conversion) || IsStringConversion(s.conversion)) kinds.push_back(false);
        if (IsFloatConversion(s.conversion)) kinds.push_back(true);
        // The loop's own increment then lands on the character after the conversion.
        i = s.end - 1;
    }
    return kinds;
}

// Hands out argument slots in order. With a known count it stops there; with an unknown count it
// trusts the format to ask for no more than was passed.
class ArgReader {
  public:
    explicit ArgReader(VaList list) : list_(list) {}
    // The next argument's slot, or nothing when the caller passed no more.
    std::optional<uint64_t> Take() {
        uint32_t index = next_++;
        if (list_.count != kUnknownArgumentCount && index >= list_.count) return std::nullopt;
        if (!list_.slots) return std::nullopt;
        return Load64(list_.slots + kVaSlotSize * index);
    }

  private:
    VaList list_;
    uint32_t next_ = 0;
};

// Going through unsigned char keeps a byte of 0x80 or more from being sign-extended in wide
// output.
template <class C>
void AppendAscii(std::basic_string<C>& out, std::string_view text) {
    for (char c : text) out.push_back(C(static_cast<unsigned char>(c)));
}

// Pads with spaces whatever the '0' flag says, and counts code units: a two-byte UTF-8 character
// takes two places of the width in narrow output.
template <class C>
void AppendPadded(std::basic_string<C>& out, const std::basic_string<C>& text, const Spec& s) {
    size_t width = s.width > 0 ? size_t(s.width) : 0;
    bool left = s.flags.find('-') != std::string::npos;
    size_t pad = width > text.size() ? width - text.size() : 0;
    if (!left) out.append(pad, C(' '));
    out += text;
    if (left) out.append(pad, C(' '));
}

// Builds a host conversion from the parsed parts and runs snprintf twice, first to measure and
// then to write. The type of `value` must match `length` and `conversion`: long long for "ll",
// double for an empty length. Stars must already be resolved into `s`.
std::string HostFormat(const Spec& s, const char* length, char conversion, auto value) {
    std::string spec = "%" + s.flags;
    if (s.width >= 0) spec += std::to_string(s.width);
    if (s.precision >= 0) spec += "." + std::to_string(s.precision);
    spec += length;
    spec += conversion;
    int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    // Nothing to write is a valid result too: "%.0d" with 0 prints no digits.
    if (n <= 0) return {};
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(size_t(n));
    return out;
}

template <class C>
std::basic_string<C> NullText() {
    std::basic_string<C> out;
    AppendAscii(out, "(null)");
    return out;
}

// The text of a string argument, converted to the output's character type.
template <class C>
std::basic_string<C> StringArgument(std::optional<uint64_t> arg, bool wide_argument, int precision) {
    // A missing argument gives empty text, while a null pointer that was passed gives "(null)".
    if (!arg) return {};
    uint32_t address = uint32_t(*arg);
    if (!address) return NullText<C>();
    // The precision bounds the read itself, so "%.3s" works on text that has no terminator. It
    // counts characters of the argument, before conversion to the output type.
    size_t limit = precision >= 0 ? size_t(precision) : kMaxStringArgument;
    if (wide_argument) {
        std::u16string text = tern::memory::ReadGuestWide(address, limit);
        if constexpr (std::is_same_v<C, char16_t>) {
            return text;
        } else {
            return tern::text::Utf16ToUtf8(text);
        }
    }
    std::string text = tern::memory::ReadGuestString(address, limit);
    if constexpr (std::is_same_v<C, char>) {
        return text;
    } else {
        return tern::text::Utf8ToUtf16(text);
    }
}

// Wide output takes a narrow character's byte value as the code unit, so 0xE9 becomes U+00E9.
// Narrow output turns a wide character from 0x80 up into UTF-8, so U+00E9 becomes two bytes.
template <class C>
std::basic_string<C> CharArgument(uint64_t value, bool wide_argument) {
    if constexpr (std::is_same_v<C, char>) {
        if (!wide_argument) return std::string(1, char(value & 0xFF));
        char16_t c = char16_t(value & 0xFFFF);
        return c < 0x80 ? std::string(1, char(c)) : tern::text::Utf16ToUtf8(std::u16string(1, c));
    } else {
        return std::u16string(1, wide_argument ? char16_t(value & 0xFFFF) : char16_t(value & 0xFF));
    }
}

// A slot holds 64 bits whatever the argument's type, so the value is cut to its width and
// sign-extended: 0xFFFFFFFF at 32 bits is -1, and 0x18000 at 16 bits is -32768.
int64_t SignedOf(uint64_t raw, int bits) {
    switch (bits) {
        case 8:
            return int8_t(raw);
        case 16:
            return int16_t(raw);
        case 32:
            return int32_t(raw);
        default:
            return int64_t(raw);
    }
}

// 64 bits are handled apart because shifting a 64-bit value by 64 is undefined. At 8 bits, 0x1FF
// becomes 0xFF.
uint64_t UnsignedOf(uint64_t raw, int bits) { return bits >= 64 ? raw : raw & ((uint64_t(1) << bits) - 1); }

// Formats `f` with the arguments; stops once the text is longer than `limit`
// characters (the caller only needs to know that it was cut).
template <class C>
std::basic_string<C> Format(std::basic_string_view<C> f, VaList list, size_t limit) {
    constexpr bool kWideOutput = std::is_same_v<C, char16_t>;
    ArgReader args(list);
    std::basic_string<C> out;
    for (size_t i = 0; i < f.size() && out.size() <= limit; ++i) {
        if (f[i] != '%') {
            out.push_back(f[i]);
            continue;
        }
        Spec s = ParseSpec(f, i + 1);
        if (s.conversion == 0) {
            out.append(f.substr(i));  // a lone '%' at the end stays as written
            break;
        }
        if (s.width_star) {
            int32_t w = int32_t(args.Take().value_or(0));
            // A negative star width means left-aligned: -8 becomes flag '-' and width 8. INT32_MIN
            // has no positive counterpart, so it goes straight to the clamp.
            if (w < 0) s.flags += '-', w = w == INT32_MIN ? kMaxField : -w;
            s.width = std::min(w, kMaxField);
        }
        if (s.precision_star) {
            int32_t p = int32_t(args.Take().value_or(0));
            // A negative star precision counts as none given.
            s.precision = p < 0 ? -1 : std::min(p, kMaxField);
        }
        char c = s.conversion;
        // Without a prefix, 's' and 'c' take the output's own character type and 'S' and 'C' the
        // other one: in narrow output "%s" reads narrow text and "%S" wide, and in wide output it
        // is the reverse.
        bool wide_argument = s.text == TextKind::Wide ||
                             (s.text == TextKind::Default && ((c == 's' || c == 'c') == kWideOutput));
        if (c == '%') {
            out.push_back(C('%'));
        } else if (c == 'd' || c == 'i') {
            // The value already has its proper width, so one host length, "ll", serves all integer
            // sizes.
            AppendAscii(out,
                        HostFormat(s, "ll", 'd', (long long)SignedOf(args.Take().value_or(0), s.int_bits)));
        } else if (c == 'u' || c == 'o' || c == 'x' || c == 'X') {
            AppendAscii(out, HostFormat(s, "ll", c,
                                        (unsigned long long)UnsignedOf(args.Take().value_or(0), s.int_bits)));
        } else if (IsFloatConversion(c)) {
            double value = std::bit_cast<double>(args.Take().value_or(0));
            AppendAscii(out, HostFormat(s, "", c, value));
        } else if (c == 'c' || c == 'C') {
            AppendPadded(out, CharArgument<C>(args.Take().value_or(0), wide_argument), s);
        } else if (c == 's' || c == 'S') {
            AppendPadded(out, StringArgument<C>(args.Take(), wide_argument, s.precision), s);
        } else if (c == 'p') {
            char digits[16];
            // Guest pointers are 32 bits and print as eight upper-case digits without a prefix.
            std::snprintf(digits, sizeof(digits), "%08X", unsigned(uint32_t(args.Take().value_or(0))));
            std::basic_string<C> text;
            AppendAscii(text, digits);
            AppendPadded(out, text, s);
        } else if (c == 'n') {
            // The slot is consumed to keep later arguments in step, but nothing is stored through
            // the pointer.
            args.Take();
        } else {
            out.append(f.substr(i, s.end - i));
        }
        i = s.end - 1;
    }
    return out;
}

// Capacity counts characters including the terminator. With capacity 4, "abc" is stored whole and
// gives 3, while "hello" is stored as "hel" and gives -1, not the length it needed. With no room
// or no destination nothing is written, and only empty text succeeds.
template <class C>
int32_t WriteBounded(uint32_t dest, uint32_t capacity, const std::basic_string<C>& text) {
    if (capacity == 0 || !dest) return text.empty() ? 0 : -1;
    size_t n = std::min<size_t>(text.size(), capacity - 1);
    for (size_t i = 0; i < n; ++i) {
        if constexpr (sizeof(C) == 1) {
            Store8(uint32_t(dest + i), uint8_t(text[i]));
        } else {
            Store16(uint32_t(dest + 2 * i), uint16_t(text[i]));
        }
    }
    if constexpr (sizeof(C) == 1) {
        Store8(uint32_t(dest + n), 0);
    } else {
        Store16(uint32_t(dest + 2 * n), 0);
    }
    return n == text.size() ? int32_t(n) : -1;
}

// VariadicFrame and the formatting itself both read through this function or its wide twin, so
// they see the same text, cut at the same length.
std::string NarrowFormatText(uint32_t format) {
    return tern::memory::ReadGuestString(format, kMaxFormatLength);
}
std::u16string WideFormatText(uint32_t format) {
    return tern::memory::ReadGuestWide(format, kMaxFormatLength);
}

template <class C>
std::basic_string<C> FormatText(uint32_t format) {
    if constexpr (std::is_same_v<C, char>) {
        return NarrowFormatText(format);
    } else {
        return WideFormatText(format);
    }
}

template <class C>
int32_t FormatInto(uint32_t dest, uint32_t capacity, uint32_t format, uint32_t va) {
    if (!format) {
        // Even without a format the destination is left as a terminated empty string.
        WriteBounded<C>(dest, capacity, {});
        return -1;
    }
    std::basic_string<C> f = FormatText<C>(format);
    return WriteBounded(dest, capacity, Format<C>(f, ReadVaList(va), capacity));
}

// Bytes that can be written at `dest` when the caller gave no size.
uint32_t WritableExtent(uint32_t dest) {
    // Tried in order: the size the heap reports for `dest`, the distance to the top of the current
    // thread's stack, then a fixed limit. The result is a bound in bytes; longer text is cut and
    // answers -1.
    if (auto* heap = InstalledHeap()) {
        if (uint32_t size = heap->BlockSize(dest)) return size;
    }
    if (auto* thread = tern::kernel::GuestThreadState::Current()) {
        if (dest >= thread->stack_low() && dest < thread->stack_top()) return thread->stack_top() - dest;
    }
    return kUnsizedFormatLimit;
}

}  // namespace

std::string FormatNarrow(uint32_t format, VaList args) {
    if (!format) return {};
    std::string f = NarrowFormatText(format);
    // This limit is out of reach in practice, so the text is not cut.
    return Format<char>(f, args, SIZE_MAX - 1);
}

std::u16string FormatWide(uint32_t format, VaList args) {
    if (!format) return {};
    std::u16string f = WideFormatText(format);
    return Format<char16_t>(f, args, SIZE_MAX - 1);
}

int32_t Vsnprintf(uint32_t dest, uint32_t capacity, uint32_t format, uint32_t va) {
    return FormatInto<char>(dest, capacity, format, va);
}

int32_t Vsnwprintf(uint32_t dest, uint32_t capacity, uint32_t format, uint32_t va) {
    return FormatInto<char16_t>(dest, capacity, format, va);
}

int32_t Vsprintf(uint32_t dest, uint32_t format, uint32_t va) {
    return Vsnprintf(dest, WritableExtent(dest), format, va);
}

int32_t Vswprintf(uint32_t dest, uint32_t format, uint32_t va) {
    // The extent is in bytes, the capacity in 16-bit characters.
    return Vsnwprintf(dest, WritableExtent(dest) / 2, format, va);
}

// `named` is the number of fixed arguments before the variadic ones, and `named_floats` how many
// of them used float registers. The gathered list lives in `buffer_`, so va() is valid only while
// this object exists.
VariadicFrame::VariadicFrame(Guest& g, uint32_t named, uint32_t named_floats, uint32_t format, bool wide) {
    std::vector<bool> kinds;
    if (format) {
        kinds = wide ? ScanArgumentKinds<char16_t>(WideFormatText(format))
                     : ScanArgumentKinds<char>(NarrowFormatText(format));
    }
    // Read everything before the frame moves r1.
    std::vector<uint64_t> values;
    uint32_t caller_r1 = g.ctx.r1.u32;
    uint32_t next_float = 1 + named_floats;
    for (size_t i = 0; i < kinds.size(); ++i) {
        uint32_t k = named + uint32_t(i);
        // The stack area is indexed by overall argument position, register arguments included, so
        // `k` is used without subtracting them.
        uint32_t stack_slot = caller_r1 + kStackArgumentArea + kVaSlotSize * k;
        if (kinds[i]) {
            // A float takes the next float register but still uses up its position among the
            // general registers. For sprintf with "%d %f %d" the values come from r5, f1 and r7.
            if (k < kRegisterArguments && next_float <= kFloatArgumentRegisters) {
                values.push_back(std::bit_cast<uint64_t>(g.ctx.f[next_float++].f64));
            } else {
                values.push_back(Load64(stack_slot));
            }
        } else {
            values.push_back(k < kRegisterArguments ? g.ctx.gpr(int(3 + k)).u64 : Load64(stack_slot));
        }
    }
    buffer_.emplace(g, kVaHeaderSize + kVaSlotSize * uint32_t(values.size() + 1));
    // The header records how many values follow, so ArgReader stops there instead of reading past
    // them.
    va_ = WriteVaHeader(buffer_->address(), uint32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i) Store64(va_ + uint32_t(kVaSlotSize * i), values[i]);
}

namespace {

// The guest entries of sprintf (buffer, format, ...) and printf (format, ...);
// printf's text goes to the debug output.
void SprintfEntry(PPCContext& ctx, uint8_t* base) {
    Guest g{ctx, base};
    uint32_t dest = ctx.r3.u32;
    uint32_t format = ctx.r4.u32;
    // Buffer and format fill r3 and r4, so the first variadic argument is sought in r5. The frame
    // must stay alive until Vsprintf has read its slots.
    VariadicFrame frame(g, 2, 0, format, false);
    ctx.r3.s64 = Vsprintf(dest, format, frame.va());
}

void PrintfEntry(PPCContext& ctx, uint8_t* base) {
    Guest g{ctx, base};
    uint32_t format = ctx.r3.u32;
    VariadicFrame frame(g, 1, 0, format, false);
    std::string text = FormatNarrow(format, ReadVaList(frame.va()));
    xapi::OutputDebugText(text);
    // The result is the length in bytes of the narrow text, as printf answers.
    ctx.r3.s64 = int64_t(text.size());
}

const EntryRegistrar kSprintfEntry{0x82210120, &SprintfEntry, "sprintf", nullptr};
const EntryRegistrar kPrintfEntry{0x82210358, &PrintfEntry, "printf", nullptr};

}  // namespace

}  // namespace title::crt
