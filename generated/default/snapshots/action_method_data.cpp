// The image values of the hold, direct-target, waypoint and play-phase action
// methods' constants and formation points.

#include "generated/default/snapshots/action_method_data.h"

#include <array>
#include <utility>

#include "generated/default/title_data.h"

namespace title {
namespace {

namespace amd = action_method_data;
using data_origin::C;

// Entries run row by row, and each axis takes 4 bytes within its entry. Row 1, place 2, axis 1 is
// entry 1 * 5 + 2 = 7, so its address is the table start plus 7 entry sizes plus 4. Nothing checks
// the range: place 5 of row 0 would land on place 0 of row 1.
constexpr uint32_t FormationPoint(int32_t row, int32_t place, int32_t axis) {
    return amd::kFormationTable + amd::kFormationEntrySize * uint32_t(row * amd::kLineupPlaces + place) +
           4 * uint32_t(axis);
}

// One row of five (x, y) points; heights are zero.
struct FormationRowPoints {
    // The two arrays run in parallel: x[i] and y[i] together are the point of lineup place i, so
    // reordering one means reordering the other.
    float x[amd::kLineupPlaces];
    float y[amd::kLineupPlaces];
};
// Row 4 is row 1 mirrored across y = 0: both keep the same x values, and place 1 is (8, -5.5) in
// one and (8, 5.5) in the other. An edit to either breaks the mirror unless the other follows.
constexpr FormationRowPoints kFormationPoints[amd::kFormationRows] = {
    {{6.0f, 9.0f, 10.0f, 11.5f, 11.5f}, {0.0f, -4.0f, 4.0f, -2.0f, 2.0f}},
    {{5.0f, 8.0f, 8.0f, 12.0f, 12.0f}, {0.0f, -5.5f, 5.5f, -3.0f, 3.0f}},
    {{7.0f, 7.0f, 10.5f, 12.5f, 10.5f}, {-3.0f, 3.0f, -6.0f, 0.0f, 6.0f}},
    {{4.0f, 9.5f, 9.5f, 11.0f, 13.0f}, {0.0f, -6.5f, 6.5f, 0.0f, -1.5f}},
    {{5.0f, 8.0f, 8.0f, 12.0f, 12.0f}, {0.0f, 5.5f, -5.5f, 3.0f, -3.0f}},
};

// Several entries form low and high pairs that mirror each other, such as the random waypoint y
// ranges 1 to 7 and -7 to -1, so they should change together. The draw scale turns a draw of 999
// into 0.999. The last text spells out the row limit 4, which does not follow kFormationRows by
// itself.
constexpr TitleDatum kActionMethodData[] = {
    DatumF32("action methods: spread", amd::kSpread, 2.0f, C),
    DatumF32("action methods: sideline y low", amd::kSideLow, -6.5f, C),
    DatumF32("action methods: sideline y high", amd::kSideHigh, 6.5f, C),
    DatumF32("action methods: band high", amd::kBandHigh, 0.5f, C),
    DatumF32("action methods: band low", amd::kBandLow, -0.5f, C),
    DatumF32("action methods: draw scale", amd::kDrawScale, 0.001f, C),
    DatumF32("action methods: random waypoint y low, positive side", amd::kYLowPos, 1.0f, C),
    DatumF32("action methods: random waypoint y high, positive side", amd::kYHighPos, 7.0f, C),
    DatumF32("action methods: random waypoint y low, other side", amd::kYLowNeg, -7.0f, C),
    DatumF32("action methods: random waypoint y high, other side", amd::kYHighNeg, -1.0f, C),
    DatumF32("action methods: random waypoint x high, ball near", amd::kXHighBall, 12.0f, C),
    DatumF32("action methods: random waypoint x high, others", amd::kXHighOther, 13.0f, C),
    DatumF32("action methods: lane y positive", amd::kLanePos, 4.0f, C),
    DatumF32("action methods: lane y negative", amd::kLaneNeg, -4.0f, C),
    DatumF32("action methods: random waypoint depth", amd::kRandomWaypointDepth, 8.0f, C),
    DatumF32("action methods: swing", amd::kSwing, 4.0f, C),
    DatumF32("action methods: pursuit x min", amd::kPursuitXMin, -13.0f, C),
    DatumF32("action methods: sideline x max", amd::kSidelineXMax, 13.0f, C),
    DatumF32("action methods: open-spot high trigger", amd::kEdgeTriggerHigh, 12.0f, C),
    DatumF32("action methods: near lead time", amd::kNearLeadTime, 0.1f, C),
    DatumF32("action methods: chase lead time", amd::kChaseLeadTime, 0.5f, C),
    DatumF32("action methods: catch radius squared", amd::kCatchRadiusSq, 1.0f, C),
    DatumF32("action methods: catch low", amd::kCatchLow, 0.5f, C),
    DatumF32("action methods: catch high", amd::kCatchHigh, 2.5f, C),
    DatumF32("action methods: attack point scale", amd::kAttackScale, 0.001f, C),
    DatumF32("action methods: attack point depth", amd::kAttackDepth, 13.0f, C),
    DatumF32("action methods: attack point width", amd::kAttackWidth, 7.0f, C),
    DatumF32("action methods: claim delay", amd::kClaimDelay, 1.0f, C),
    DatumText("action methods: resume message", amd::kResumeMessage, "action: play resumes\n", C),
    DatumText("action methods: formation row out of range", amd::kFormationRowMessage,
              "action: formation row %d is not 0..4", C),
};

// The 25 formation points, x and y of each (heights stay zero in the region).
template <size_t... I>
constexpr auto FormationData(std::index_sequence<I...>) {
    // The array holds the 25 x entries first and then the 25 y entries. Index 7 gives row 7 / 5 =
    // 1 and place 7 % 5 = 2, so element 7 is x = 8 and element 32 is y = 5.5 of the same point.
    constexpr int32_t n = amd::kFormationRows * amd::kLineupPlaces;
    return std::array<TitleDatum, 2 * n>{
        DatumF32("action methods: formation x",
                 FormationPoint(int32_t(I) / amd::kLineupPlaces, int32_t(I) % amd::kLineupPlaces, 0),
                 kFormationPoints[I / amd::kLineupPlaces].x[I % amd::kLineupPlaces], C)...,
        DatumF32("action methods: formation y",
                 FormationPoint(int32_t(I) / amd::kLineupPlaces, int32_t(I) % amd::kLineupPlaces, 1),
                 kFormationPoints[I / amd::kLineupPlaces].y[I % amd::kLineupPlaces], C)...,
    };
}
// The sequence length has to equal n in FormationData: a longer one would give the array too many
// initializers and not compile.
constexpr auto kFormationData =
    FormationData(std::make_index_sequence<amd::kFormationRows * amd::kLineupPlaces>());

TITLE_DATA_TABLE(kActionMethodData);
TITLE_DATA_TABLE(kFormationData);

}  // namespace
}  // namespace title
