// The start-up's texts: path aliases, the text table and its key, the optional
// archive and the start-up loading display.

#include "generated/default/app/title_startup.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace title_startup_data;
using data_origin::C;

// The first index of kLocalisedAliasTargets is a position in kLocalisedLanguages, not a language
// number: row 2 belongs to language 5. The second index has to match that of kLocalisedAliasTexts,
// because AddLocalisedAliases pairs them by k; column 3 is "movies\" in the one and "movies_5\" in
// row 2 of the other. Language 1's four aliases share two targets: rows 0 and 1 both point to
// 0x8200df50, rows 2 and 3 both to 0x8200df04. Each shared target therefore needs one entry, and
// changing its text changes the font for both aliases.
constexpr TitleDatum kTitleStartupData[] = {
    DatumText("start-up: disc alias", kBaseAliases[0][0], "d:\\", C),
    DatumText("start-up: disc alias target", kBaseAliases[0][1], "game:\\", C),
    DatumText("start-up: disc root alias", kBaseAliases[1][0], "dvd:\\", C),
    DatumText("start-up: disc root alias target", kBaseAliases[1][1], "game:\\", C),
    // Language 1 draws its texts with wide fonts; the label font's name is the figures'.
    DatumText("start-up: main font alias", kLanguage1Aliases[1][0], "fonts\\main.fnt", C),
    DatumText("start-up: wide font", kLanguage1Aliases[0][1], "fonts\\wide.fnt", C),
    DatumText("start-up: small font alias", kLanguage1Aliases[2][0], "fonts\\small.fnt", C),
    DatumText("start-up: title font alias", kLanguage1Aliases[3][0], "fonts\\title.fnt", C),
    DatumText("start-up: small wide font", kLanguage1Aliases[2][1], "fonts\\wide_s.fnt", C),
    DatumText("start-up: speech alias", kLocalisedAliasTexts[0], "sound\\speech\\", C),
    DatumText("start-up: menu text alias", kLocalisedAliasTexts[1], "ui\\text\\", C),
    DatumText("start-up: menu image alias", kLocalisedAliasTexts[2], "ui\\images\\", C),
    DatumText("start-up: movie alias", kLocalisedAliasTexts[3], "movies\\", C),
    DatumText("start-up: announcer alias", kLocalisedAliasTexts[4], "sound\\announcer\\", C),
    DatumText("start-up: language 2 speech", kLocalisedAliasTargets[0][0], "sound\\speech_2\\", C),
    DatumText("start-up: language 2 menu text", kLocalisedAliasTargets[0][1], "ui\\text_2\\", C),
    DatumText("start-up: language 2 menu images", kLocalisedAliasTargets[0][2], "ui\\images_2\\", C),
    DatumText("start-up: language 2 movies", kLocalisedAliasTargets[0][3], "movies_2\\", C),
    DatumText("start-up: language 2 announcer", kLocalisedAliasTargets[0][4], "sound\\announcer_2\\", C),
    DatumText("start-up: language 3 speech", kLocalisedAliasTargets[1][0], "sound\\speech_3\\", C),
    DatumText("start-up: language 3 menu text", kLocalisedAliasTargets[1][1], "ui\\text_3\\", C),
    DatumText("start-up: language 3 menu images", kLocalisedAliasTargets[1][2], "ui\\images_3\\", C),
    DatumText("start-up: language 3 movies", kLocalisedAliasTargets[1][3], "movies_3\\", C),
    DatumText("start-up: language 3 announcer", kLocalisedAliasTargets[1][4], "sound\\announcer_3\\", C),
    DatumText("start-up: language 5 speech", kLocalisedAliasTargets[2][0], "sound\\speech_5\\", C),
    DatumText("start-up: language 5 menu text", kLocalisedAliasTargets[2][1], "ui\\text_5\\", C),
    DatumText("start-up: language 5 menu images", kLocalisedAliasTargets[2][2], "ui\\images_5\\", C),
    DatumText("start-up: language 5 movies", kLocalisedAliasTargets[2][3], "movies_5\\", C),
    DatumText("start-up: language 5 announcer", kLocalisedAliasTargets[2][4], "sound\\announcer_5\\", C),
    DatumText("start-up: text table file", kTextTableName, "title.xml", C),
    DatumText("start-up: direct-match key", kMatchFromFileKey, "matchfromfile", C),
    DatumText("start-up: optional archive", kStartupArchivePath, "data.zip", C),
    DatumText("start-up: loading display", kStartupLoadingDefinition, "startscreen", C),
    DatumText("start-up: loading sequence", kStartupLoadingSequence, "loadstart", C),
};
// A text with its terminator must end before the next address in use. The archive path at
// 0x8200dea4 has 12 bytes before the direct-match key at 0x8200deb0, and "data.zip" takes 9 of
// them. The key has 16 bytes before the text table name, and "matchfromfile" takes 14. A longer
// name needs a new address in title_startup.h, which InitTitle then follows by itself because it
// uses the same constants.
TITLE_DATA_TABLE(kTitleStartupData);

}  // namespace

}  // namespace title
