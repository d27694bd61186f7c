/*
 * Supplies the starting values of the leaderboard screen's title data: three doubles that time the
 * read request, then the texts, each in a slot of its own. Code elsewhere reaches an entry by
 * address, through the constants and the LeaderboardText enum of the header, so the table and the
 * header must change together. The shared globals and the list output buffers lie in the same
 * block but get no entry here.
 */
#include "generated/default/scenes/leaderboard_texts.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using data_origin::C;
using namespace leaderboard_data;
// The slot address follows from the enum position: kList2Id is 2, so it lies at kLeaderboardTexts
// + 2 * 64. Inserting an enumerator moves every later text. A slot holds 31 wide characters and a
// terminator.
constexpr uint32_t T(LeaderboardText text) { return LeaderboardTextAddress(text); }

// With 27 texts the slots end at 0x400 + 27 * 64 = 0xAC0, inside the block's 0x1000 bytes.
static_assert(T(LeaderboardText::kCount) <= kLeaderboardDataBase + 0x1000);
// The team text takes 2 * 55 = 110 bytes from 0x1E0 and ends at 0x24E, before the full list's
// buffers at 0x300.
static_assert(kResultListTeamText + 2 * kListTeamTextChars <= kFullListBuffers.column0);
// The last column buffer ends at 0x3A0 + 64 = 0x3E0, so a full column text cannot run into the
// first identifier at 0x400.
static_assert(kFullListBuffers.column2 + 2 * kListColumnChars <= kLeaderboardTexts);

// The marker must stay below the threshold: -1.0e9 is under -1.0e8 and so reads as not armed,
// while a clock time of zero or more lies far above both.
const TitleDatum kLeaderboardTextData[] = {
    DatumF64("leaderboards: not-armed marker", kNotArmedMarker, -1.0e9, C),
    DatumF64("leaderboards: not-armed threshold", kNotArmedThreshold, -1.0e8, C),
    DatumF64("leaderboards: read debounce delay", kReadDebounceDelay, 0.4, C),
    DatumWide("leaderboards: list 0 id", T(LeaderboardText::kList0Id), u"RankList0", C),
    DatumWide("leaderboards: list 1 id", T(LeaderboardText::kList1Id), u"RankList1", C),
    DatumWide("leaderboards: list 2 id", T(LeaderboardText::kList2Id), u"RankList2", C),
    DatumWide("leaderboards: list 3 id", T(LeaderboardText::kList3Id), u"RankList3", C),
    DatumWide("leaderboards: fifth child id", T(LeaderboardText::kFifthChildId), u"BoardFrame", C),
    DatumWide("leaderboards: pending indicator id", T(LeaderboardText::kPendingIndicatorId), u"Loading", C),
    DatumWide("leaderboards: gamer card button id", T(LeaderboardText::kGamerCardButtonId), u"GamerCard", C),
    DatumText("leaderboards: no init data", T(LeaderboardText::kNoInitData),
              "leaderboard scene: no init data", C),
    DatumWide("leaderboards: tab animation id", T(LeaderboardText::kTabAnimationId), u"FilterMode", C),
    DatumWide("leaderboards: mode 0 animation", T(LeaderboardText::kMode0Animation), u"Overall", C),
    DatumWide("leaderboards: mode 1 animation", T(LeaderboardText::kMode1Animation), u"Friends", C),
    DatumWide("leaderboards: mode 2 animation", T(LeaderboardText::kMode2Animation), u"AroundMe", C),
    DatumText("leaderboards: other key", T(LeaderboardText::kOtherKey), "leaderboard tabs: key %x", C),
    DatumWide("leaderboards: title text id", T(LeaderboardText::kTitleTextId), u"TeamTitle", C),
    DatumWide("leaderboards: view text id", T(LeaderboardText::kViewTextId), u"ViewText", C),
    DatumWide("leaderboards: label 1 id", T(LeaderboardText::kLabel1Id), u"TeamLabel1", C),
    DatumWide("leaderboards: label 2 id", T(LeaderboardText::kLabel2Id), u"TeamLabel2", C),
    DatumWide("leaderboards: team list id", T(LeaderboardText::kTeamListId), u"TeamList", C),
    DatumWide("leaderboards: view key", T(LeaderboardText::kViewKey), u"LB_VIEW", C),
    DatumWide("leaderboards: label key", T(LeaderboardText::kLabelKey), u"LB_TEAM_LABEL", C),
    DatumWide("leaderboards: view number format", T(LeaderboardText::kViewNumberFormat), u"%d", C),
    DatumWide("leaderboards: placeholder format", T(LeaderboardText::kPlaceholderFormat), u"-", C),
    DatumWide("leaderboards: number format", T(LeaderboardText::kNumberFormat), u"%I64d", C),
    DatumWide("leaderboards: gamer tag placeholder key", T(LeaderboardText::kGamerTagPlaceholderKey),
              u"LB_LOADING", C),
    DatumText("leaderboards: gamer tag placeholder format", T(LeaderboardText::kGamerTagPlaceholderFormat),
              "%S", C),
    DatumText("leaderboards: gamer tag format", T(LeaderboardText::kGamerTagFormat), "%.16s", C),
    DatumText("leaderboards: bad column", T(LeaderboardText::kBadColumn), "leaderboard list: column %d", C),
};
TITLE_DATA_TABLE(kLeaderboardTextData);
}  // namespace

}  // namespace title
