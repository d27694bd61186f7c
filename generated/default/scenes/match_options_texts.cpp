/*
 * Supplies the starting values of the match options scene: five float factors, then the child
 * identifiers, string keys, formats and file name in 64-byte slots. Two helpers turn a child
 * number or an enum value into a slot address, and both count from the same start. The option-1
 * item text words get no entry, because the scene fills them when it starts up.
 */
#include "generated/default/scenes/match_options_texts.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using data_origin::C;
using namespace match_options_data;
// The texts after the children start at position 19, so kOption1Key0 lies at 0x100 + 19 * 64 =
// 0x5C0 from the base.
constexpr uint32_t T(MatchOptionsText text) { return MatchOptionsTextAddress(text); }
// The child number must stay below kMatchOptionsChildren: Id(18) is the last identifier, and
// Id(19) would already be the slot of kOption1Key0.
constexpr uint32_t Id(uint32_t child) { return MatchOptionsChildId(child); }

// The three list factors are adjacent floats at offsets 0, 4 and 8, so a list index times 4 finds
// its factor. The schedule factors follow at 0x0C and 0x10 and must not be reached through that
// index. The numbers given to Id follow the scene's field order, so a new child means renumbering
// the entries after it and raising kMatchOptionsChildren. Each wide text may have at most 31
// characters, or it would run into the next slot.
const TitleDatum kMatchOptionsData[] = {
    DatumF32("match options: factor 0", kFactorConstants, 1.0f, C),
    DatumF32("match options: factor 1", kFactorConstants + 4, 1.5f, C),
    DatumF32("match options: factor 2", kFactorConstants + 8, 2.0f, C),
    DatumF32("match options: schedule factor K1", kScheduleFactorK1, 0.1f, C),
    DatumF32("match options: schedule factor K2", kScheduleFactorK2, 0.5f, C),
    DatumWide("match options: first team name id", Id(0), u"OptTeamA", C),
    DatumWide("match options: second team name id", Id(1), u"OptTeamB", C),
    DatumWide("match options: side list id", Id(2), u"OptSide", C),
    DatumWide("match options: factor list id", Id(3), u"OptFactor", C),
    DatumWide("match options: option list 1 id", Id(4), u"OptList1", C),
    DatumWide("match options: option list 2 id", Id(5), u"OptList2", C),
    DatumWide("match options: option list 3 id", Id(6), u"OptList3", C),
    DatumWide("match options: option list 4 id", Id(7), u"OptList4", C),
    DatumWide("match options: confirm button id", Id(8), u"OptConfirm", C),
    DatumWide("match options: first member panel id", Id(9), u"OptMember1", C),
    DatumWide("match options: first member name A id", Id(10), u"OptMember1NameA", C),
    DatumWide("match options: first member name B id", Id(11), u"OptMember1NameB", C),
    DatumWide("match options: second member panel id", Id(12), u"OptMember2", C),
    DatumWide("match options: second member name A id", Id(13), u"OptMember2NameA", C),
    DatumWide("match options: second member name B id", Id(14), u"OptMember2NameB", C),
    DatumWide("match options: gamer card button id", Id(15), u"OptGamerCard", C),
    DatumWide("match options: leave button id", Id(16), u"OptLeave", C),
    DatumWide("match options: first member indicator id", Id(17), u"OptIndicator1", C),
    DatumWide("match options: second member indicator id", Id(18), u"OptIndicator2", C),
    DatumWide("match options: option 1 item key 0", T(MatchOptionsText::kOption1Key0), u"OPT_PACE_SLOW", C),
    DatumWide("match options: option 1 item key 1", T(MatchOptionsText::kOption1Key1), u"OPT_PACE_NORMAL", C),
    DatumWide("match options: option 1 item key 2", T(MatchOptionsText::kOption1Key2), u"OPT_PACE_FAST", C),
    DatumWide("match options: schedule factor key", T(MatchOptionsText::kScheduleFactorKey),
              u"OPT_FACTOR_SEASON", C),
    DatumWide("match options: online factor key", T(MatchOptionsText::kOnlineFactorKey), u"OPT_FACTOR_ONLINE",
              C),
    DatumWide("match options: mode 2 factor key", T(MatchOptionsText::kMode2FactorKey), u"OPT_FACTOR_FIXED",
              C),
    DatumWide("match options: leave key", T(MatchOptionsText::kLeaveKey), u"OPT_LEAVE", C),
    DatumWide("match options: first team format", T(MatchOptionsText::kFirstTeamFormat), u"%s", C),
    DatumWide("match options: second team format", T(MatchOptionsText::kSecondTeamFormat), u"%s", C),
    DatumWide("match options: indicator text 1", T(MatchOptionsText::kIndicatorText1), u"READY", C),
    DatumWide("match options: indicator text 2", T(MatchOptionsText::kIndicatorText2), u"TALKING", C),
    DatumWide("match options: next scene file", T(MatchOptionsText::kNextSceneFile), u"matchstart.scn", C),
};
TITLE_DATA_TABLE(kMatchOptionsData);
}  // namespace

}  // namespace title
