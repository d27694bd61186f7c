/*
 * Supplies the contents of the substitution scene's text block as one table of title data: element
 * ids, print formats, animation names and one narrow diagnostic. An entry takes its address from
 * the text's enum value, so code that uses the same enum value finds the text without searching
 * the table. The order of the entries here therefore carries no meaning, while the order of the
 * enum does.
 */
#include "generated/default/menus/substitution_texts.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using data_origin::C;
constexpr uint32_t S(SubstitutionText text) { return SubstitutionTextAddress(text); }

// Rows 0 to 4 carry the SubRow ids and rows 5 to 9 the SubBench ids, so the bench starts at row 5.
// That row has enum value 3 + 5 = 8 and lies 8 * 64 = 512 bytes into the block. A wide text must
// fit its 64-byte slot: 31 UTF-16 units and a terminator at most.
const TitleDatum kSubstitutionTexts[] = {
    DatumWide("substitution: header A id", S(SubstitutionText::kHeaderAId), u"SubTeamCode", C),
    DatumWide("substitution: header B id", S(SubstitutionText::kHeaderBId), u"SubTeamCodeShadow", C),
    DatumWide("substitution: header C id", S(SubstitutionText::kHeaderCId), u"SubTeamTitle", C),
    DatumWide("substitution: row 0 id", S(SubstitutionRowId(0)), u"SubRow0", C),
    DatumWide("substitution: row 1 id", S(SubstitutionRowId(1)), u"SubRow1", C),
    DatumWide("substitution: row 2 id", S(SubstitutionRowId(2)), u"SubRow2", C),
    DatumWide("substitution: row 3 id", S(SubstitutionRowId(3)), u"SubRow3", C),
    DatumWide("substitution: row 4 id", S(SubstitutionRowId(4)), u"SubRow4", C),
    DatumWide("substitution: row 5 id", S(SubstitutionRowId(5)), u"SubBench0", C),
    DatumWide("substitution: row 6 id", S(SubstitutionRowId(6)), u"SubBench1", C),
    DatumWide("substitution: row 7 id", S(SubstitutionRowId(7)), u"SubBench2", C),
    DatumWide("substitution: row 8 id", S(SubstitutionRowId(8)), u"SubBench3", C),
    DatumWide("substitution: row 9 id", S(SubstitutionRowId(9)), u"SubBench4", C),
    DatumWide("substitution: back id", S(SubstitutionText::kBackId), u"SubBack", C),
    DatumWide("substitution: header A format", S(SubstitutionText::kHeaderAFormat), u"%s", C),
    DatumWide("substitution: header B format", S(SubstitutionText::kHeaderBFormat), u"%s", C),
    DatumWide("substitution: header C format", S(SubstitutionText::kHeaderCFormat), u"%s LINEUP", C),
    DatumWide("substitution: name format", S(SubstitutionText::kNameFormat), u"%s %s", C),
    DatumWide("substitution: number format", S(SubstitutionText::kNumberFormat), u"%d", C),
    DatumWide("substitution: pick animation", S(SubstitutionText::kPickAnimation), u"pick", C),
    DatumWide("substitution: marked animation", S(SubstitutionText::kMarkedAnimation), u"marked", C),
    DatumWide("substitution: unmarked animation", S(SubstitutionText::kUnmarkedAnimation), u"unmarked", C),
    DatumWide("substitution: clear animation", S(SubstitutionText::kClearAnimation), u"clear", C),
    DatumText("substitution: no init data", S(SubstitutionText::kNoInitData), "substitution: no init data",
              C),
};
TITLE_DATA_TABLE(kSubstitutionTexts);
}  // namespace

}  // namespace title
