// Values of the expression parser's character sets, keywords and messages. The
// title image's own texts are not known; these are ours.

#include "generated/default/effects/effects_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace effects_data;
using data_origin::C;

// Texts must fit the spacing of their addresses, terminator included: 128 bytes for a character
// set, 16 for a keyword, 64 for a message. The longest message here has 51 characters. The keyword
// table holds pointers 4 bytes apart to texts 16 bytes apart, so index 2 is read at table + 8 and
// leads to "else" at 0x84680b80. Table entries and texts have to keep the same index order.
constexpr TitleDatum kExpressionParserData[] = {
    DatumText("effects: expression blank set", kExpressionBlankSet, " \t\r\n", C),
    DatumText("effects: expression number set", kExpressionNumberSet, "0123456789.+-", C),
    DatumText("effects: expression name set", kExpressionNameSet,
              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", C),
    DatumText("effects: expression string terminators", kExpressionStringTerminators, "\"", C),

    // Index order: conditional, alternative, fallback, loop, extension. The
    // alternative comes before the fallback, whose text is its prefix.
    DatumText("effects: keyword conditional", ExpressionKeywordText(0), "if", C),
    DatumText("effects: keyword alternative", ExpressionKeywordText(1), "elseif", C),
    DatumText("effects: keyword fallback", ExpressionKeywordText(2), "else", C),
    DatumText("effects: keyword loop", ExpressionKeywordText(3), "while", C),
    DatumText("effects: keyword extension", ExpressionKeywordText(4), "extern", C),
    DatumU32("effects: keyword table 0", kExpressionKeywordTable + 0, ExpressionKeywordText(0), C),
    DatumU32("effects: keyword table 1", kExpressionKeywordTable + 4, ExpressionKeywordText(1), C),
    DatumU32("effects: keyword table 2", kExpressionKeywordTable + 8, ExpressionKeywordText(2), C),
    DatumU32("effects: keyword table 3", kExpressionKeywordTable + 12, ExpressionKeywordText(3), C),
    DatumU32("effects: keyword table 4", kExpressionKeywordTable + 16, ExpressionKeywordText(4), C),

    DatumText("effects: function table full", kFunctionTableFullMessage, "expression function table is full",
              C),
    DatumText("effects: node is no keyword construct", kNodeNotKeywordMessage,
              "expression node has no condition result", C),
    DatumText("effects: call is no keyword construct", kCallNotKeywordMessage,
              "function call has no condition result", C),
    DatumText("effects: no element", kNoElementMessage, "expression: no element starts at '%s'", C),
    DatumText("effects: unknown name", kUnknownNameMessage, "expression: unknown name '%s'", C),
    DatumText("effects: unbalanced group", kUnbalancedGroupMessage, "expression: unbalanced group '%s'", C),
    DatumText("effects: empty group", kEmptyGroupMessage, "expression: empty group", C),
    DatumText("effects: too many arguments", kTooManyArgumentsMessage,
              "expression: more than 16 arguments to '%s'", C),
    DatumText("effects: groups too deep", kGroupTooDeepMessage, "expression: groups nested too deep '%s'", C),
    DatumText("effects: bad keyword", kBadKeywordMessage, "expression: bad keyword index %d", C),
    DatumText("effects: evaluator not initialised", kEvaluatorNotReadyMessage,
              "expression evaluator used before its initialisation", C),
    DatumText("effects: loop guard", kLoopGuardMessage, "expression: loop stopped after %d passes", C),
    DatumText("effects: no extension handler", kNoExtensionHandlerMessage,
              "expression: no handler for the extension construct", C),

    DatumText("effects: time function name", kTimeFunctionName, "time", C),
};
// The "time" text occupies name slot 24, just behind the built-ins' names: 0x84680600 + 16 x 24 =
// 0x84680780. That is still below the category texts, which start at 0x84680800.
TITLE_DATA_TABLE(kExpressionParserData);

// The path format joins prefix and name with nothing between them, so a separator has to be part
// of one of them: "a/" and "b" give "a/b". Marker and extension have 8 bytes each, enough for
// ".tga" and its terminator. In the messages with two %s the model comes first, then the prefix,
// texture name or path; the message for a missing model takes the texture name alone.
constexpr TitleDatum kMaterialBindingData[] = {
    DatumText("effects: material texture skip marker", kMaterialSkipMarker, "#/", C),
    DatumText("effects: material source extension", kMaterialSourceExtension, ".tga", C),
    DatumText("effects: material path format", kMaterialPathFormat, "%s%s", C),
    DatumText("effects: material path too long", kMaterialPathTooLongMessage,
              "%s: texture path under '%s' too long", C),
    DatumText("effects: material without model", kMaterialNoModelMessage, "bind textures '%s': no model", C),
    DatumText("effects: material shared texture missing", kMaterialSharedMissingMessage,
              "%s: no texture '%s' in the cache", C),
    DatumText("effects: material texture missing", kMaterialTextureMissingMessage,
              "%s: texture '%s' not registered", C),
};
// Three of these messages use slots 13 to 15 of the expression message block, directly after the
// parser's last one in slot 12. A new parser message can therefore not simply take the next index.
TITLE_DATA_TABLE(kMaterialBindingData);

}  // namespace

}  // namespace title
