// The image values of the team step's constants, spots and texts that no other
// table writes. Every value here is ours (court in metres, centre at 0, x along
// the length, clock in seconds left): the title's own come with its image.

#include "generated/default/sim/team_step_data.h"

#include <array>

#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;
using namespace team_step_data;

struct Spot {
    float x, y;
};

// Groups of five spots, in the order of the rows they fill. Tip-off: side 0
// then side 1. Restart (x in the attack frame): the flagged team, then the
// other. Spot shifted along the court: the same.
constexpr Spot kTipOff[10] = {{-0.5f, 0.0f}, {-3.0f, 2.0f}, {-3.0f, -2.0f}, {-6.0f, 3.0f}, {-6.0f, -3.0f},
                              {0.5f, 0.0f},  {3.0f, -2.0f}, {3.0f, 2.0f},   {6.0f, -3.0f}, {6.0f, 3.0f}};
// The restart is taken from the end line the restarting side defends (its
// reference point, x 14 on that side), and every spot is turned to that side.
// The taker starts a step inside the line and walks out to it; its
// teammates wait in their back court to take the throw; the other side
// stands off toward the far half. Spots around the centre put the taker
// thirteen metres from the line with the other side's five in between,
// and neither could pass the other.
constexpr Spot kRestart[10] = {{-13.0f, 0.0f}, {-10.0f, 3.0f}, {-10.0f, -3.0f}, {-7.0f, 4.5f},
                               {-7.0f, -4.5f}, {-6.0f, 0.0f},  {-5.0f, 3.0f},   {-5.0f, -3.0f},
                               {-2.0f, 4.5f},  {-2.0f, -4.5f}};
constexpr Spot kShifted[10] = {{0.0f, 0.0f}, {1.0f, 2.0f},  {1.0f, -2.0f}, {-2.0f, 3.0f}, {-2.0f, -3.0f},
                               {1.0f, 1.5f}, {1.0f, -1.5f}, {2.0f, 2.5f},  {2.0f, -2.5f}, {-3.0f, 0.0f}};

// Awarded attempts (x in the attack frame, the rim at 12.6): the taker on
// the free-throw line, his four teammates behind the lane's upper spots and
// out on the wings, the other side nearest the basket along the lane. The
// taker's spot is the one of his team position, so each of the five
// formations puts a different member on the line.
constexpr Spot kAttemptLine = {8.2f, 0.0f};
constexpr Spot kAttemptTeammates[4] = {{9.8f, 2.3f}, {9.8f, -2.3f}, {5.5f, 3.5f}, {5.5f, -3.5f}};
constexpr Spot kAttemptOpponents[5] = {
    {11.3f, 2.3f}, {11.3f, -2.3f}, {8.6f, 2.6f}, {8.6f, -2.6f}, {5.8f, 0.0f}};
constexpr int32_t kAttemptFormations = 5;

constexpr auto AttemptSpots(int32_t taker) {
    std::array<Spot, 10> spots{};
    for (int32_t i = 0, mate = 0; i < 5; ++i)
        spots[size_t(i)] = i == taker ? kAttemptLine : kAttemptTeammates[mate++];
    for (int32_t i = 0; i < 5; ++i) spots[size_t(5 + i)] = kAttemptOpponents[i];
    return spots;
}

// First row of each group of ten.
constexpr int32_t kTipOffRow = 0;
constexpr int32_t kRestartRow = 15;
constexpr int32_t kShiftedRow = 30;
constexpr int32_t kFirstAttemptRow = 45;

constexpr uint32_t RowAddress(int32_t row) { return kTeamPositionTable + 12 * uint32_t(row); }

constexpr auto BuildSpotRows() {
    std::array<TitleDatum, (3 + kAttemptFormations) * 10 * 3> rows{};
    size_t n = 0;
    const auto add = [&](const auto& spots, int32_t first) {
        for (int32_t i = 0; i < 10; ++i) {
            const uint32_t at = RowAddress(first + i);
            rows[n++] = DatumF32("team spots: x", at, spots[i].x, C);
            rows[n++] = DatumF32("team spots: y", at + 4, spots[i].y, C);
            rows[n++] = DatumF32("team spots: height", at + 8, 0.0f, C);
        }
    };
    add(kTipOff, kTipOffRow);
    add(kRestart, kRestartRow);
    add(kShifted, kShiftedRow);
    for (int32_t p = 0; p < kAttemptFormations; ++p)
        add(AttemptSpots(p), kFirstAttemptRow + kRowsPerMode * p);
    return rows;
}

constexpr auto kSpotRows = BuildSpotRows();

constexpr TitleDatum kTeamStepData[] = {
    DatumF32("teammate choice: phase-5 ball line", kPhase5BallLine, 6.0f, C),
    DatumU32("team spots: chosen member, tip-off", kTeamSlotChoiceTable, 0, C),
    DatumU32("team spots: chosen member, restart", kTeamSlotChoiceTable + 4, 0, C),
    DatumU32("team spots: chosen member, shifted", kTeamSlotChoiceTable + 8, 0, C),
    // Each attempt formation hands the ball to the member of its team position.
    DatumU32("team spots: chosen member, attempts of position 0", kTeamSlotChoiceTable + 12, 0, C),
    DatumU32("team spots: chosen member, attempts of position 1", kTeamSlotChoiceTable + 16, 1, C),
    DatumU32("team spots: chosen member, attempts of position 2", kTeamSlotChoiceTable + 20, 2, C),
    DatumU32("team spots: chosen member, attempts of position 3", kTeamSlotChoiceTable + 24, 3, C),
    DatumU32("team spots: chosen member, attempts of position 4", kTeamSlotChoiceTable + 28, 4, C),
    DatumText("line-up: no free entry", kNoFreeEntryMessage, "line-up: no entry left to fill a slot", C),
    DatumF32("line-up: late clock", kLineupLateClock, 120.0f, C),
    DatumF32("line-up: fatigue scale", kLineupFatigueScale, 1.0f, C),
    DatumF32("line-up: score per foul", kLineupFoulWeight, 0.1f, C),
    DatumF32("line-up: penalised level bound", kLineupFloat8Limit, 0.5f, C),
    DatumF32("line-up: penalised level penalty", kLineupFloat8Penalty, 0.25f, C),
    DatumF32("line-up: late first-player score", kLongBallLevel, 0.5f, C),
    DatumF32("team step: late trailing clock", kTrailClockHigh, 60.0f, C),
    DatumF32("team step: advance line", kAdvanceLine, 0.0f, C),
    DatumText("team step: phase 7", kPhase7Format, "team: phase 7\n", C),
    DatumF32("set play: set-up line", kSetupLine, 9.0f, C),
};

TITLE_DATA_TABLE(kSpotRows);
TITLE_DATA_TABLE(kTeamStepData);

}  // namespace
}  // namespace title
