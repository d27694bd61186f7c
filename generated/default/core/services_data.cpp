// The image values of the fixed texts listed in services_data.h.

#include "generated/default/core/services_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace services_data;
using data_origin::C;

// Sets the starting content of the core services' guest data: message texts, the override file's
// name, the language names and three words that begin as zero. The order of the language names
// carries meaning, because ReadLanguageOverride returns the position of the name it matches and
// GetTitleLanguage maps console languages to the same positions. Console language 3 maps to 4,
// which is "german" here, so moving a row's index would change the language chosen by both routes.
// Texts with %u, %d, %s or %08x are formats, and their placeholders must fit the arguments of the
// code that reports them.
constexpr TitleDatum kServicesData[] = {
    DatumU32("core: node-tree table", kNodeTreeTablePointer, 0, C),
    DatumU32("core: quit request flag", kQuitRequestFlag, 0, C),
    DatumText("core: pointer array index message", kPtrArrayIndexMessage, "PtrArray: index %u not below %u",
              C),
    DatumText("core: pointer array null message", kPtrArrayNullMessage, "PtrArray: no data", C),
    DatumText("core: null node tree message", kNullTreeMessage, "NodeTreeTable: null tree", C),
    DatumText("core: name too long message", kNameTooLongMessage, "NamedObject: name too long: %s", C),
    DatumText("core: back link text", kLinkText, "BackLink", C),
    DatumText("core: back link owner text", kOwnerText, "Owner", C),
    DatumText("core: shared empty text message", kEmptyTextMessage, "Shared empty text is not empty", C),
    DatumText("core: services already exist message", kServicesExistMessage, "SystemServices already exist",
              C),
    DatumText("core: services missing message", kServicesMissingMessage, "SystemServices missing", C),
    DatumText("core: network start-up message", kNetworkStartupMessage, "Network start-up failed: %d", C),
    DatumText("core: network clean-up message", kNetworkCleanupMessage, "Socket clean-up failed: %d", C),
    DatumText("core: graphics device message", kDeviceFailedMessage, "Graphics device creation failed", C),
    DatumText("core: profile user message", kProfileUserMessage, "Bad profile user %d", C),
    DatumText("core: profile size message", kProfileSizeMessage, "Profile setting size query gave %u", C),
    DatumText("core: no system listener message", kNoListenerMessage, "No system listener for handler %08x",
              C),
    DatumText("core: language override path", kLanguageOverridePath, "language.txt", C),
    DatumText("core: language name 0", LanguageName(0), "english", C),
    DatumText("core: language name 1", LanguageName(1), "japanese", C),
    DatumText("core: language name 2", LanguageName(2), "french", C),
    DatumText("core: language name 3", LanguageName(3), "spanish", C),
    DatumText("core: language name 4", LanguageName(4), "german", C),
    DatumText("core: language name 5", LanguageName(5), "italian", C),
    DatumText("core: language name 6", LanguageName(6), "dutch", C),
    DatumText("core: language name 7", LanguageName(7), "portuguese", C),
    DatumText("core: language name 8", LanguageName(8), "russian", C),
    DatumText("core: language name 9", LanguageName(9), "korean", C),
    DatumText("core: language name 10", LanguageName(10), "chinese-t", C),
    DatumText("core: language name 11", LanguageName(11), "chinese-s", C),
    DatumText("core: language name 12", LanguageName(12), "swedish", C),
    DatumText("core: language name 13", LanguageName(13), "turkish", C),
    DatumText("core: language name 14", LanguageName(14), "danish", C),
    DatumText("core: language name 15", LanguageName(15), "norwegian", C),
    DatumText("core: language name 16", LanguageName(16), "polish", C),
    DatumU32("core: network start-up parameters", kNetworkParameters, 0, C),
};
// A further language needs more than a row: the names fill 0 to 16, and 17 is already
// kNoLanguageOverride, which would have to move. A new name must also not begin with an earlier
// one, since the override match compares only the name's own length and stops at the first hit;
// "chinese-t" and "chinese-s" differ in their last character and so stay apart.
TITLE_DATA_TABLE(kServicesData);

}  // namespace
}  // namespace title
