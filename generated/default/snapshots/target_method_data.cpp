// The image values of the hold, direct-target, waypoint and play-phase action
// methods' constants and formation points.

#include "generated/default/snapshots/target_method_data.h"

#include <array>
#include <utility>

#include "generated/default/title_data.h"

namespace title {
namespace {

namespace tdata = target_method_data;
using data_origin::C;

// Points lie row after row, 12 bytes each, with x, y and height four bytes apart. Row 2, place 3,
// axis 1 is point 2 * 5 + 3 = 13, so its word is 13 * 12 + 4 = 160 bytes into the table. Nothing
// checks the range: place 5 of one row would land on place 0 of the next.
constexpr uint32_t FormationPoint(int32_t row, int32_t place, int32_t axis) {
    return tdata::kFormationTable +
           tdata::kFormationEntrySize * uint32_t(row * tdata::kLineupPlaces + place) + 4 * uint32_t(axis);
}

// One row of five (x, y) points; heights are zero.
struct FormationRowPoints {
    // The two arrays share their index: x[k] and y[k] together make the point of lineup place k.
    float x[tdata::kLineupPlaces];
    float y[tdata::kLineupPlaces];
};
// Row 4 is row 1 with the sign of every y turned, so a change to one needs the same change in the
// other to keep them mirrored. A new row also needs a larger kFormationRows and a new upper bound
// in the range message.
constexpr FormationRowPoints kFormationPoints[tdata::kFormationRows] = {
    {{6.0f, 9.0f, 10.0f, 11.5f, 11.5f}, {0.0f, -4.0f, 4.0f, -2.0f, 2.0f}},
    {{5.0f, 8.0f, 8.0f, 12.0f, 12.0f}, {0.0f, -5.5f, 5.5f, -3.0f, 3.0f}},
    {{7.0f, 7.0f, 10.5f, 12.5f, 10.5f}, {-3.0f, 3.0f, -6.0f, 0.0f, 6.0f}},
    {{4.0f, 9.5f, 9.5f, 11.0f, 13.0f}, {0.0f, -6.5f, 6.5f, 0.0f, -1.5f}},
    {{5.0f, 8.0f, 8.0f, 12.0f, 12.0f}, {0.0f, 5.5f, -5.5f, 3.0f, -3.0f}},
};

// Names that share an address have a single row here, so changing 2.0 for the spread also moves
// the catch height. The draw scale and the attack point scale are both 0.001 but are separate
// words and can change apart. The texts must fit their places: with the terminator they take 22 of
// 32 and 37 of 64 bytes.
constexpr TitleDatum kActionMethodData[] = {
    DatumF32("action methods: spread", tdata::kSpread, 2.0f, C),
    DatumF32("action methods: sideline y low", tdata::kSideLow, -6.5f, C),
    DatumF32("action methods: sideline y high", tdata::kSideHigh, 6.5f, C),
    DatumF32("action methods: band high", tdata::kBandHigh, 0.5f, C),
    DatumF32("action methods: band low", tdata::kBandLow, -0.5f, C),
    DatumF32("action methods: draw scale", tdata::kDrawScale, 0.001f, C),
    DatumF32("action methods: random waypoint y low, positive side", tdata::kYLowPos, 1.0f, C),
    DatumF32("action methods: random waypoint y high, positive side", tdata::kYHighPos, 7.0f, C),
    DatumF32("action methods: random waypoint y low, other side", tdata::kYLowNeg, -7.0f, C),
    DatumF32("action methods: random waypoint y high, other side", tdata::kYHighNeg, -1.0f, C),
    DatumF32("action methods: random waypoint x high, ball near", tdata::kXHighBall, 12.0f, C),
    DatumF32("action methods: random waypoint x high, others", tdata::kXHighOther, 13.0f, C),
    DatumF32("action methods: lane y positive", tdata::kLanePos, 4.0f, C),
    DatumF32("action methods: lane y negative", tdata::kLaneNeg, -4.0f, C),
    DatumF32("action methods: random waypoint depth", tdata::kRandomWaypointDepth, 8.0f, C),
    DatumF32("action methods: swing", tdata::kSwing, 4.0f, C),
    DatumF32("action methods: pursuit x min", tdata::kPursuitXMin, -13.0f, C),
    DatumF32("action methods: sideline x max", tdata::kSidelineXMax, 13.0f, C),
    DatumF32("action methods: open-spot high trigger", tdata::kEdgeTriggerHigh, 12.0f, C),
    DatumF32("action methods: near lead time", tdata::kNearLeadTime, 0.1f, C),
    DatumF32("action methods: chase lead time", tdata::kChaseLeadTime, 0.5f, C),
    DatumF32("action methods: catch radius squared", tdata::kCatchRadiusSq, 1.0f, C),
    DatumF32("action methods: catch low", tdata::kCatchLow, 0.5f, C),
    DatumF32("action methods: catch high", tdata::kCatchHigh, 2.5f, C),
    DatumF32("action methods: attack point scale", tdata::kAttackScale, 0.001f, C),
    DatumF32("action methods: attack point depth", tdata::kAttackDepth, 13.0f, C),
    DatumF32("action methods: attack point width", tdata::kAttackWidth, 7.0f, C),
    DatumF32("action methods: claim delay", tdata::kClaimDelay, 1.0f, C),
    DatumText("action methods: resume message", tdata::kResumeMessage, "action: play resumes\n", C),
    DatumText("action methods: formation row out of range", tdata::kFormationRowMessage,
              "action: formation row %d is not 0..4", C),
};

// The 25 formation points, x and y of each (heights stay zero in the region).
template <size_t... I>
constexpr auto FormationData(std::index_sequence<I...>) {
    // Five rows of five places make n = 25, and each point gives two data rows, hence the array of
    // 50.
    constexpr int32_t n = tdata::kFormationRows * tdata::kLineupPlaces;
    // The two expansions list the 25 x values first and then the 25 y values. The division gives
    // the row and the remainder the place: I = 13 is row 2, place 3, which yields x 12.5 and y 0.
    // The address and the value must use the same split, or points would end up in other places.
    return std::array<TitleDatum, 2 * n>{
        DatumF32("action methods: formation x",
                 FormationPoint(int32_t(I) / tdata::kLineupPlaces, int32_t(I) % tdata::kLineupPlaces, 0),
                 kFormationPoints[I / tdata::kLineupPlaces].x[I % tdata::kLineupPlaces], C)...,
        DatumF32("action methods: formation y",
                 FormationPoint(int32_t(I) / tdata::kLineupPlaces, int32_t(I) % tdata::kLineupPlaces, 1),
                 kFormationPoints[I / tdata::kLineupPlaces].y[I % tdata::kLineupPlaces], C)...,
    };
}
// The sequence supplies I = 0 to 24, and constexpr has the whole table built at compile time.
constexpr auto kFormationData =
    FormationData(std::make_index_sequence<tdata::kFormationRows * tdata::kLineupPlaces>());

TITLE_DATA_TABLE(kActionMethodData);
TITLE_DATA_TABLE(kFormationData);

}  // namespace
}  // namespace title
