// Values of the title-image constants listed in math_data.h. Where the title's
// own value is not known the value here is ours (DataOrigin::Chosen) and fits
// what the routines that read it expect.

#include "generated/default/core/math_data.h"

#include <numbers>

#include "generated/default/title_data.h"

namespace title::data {
namespace {

using enum DataOrigin;
// Lists the value behind each guest address that this table covers, as an entry of label, address,
// value and origin mark, and hands the list to TITLE_DATA_TABLE. Readers do not name the table:
// WriteIdentity, for one, calls LoadF32 with kFloatOrigin and kFloatUnit, so an entry and its
// reader meet only at the address. Address, width and value therefore have to agree with the
// routine that loads them. Only the shared 0.0 and 1.0 are marked Given; the remaining entries are
// Chosen. kPi is single precision because the angle entries built from it are stored through
// DatumF32.
constexpr float kPi = std::numbers::pi_v<float>;

// The addresses leave limited room for a value, so check the gap to the next one before changing a
// type or lengthening a text. The two DatumF64 angle bounds sit 8 bytes apart, while the DatumF32
// entries after them step by 4. The comment closer "-->" takes 4 bytes with a terminating zero,
// which is exactly the distance to the instruction opener. The pivot values also depend on each
// other: 1.0 / 1.0e-12 is 1.0e12, so the substitutes equal the reciprocals at the two band edges
// and should move together with them.
const TitleDatum kCoreMathData[] = {
    DatumF32("float zero", kFloatOrigin, 0.0f, Given),
    DatumF32("float one", kFloatUnit, 1.0f, Given),

    DatumText("bad matrix mode message", kBadMatrixModeMessage, "matrix: unknown mode code", Chosen),
    DatumText("singular matrix message", kSingularMatrixMessage, "matrix: cannot invert a singular matrix",
              Chosen),
    DatumF32("colour channel scale", kColourChannelScale, 255.0f, Chosen),

    DatumF64("angle band lower bound", kAngleBandLower, -1.0e-6, Chosen),
    DatumF64("angle band upper bound", kAngleBandUpper, 1.0e-6, Chosen),
    DatumF32("angle band threshold", kAngleBandThreshold, 0.0f, Chosen),
    DatumF32("angle band angle above", kAngleBandAbove, kPi / 2, Chosen),
    DatumF32("angle band angle other", kAngleBandOther, -kPi / 2, Chosen),
    DatumF32("angle half turn", kAngleHalfTurn, kPi, Chosen),

    DatumF32("quaternion matrix scale", kQuaternionScale, 2.0f, Chosen),
    DatumF32("slerp sign factor", kSlerpSignFactor, -1.0f, Chosen),
    DatumF32("slerp linear threshold", kSlerpEpsilon, 1.0e-3f, Chosen),

    DatumF64("pivot band lower bound", kPivotBandLower, -1.0e-12, Chosen),
    DatumF64("pivot band upper bound", kPivotBandUpper, 1.0e-12, Chosen),
    DatumF64("pivot reciprocal numerator", kPivotNumerator, 1.0, Chosen),
    DatumF64("pivot substitute positive", kPivotSubstitutePositive, 1.0e12, Chosen),
    DatumF64("pivot substitute negative", kPivotSubstituteNegative, -1.0e12, Chosen),
    DatumText("pivot not a number message", kPivotNotNumberMessage,
              "matrix solve: pivot reciprocal is not a number", Chosen),

    DatumText("vector4 separators", kVector4Separators, " \t,", Chosen),
    DatumText("vector4 number characters", kVector4NumberChars, "0123456789+-.eE", Chosen),
    DatumText("vector4 format", kVector4Format, "bad four-number value \"%s\"", Chosen),
    DatumText("vector4 alt separators", kVector4AltSeparators, " \t,", Chosen),
    DatumText("vector4 alt number characters", kVector4AltNumberChars, "0123456789+-.eE", Chosen),
    DatumText("vector4 alt format", kVector4AltFormat, "bad rotation value \"%s\"", Chosen),
    DatumText("vector2 separators", kVector2Separators, " \t,", Chosen),
    DatumText("vector2 number characters", kVector2NumberChars, "0123456789+-.eE", Chosen),
    DatumText("vector2 format", kVector2Format, "bad two-number value \"%s\"", Chosen),
    DatumText("parse bool word", kParseBoolWord, "true", Chosen),

    DatumText("xml whitespace", kXmlWhitespace, " \t\r\n", Chosen),
    DatumText("xml name characters", kXmlNameChars,
              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.:", Chosen),
    DatumText("xml comment opener", kXmlCommentOpener, "<!--", Chosen),
    DatumText("xml comment closer", kXmlCommentCloser, "-->", Chosen),
    DatumText("xml instruction opener", kXmlInstructionOpener, "<?", Chosen),
    DatumText("xml instruction closer", kXmlInstructionCloser, "?>", Chosen),
    DatumText("xml encoding word", kXmlEncodingWord, "encoding", Chosen),
    DatumText("xml encoding value", kXmlEncodingValue, "UTF-8", Chosen),
    DatumText("xml token magic", kXmlTokenMagic, "XTK1", Chosen),
    // "&amp;" last, so that an escaped entity such as "&amp;lt;" keeps its text.
    DatumText("xml entity pattern 1", kXmlEntityPatterns[0], "&lt;", Chosen),
    DatumText("xml entity pattern 2", kXmlEntityPatterns[1], "&gt;", Chosen),
    DatumText("xml entity pattern 3", kXmlEntityPatterns[2], "&amp;", Chosen),
    DatumText("xml entity replacement 1", kXmlEntityReplacements[0], "<", Chosen),
    DatumText("xml entity replacement 2", kXmlEntityReplacements[1], ">", Chosen),
    DatumText("xml entity replacement 3", kXmlEntityReplacements[2], "&", Chosen),
    DatumText("xml missing equals format", kXmlMissingEqualsFormat, "xml: no '=' after attribute %s", Chosen),
    DatumText("xml missing quote format", kXmlMissingQuoteFormat, "xml: no '\"' before value of %s", Chosen),
    DatumText("xml encoding format", kXmlEncodingFormat, "xml: document encoding is not UTF-8", Chosen),
    DatumText("xml encoding syntax format", kXmlEncodingSyntaxFormat, "xml: malformed encoding declaration",
              Chosen),

    DatumText("text table root keyword", kTextTableRootKeyword, "keywords", Chosen),
    DatumText("text table attribute message", kTextTableAttributeMessage,
              "text table: unexpected attribute %s", Chosen),
    DatumText("text table full message", kTextTableFullMessage, "text table: no room for key %s", Chosen),
    DatumText("text table long key message", kTextTableLongKeyMessage, "text table: key longer than 63: %s",
              Chosen),
};
// The array has internal linkage, so no other source file can name it; this line is what hands it
// over, and it has to follow the definition. Another constant of this group needs an address in
// math_data.h and an entry above, while this line stays as it is.
TITLE_DATA_TABLE(kCoreMathData);

}  // namespace
}  // namespace title::data
