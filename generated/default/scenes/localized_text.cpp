/*
 * Puts texts of the string table into fixed wide buffers without ever handing them to a formatter.
 * Both entry points read the source into a host string first, change it there if needed, and write
 * it back cut to the capacity. Because the source is read whole before the first write, buffer and
 * text may overlap.
 */
#include "generated/default/scenes/localized_text.h"

#include <string>

namespace title {

namespace {

// Longer than any text a string table holds; a bound for a text without its
// terminator.
constexpr uint32_t kReadLimit = 4096;

// A null address gives an empty string, and a text without a terminator stops after kReadLimit
// characters.
std::u16string ReadWide(uint32_t text) {
    std::u16string out;
    if (text == 0) return out;
    for (uint32_t i = 0; i < kReadLimit; ++i) {
        const char16_t c = char16_t(Load16(text + 2 * i));
        if (c == 0) break;
        out += c;
    }
    return out;
}

void WriteBounded(uint32_t buffer, uint32_t capacity, const std::u16string& text) {
    // Without this return, capacity - 1 would wrap to a huge count and the copy would overrun the
    // buffer.
    if (capacity == 0) return;
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    for (size_t i = 0; i < n; ++i) Store16(buffer + 2 * uint32_t(i), uint16_t(text[i]));
    Store16(buffer + 2 * uint32_t(n), 0);
}

bool IsIn(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

// The length of the conversion that starts with the '%' at `at`, 0 when
// there is none there.
size_t ConversionLength(const std::u16string& text, size_t at) {
    // For "%-5ls" the scan passes '-', '5' and 'l', stops at 's' and returns 5.
    size_t i = at + 1;
    if (i >= text.size() || text[i] == u'%') return 0;
    while (i < text.size() && IsIn(text[i], u"-+ #0")) ++i;
    while (i < text.size() && (IsIn(text[i], u"0123456789*"))) ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && IsIn(text[i], u"0123456789*")) ++i;
    }
    while (i < text.size() && IsIn(text[i], u"hlLqjztIw")) ++i;
    // A text that ends inside a conversion, such as "50%" or "%-5", has none, so its '%' stays as
    // an ordinary character.
    if (i >= text.size()) return 0;
    const char16_t c = text[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return letter ? i + 1 - at : 0;
}

}  // namespace

void CopyLocalizedText(uint32_t buffer, uint32_t capacity, uint32_t text) {
    WriteBounded(buffer, capacity, ReadWide(text));
}

void SpliceLocalizedText(uint32_t buffer, uint32_t capacity, uint32_t text, uint32_t argument) {
    std::u16string out = ReadWide(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != u'%') continue;
        if (i + 1 < out.size() && out[i + 1] == u'%') {
            ++i;  // "%%" stays as the text has it
            continue;
        }
        if (const size_t length = ConversionLength(out, i)) {
            // Stopping after one replacement keeps a '%' inside the argument from being taken for
            // another conversion.
            out.replace(i, length, ReadWide(argument));
            break;
        }
    }
    // The cut comes after the splice, so a long argument can push the rest of the text out of the
    // buffer.
    WriteBounded(buffer, capacity, out);
}

}  // namespace title
