/*
 * Converts UTF-8 in guest memory to 16-bit units in a guest buffer, refusing malformed input as a
 * whole. MultiByteToWideChar validates first, converts into a host string, and only then compares
 * sizes and stores, so a failed call returns 0 with the output untouched.
 */
#include "generated/default/sdk/xapi/xapi_text.h"

#include <cstring>
#include <string>
#include <string_view>

#include "runtime/memory/guest_ptr.h"
#include "runtime/text/utf.h"

namespace title::xapi {

namespace {

// Well-formed UTF-8: no stray continuation bytes, no truncated, overlong or
// surrogate sequences, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length;
        char32_t minimum;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end never
        // reads past the view.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80, and is refused,
        // while E2 82 AC gives 0x20AC, above 0x800, and passes.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

int32_t MultiByteToWideChar(uint32_t code_page, uint32_t, uint32_t in, int32_t in_bytes, uint32_t out,
                            int32_t out_units) {
    if (code_page != kCodePageUtf8 || !in || in_bytes == 0 || out_units < 0) return 0;
    const char* text = reinterpret_cast<const char*>(GuestToHost(in));
    // A negative length includes the terminator, so "abc" with -1 returns 4; an explicit length
    // adds none.
    const size_t size = in_bytes < 0 ? std::strlen(text) + 1 : size_t(in_bytes);
    const std::string_view input(text, size);
    if (!IsValidUtf8(input)) return 0;
    const std::u16string units = tern::text::Utf8ToUtf16(input);
    if (out_units == 0) return int32_t(units.size());
    if (!out || units.size() > size_t(out_units)) return 0;
    for (size_t i = 0; i < units.size(); ++i) Store16(out + 2 * uint32_t(i), uint16_t(units[i]));
    return int32_t(units.size());
}

}  // namespace title::xapi
