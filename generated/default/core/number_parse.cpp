// The vector parsers skip characters with strspn and read each number with
// atof, which gives back no end position: after a number the scan steps over
// the characters of the number set, then over the separator set.

#include "generated/default/core/number_parse.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/math_data.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_function.h"

namespace title {

namespace {

// A scan over a guest text with the parser's two character sets.
class Scan {
  public:
    Scan(TextPtr text, uint32_t separators, uint32_t number_chars)
        : pos_(text.address()), separators_(separators), number_chars_(number_chars) {}

    bool AtEnd() const { return Load8(pos_) == '\0'; }
    void SkipSeparators() { pos_ += crt::Strspn(pos_, separators_); }
    float ReadNumber() const { return float(crt::Atof(pos_)); }
    // Steps past the number just read and the separators after it; returns the
    // count of separators.
    uint32_t SkipNumber() {
        pos_ += crt::Strspn(pos_, number_chars_);
        uint32_t n = crt::Strspn(pos_, separators_);
        pos_ += n;
        return n;
    }

  private:
    uint32_t pos_;
    uint32_t separators_;
    uint32_t number_chars_;
};

void WriteFloats(FloatPtr out, std::initializer_list<uint32_t> constants) {
    int i = 0;
    for (uint32_t c : constants) out[i++] = GuestPtr<be<float>>(c)[0];
}

}  // namespace

void ParseVector4(Guest& g, FloatPtr out, TextPtr text) {
    using namespace data;
    WriteFloats(out, {kFloatOrigin, kFloatOrigin, kFloatOrigin, kFloatUnit});
    Scan scan(text, kVector4Separators, kVector4NumberChars);
    scan.SkipSeparators();
    if (scan.AtEnd()) return;
    for (int i = 0; i < 4; ++i) {
        out[i] = scan.ReadNumber();
        uint32_t separators = scan.SkipNumber();
        if (scan.AtEnd()) return;
        if (i == 3) {
            DebugPrintfPrefixed(g, kVector4Format, text.address());  // text after the fourth number
            return;
        }
        if (separators == 0) DebugPrintfPrefixed(g, kVector4Format, text.address());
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
        uint32_t separators = scan.SkipNumber();
        if (i < 3 ? (scan.AtEnd() || separators == 0) : !scan.AtEnd()) {
            DebugPrintfPrefixed(g, kVector4AltFormat, text.address());
        }
    }
}

void ParseVector2(Guest& g, FloatPtr out, TextPtr text) {
    using namespace data;
    Scan scan(text, kVector2Separators, kVector2NumberChars);
    scan.SkipSeparators();
    if (scan.AtEnd()) DebugPrintfPrefixed(g, kVector2Format, text.address());
    out[0] = scan.ReadNumber();
    uint32_t separators = scan.SkipNumber();
    if (scan.AtEnd()) {
        out[1] = GuestPtr<be<float>>(kFloatOrigin)[0];
        return;
    }
    if (separators == 0) DebugPrintfPrefixed(g, kVector2Format, text.address());
    out[1] = scan.ReadNumber();
    scan.SkipNumber();
    if (!scan.AtEnd()) DebugPrintfPrefixed(g, kVector2Format, text.address());
}

int32_t ParseBool(Guest&, TextPtr text) {
    if (crt::Strnicmp(text.address(), data::kParseBoolWord, 4) == 0) return 1;
    return crt::Atol(text.address()) != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x820ef6b0, ParseBool);

}  // namespace title
