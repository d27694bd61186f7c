/*
 * Copies five rows of a constant table into the team's spots, then adjusts them in place for modes
 * 1 and 2. The mode, the side and the flag select the rows, and the flag also decides whether a
 * chosen member is looked up. The adjustments work on x values already multiplied by the match
 * direction, so they must follow the copy.
 */
#include "generated/default/sim/team_positions.h"

#include "generated/default/match/match_record.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/team_step_data.h"

namespace title {
namespace {

namespace td = team_step_data;

// A row is three floats, 12 bytes: row 5, i 2, field 1 reads at byte 12 * 7 + 4 = 88.
float RowValue(int32_t row, int32_t i, int32_t field) {
    return LoadF32(td::kTeamPositionTable + 12 * uint32_t(row + i) + 4 * uint32_t(field));
}

}  // namespace

void ComputeTeamPositions(Guest& g, GuestPtr<Team> team, int32_t mode, uint32_t flag, uint32_t reference) {
    const bool flagged = uint8_t(flag) != 0;
    // A mode beyond the tables names no rows and no chosen member: the spots stay.
    if (mode < 0 || mode >= td::kPlacementModes) {
        team->chosen_member = -1;
        return;
    }
    const float origin = LoadF32(td::kFloatOrigin);
    // In mode 0 side 1 starts at row 5; in the other modes a clear flag selects the second five
    // rows of the mode's block.
    const int32_t first_row = mode == 0 ? kTeamPlayers * int32_t(team->side)
                                        : td::kRowsPerMode * mode + (flagged ? 0 : kTeamPlayers);
    const float direction = mode == 0 ? 0.0f : sim_calls::GetFloat52(g, team->match);
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const float x = RowValue(first_row, i, 0);
        team->spots[i][0] = mode == 0 ? x : x * direction;
        team->spots[i][1] = RowValue(first_row, i, 1);
        team->spots[i][2] = origin;
    }
    int32_t chosen = -1;
    if (flagged) {
        chosen = int32_t(Load32(td::kTeamSlotChoiceTable + 4 * uint32_t(mode)));
        // The member is read back as an index of the five players.
        if (chosen < 0 || chosen >= kTeamPlayers) chosen = -1;
    }
    team->chosen_member = chosen;

    const float reverse = LoadF32(td::kReverseFactor);
    if (mode == 2) {
        const GuestPtr<Match> match(team->match);
        const float point_x = match->restart_spot_candidate[0];
        const float point_y = match->restart_spot_candidate[1];
        for (auto& spot : team->spots) {
            spot[0] = float(spot[0]) + point_x;
            if (point_y < origin) spot[1] = float(spot[1]) * reverse;
        }
    }
    if (mode == 1) {
        // The reference is read in this mode alone, so the other modes do not depend on it.
        const GuestPtr<be<float>> ref(reference);
        const float ref_x = ref[0];
        for (int32_t i = 0; i < kTeamPlayers; ++i) {
            float x = team->spots[i][0];
            // The two tests need ref_x on opposite sides of the origin, so at most one flips x; a
            // ref_x exactly at the origin flips none.
            if (x > origin && ref_x < origin) x = x * reverse;
            if (x < origin && ref_x > origin) x = x * reverse;
            team->spots[i][0] = x;
            // With chosen at -1 no index matches and every spot keeps its table y.
            if (i == chosen) team->spots[i][1] = float(ref[1]);
        }
    }
}
TITLE_FUNCTION(0x8209a698, ComputeTeamPositions);

}  // namespace title
