// The overlay's two substitution boards: five rows of player pairs per side,
// the board title and the board's show animation.

#include "generated/default/scenes/hud_panel_text.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/sdk/xui/xui_framework.h"

namespace title {

namespace {

// Also fixes the size of the pair array: five rows of two players make ten values.
constexpr int32_t kBoardRows = 5;
// Marks an unfilled place in a pair; FillBoard passes over a row that has it on either side.
constexpr int32_t kNoPlayer = 99;
constexpr int32_t kJerseyChars = 4;
constexpr int32_t kRowTeamChars = 55;

// Works out where the children of one row start, then looks each one up. For side 1, row 2 the
// offsets from the four bases are 14 for pictures, 56 for names, 28 for numbers and 14 for teams.
SubstitutionRowElements RowElements(GuestPtr<HudSceneObject> hud, uint32_t side, uint32_t row) {
    using namespace hud_child;
    auto c = [&](uint32_t i) { return uint32_t(hud->Child(i)); };
    // The side strides are the row strides times five (2, 8 and 4 children a row give 10, 40 and
    // 20), so they must change together with kBoardRows.
    const uint32_t pictures = kRowPictures + 10 * side + 2 * row;
    const uint32_t names = kRowNames + 40 * side + 8 * row;
    const uint32_t numbers = kRowNumbers + 20 * side + 4 * row;
    const uint32_t teams = kRowTeams + 10 * side + 2 * row;
    // Filled by position, so the order must match the fields of SubstitutionRowElements: the first
    // player's picture, names, number and team, then the same for the second.
    return {c(pictures),
            {c(names), c(names + 1)},
            {c(names + 2), c(names + 3)},
            {c(numbers), c(numbers + 1)},
            c(teams),
            c(pictures + 1),
            {c(names + 4), c(names + 5)},
            {c(names + 6), c(names + 7)},
            {c(numbers + 2), c(numbers + 3)},
            c(teams + 1)};
}

void SetNameTexts(uint32_t const (&elements)[2], uint32_t text) {
    xui::UiSetControlText(elements[0], text);
    xui::UiSetControlText(elements[1], text);
}

// Fills the rows in use, hides the rest, then writes the title and starts the animations for one
// side's board.
void FillBoard(Guest& g, uint32_t object, uint32_t side, int32_t count,
               const int32_t (&pairs)[2 * kBoardRows]) {
    GuestPtr<HudSceneObject> hud(object);
    const uint32_t board = side == 0 ? hud_child::kBoard0 : hud_child::kBoard1;
    // A count outside 1 to 5 leaves the rows as they are, but the title, the animations and the
    // busy flag below still follow.
    if (count >= 1 && count <= kBoardRows) {
        for (int32_t r = 0; r < count; ++r) {
            const int32_t first = pairs[2 * r];
            const int32_t second = pairs[2 * r + 1];
            if (first == kNoPlayer || second == kNoPlayer) continue;
            // FillSubstitutionRow takes a flag that is 1 for side 0, the reverse of the side
            // index. The row elements are the five children right after the board itself.
            HudScene::FillSubstitutionRow(g, object, side == 0 ? 1u : 0u, hud->Child(board + 1 + uint32_t(r)),
                                          first, second, RowElements(hud, side, uint32_t(r)));
        }
        // With a count of 3 this hides rows 3 and 4, which a longer earlier board may have left
        // showing.
        for (int32_t r = count; r < kBoardRows; ++r)
            xui::UiSendShowMessage(g, hud->Child(board + 1 + uint32_t(r)), 0);
    }
    SetHudTeamText(g, hud->Child(hud_child::kBoardTitle + side), HudSideTeamRecord(g, side),
                   side == 0 ? HudText::kTeamFormat1 : HudText::kTeamFormat2, kRowTeamChars);
    PlayHudAnimation(g, hud->Child(board), HudText::kBoardShow, 1);
    PlayHudAnimation(g, hud->Child(hud_child::kBoardFrame), HudText::kBoardShow, 1);
    hud->busy[side == 0 ? kHudBoardFlag0 : kHudBoardFlag1] = 1;
}

}  // namespace

// The row is shown even when neither player is found. The picture calls stand outside the null
// checks, so they are made for a missing player too.
void HudScene::FillSubstitutionRow(Guest& g, uint32_t, uint32_t side0, uint32_t row, int32_t first,
                                   int32_t second, const SubstitutionRowElements& e) {
    // A missing team entry or player leaves the texts that need it as they are.
    GuestPtr<RosterTeam> team = HudSideTeamEntry(g, side0 != 0 ? 0u : 1u);
    GuestPtr<RosterPlayer> p = HudTeamPlayer(team, first);
    GuestPtr<RosterPlayer> q = HudTeamPlayer(team, second);
    xui::UiSendShowMessage(g, row, 1);
    SetHudPlayerPicture(g, e.first_picture, p);
    SetHudPlayerPicture(g, e.second_picture, q);
    if (p) {
        SetNameTexts(e.first_first_name, p.At(&RosterPlayer::first_name).address());
        SetNameTexts(e.first_last_name, p.At(&RosterPlayer::last_name).address());
    }
    if (q) {
        SetNameTexts(e.second_first_name, q.At(&RosterPlayer::first_name).address());
        SetNameTexts(e.second_last_name, q.At(&RosterPlayer::last_name).address());
    }
    if (p) SetHudNumberText(g, p->jersey, kJerseyChars, e.first_number[0], e.first_number[1]);
    if (q) SetHudNumberText(g, q->jersey, kJerseyChars, e.second_number[0], e.second_number[1]);
    SetHudTeamText(g, e.team_a, team, HudText::kTeamFormat4, kRowTeamChars);
    SetHudTeamText(g, e.team_b, team, HudText::kTeamFormat4, kRowTeamChars);
}

// Packs the loose arguments back into first and second pairs, row by row, and fixes the side to 0.
void HudScene::FillSubstitutionBoardSide0(Guest& g, uint32_t object, int32_t count, int32_t first0,
                                          int32_t second0, int32_t first1, int32_t second1, int32_t first2,
                                          int32_t second2, int32_t first3, int32_t second3, int32_t first4,
                                          int32_t second4) {
    FillBoard(g, object, 0, count,
              {first0, second0, first1, second1, first2, second2, first3, second3, first4, second4});
}

void HudScene::FillSubstitutionBoardSide1(Guest& g, uint32_t object, int32_t count, int32_t first0,
                                          int32_t second0, int32_t first1, int32_t second1, int32_t first2,
                                          int32_t second2, int32_t first3, int32_t second3, int32_t first4,
                                          int32_t second4) {
    FillBoard(g, object, 1, count,
              {first0, second0, first1, second1, first2, second2, first3, second3, first4, second4});
}

}  // namespace title
