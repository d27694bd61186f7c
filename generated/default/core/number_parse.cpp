// The vector parsers skip characters with strspn and read each number with
// atof, which gives back no end position: after a number the scan steps over
// the characters of the number set, then over the separator set.

#include "generated/default/core/number_parse.h"

#include <locale.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "generated/default/core/core_report.h"
#include "generated/default/core/math_data.h"
#include "generated/default/title_function.h"

namespace title {

namespace {

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

const char* Host(uint32_t address) { return reinterpret_cast<const char*>(GuestToHost(address)); }

// A scan over a guest text with the parser's two character sets.
class Scan {
  public:
    Scan(TextPtr text, uint32_t separators, uint32_t number_chars)
        : pos_(Host(text.address())), separators_(Host(separators)), number_chars_(Host(number_chars)) {}

    bool AtEnd() const { return *pos_ == '\0'; }
    void SkipSeparators() { pos_ += std::strspn(pos_, separators_); }
    float ReadNumber() { return float(CrtAtof(pos_)); }
    // Steps past the number just read and the separators after it; returns the
    // count of separators.
    size_t SkipNumber() {
        pos_ += std::strspn(pos_, number_chars_);
        size_t n = std::strspn(pos_, separators_);
        pos_ += n;
        return n;
    }

  private:
    const char* pos_;
    const char* separators_;
    const char* number_chars_;
};

void WriteFloats(FloatPtr out, std::initializer_list<uint32_t> constants) {
    int i = 0;
    for (uint32_t c : constants) out[i++] = GuestPtr<be<float>>(c)[0];
}

}  // namespace

double CrtAtof(const char* text) { return strtod_l(text, nullptr, CLocale()); }

int32_t CrtAtol(const char* text) {
    // The guest's long is 32 bits: out-of-range values saturate.
    long long v = strtoll_l(text, nullptr, 10, CLocale());
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

int CrtStrnicmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

void ParseVector4(Guest& g, FloatPtr out, TextPtr text) {
    using namespace data;
    WriteFloats(out, {kFloatOrigin, kFloatOrigin, kFloatOrigin, kFloatUnit});
    Scan scan(text, kVector4Separators, kVector4NumberChars);
    scan.SkipSeparators();
    if (scan.AtEnd()) return;
    for (int i = 0; i < 4; ++i) {
        out[i] = scan.ReadNumber();
        size_t separators = scan.SkipNumber();
        if (scan.AtEnd()) return;
        if (i == 3) {
            CoreDebugPrintfPrefixed(g, kVector4Format, text.address());  // text after the fourth number
            return;
        }
        if (separators == 0) CoreDebugPrintfPrefixed(g, kVector4Format, text.address());
    }
}

void ParseVector4Alt(Guest& g, FloatPtr out, TextPtr text) {
    using namespace data;
    Scan scan(text, kVector4AltSeparators, kVector4AltNumberChars);
    scan.SkipSeparators();
    if (scan.AtEnd()) {
        WriteFloats(out, {kFloatUnit, kFloatOrigin, kFloatOrigin, kFloatOrigin});
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // A missing component reads from the empty rest of the text as 0.
        out[i] = scan.ReadNumber();
        size_t separators = scan.SkipNumber();
        if (i < 3 ? (scan.AtEnd() || separators == 0) : !scan.AtEnd()) {
            CoreDebugPrintfPrefixed(g, kVector4AltFormat, text.address());
        }
    }
}

void ParseVector2(Guest& g, FloatPtr out, TextPtr text) {
    using namespace data;
    Scan scan(text, kVector2Separators, kVector2NumberChars);
    scan.SkipSeparators();
    if (scan.AtEnd()) CoreDebugPrintfPrefixed(g, kVector2Format, text.address());
    out[0] = scan.ReadNumber();
    size_t separators = scan.SkipNumber();
    if (scan.AtEnd()) {
        out[1] = GuestPtr<be<float>>(kFloatOrigin)[0];
        return;
    }
    if (separators == 0) CoreDebugPrintfPrefixed(g, kVector2Format, text.address());
    out[1] = scan.ReadNumber();
    scan.SkipNumber();
    if (!scan.AtEnd()) CoreDebugPrintfPrefixed(g, kVector2Format, text.address());
}

int32_t ParseBool(Guest&, TextPtr text) {
    const char* t = Host(text.address());
    if (CrtStrnicmp(t, Host(data::kParseBoolWord), 4) == 0) return 1;
    return CrtAtol(t) != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x820ef6b0, ParseBool);

}  // namespace title
