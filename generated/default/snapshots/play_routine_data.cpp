// The image values of the off-ball play routines' constants and zone boxes.

#include "generated/default/snapshots/play_routine_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace play_routine_data;
using data_origin::C;

// Gives the address of one lower box corner, so that the table below can name each value by set,
// zone and axis instead of by a bare offset. Entries lie set after set, 12 bytes apiece, with 4
// bytes per axis: set 1, zone 3, axis 1 is 12 * (1 * 5 + 3) + 4 = 100 bytes into the table. The
// layout must stay equal to that of ZoneCorner, which the routines read through. Nothing checks
// the range, and zone 5 of set 0 would land on zone 0 of set 1.
constexpr uint32_t ZoneMin(int32_t set, int32_t zone, int32_t axis) {
    return kZoneMinTable + kZoneEntrySize * uint32_t(set * kZonesPerSet + zone) + 4 * uint32_t(axis);
}
// The upper corners use the same layout in a second table that starts 0x80 bytes after the first.
// Two sets of five zones take 2 * 5 * 12 = 120 of those 128 bytes, so a sixth zone in each set
// would need 144 and run into this table; the base addresses must move before the counts grow.
constexpr uint32_t ZoneMax(int32_t set, int32_t zone, int32_t axis) {
    return kZoneMaxTable + kZoneEntrySize * uint32_t(set * kZonesPerSet + zone) + 4 * uint32_t(axis);
}

// Each entry ties a value to the address the routines load it from, so a new constant needs both
// an address in the header and an entry here. Several addresses serve more than one purpose, and
// changing such a value changes all its uses: the step length is also the sideways shift.
// Neighbouring boxes share their edges, and an edit must move both sides. In set 0 the middle box
// ends at x 8, where zones 3 and 4 begin, and those two meet at y 0; in set 1 the same split lies
// at x 6. Every box has zero height.
constexpr TitleDatum kPlayRoutineData[] = {
    DatumF32("play routines: step length", kStepLength, 2.0f, C),
    DatumF32("play routines: near margin", kNearMargin, 1.5f, C),
    DatumF32("play routines: probe distance", kProbe, 3.0f, C),
    DatumF32("play routines: timer reload", kTimerReload, 0.5f, C),
    DatumF32("play routines: depth margin", kDepthMargin, 2.0f, C),
    DatumF32("play routines: timer reset", kTimerReset, 0.5f, C),
    DatumF32("play routines: upper lane line", kUpperLane, 3.0f, C),
    DatumF32("play routines: lower lane line", kLowerLane, -3.0f, C),
    DatumF32("marking: predicted x cap", kPredictXCap, 13.0f, C),
    DatumF32("marking: predicted y cap high", kPredictYCapHigh, 7.0f, C),
    DatumF32("marking: predicted y cap low", kPredictYCapLow, -7.0f, C),
    DatumF32("play routines: lead-run low line", kLeadRunLowLine, -0.5f, C),
    DatumF32("reaction: contact range squared", kContactRangeSq, 1.0f, C),
    DatumF32("reaction: option weight", kReactionOptionWeight, 10.0f, C),
    DatumF32("reaction: measure threshold", kReactionMeasureThreshold, 1.5f, C),
    DatumF32("play routines: timer step", kTimerStep, 1.0f / 60.0f, C),
    DatumF32("play routines: outer high line", kOuterHighLine, 6.0f, C),
    DatumF32("play routines: outer low line", kOuterLowLine, -6.0f, C),
    DatumF32("play routines: ball depth limit", kBallDepthLimit, -2.0f, C),
    DatumF32("play routines: depth line margin", kDepthLineMargin, 1.0f, C),
    DatumF32("play routines: near depth margin", kDepthMarginNear, 1.0f, C),
    DatumF32("play routines: dead band low", kDeadBandLow, -0.5f, C),
    DatumF32("play routines: line YB", kLineYB, -4.0f, C),
    DatumF32("play routines: line YC", kLineYC, 4.0f, C),
    DatumF32("play routines: line YD", kLineYD, -6.0f, C),
    DatumF32("play routines: line YE", kLineYE, 6.0f, C),
    DatumF32("play routines: line YI", kLineYI, -1.5f, C),
    DatumF32("play routines: band YJ", kBandYJ, -0.5f, C),
    DatumF32("play routines: band YK", kBandYK, 0.5f, C),
    DatumF32("play routines: depth line", kPlayDepthLine, 8.0f, C),
    DatumF32("play routines: depth limit", kPlayDepthLimit, 12.0f, C),

    // Zone set 0 (the zone scheme): five boxes spread across the defended half.
    DatumF32("zones: set 0 zone 0 min x", ZoneMin(0, 0, 0), 0.0f, C),
    DatumF32("zones: set 0 zone 0 min y", ZoneMin(0, 0, 1), -7.5f, C),
    DatumF32("zones: set 0 zone 0 min z", ZoneMin(0, 0, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 0 max x", ZoneMax(0, 0, 0), 14.0f, C),
    DatumF32("zones: set 0 zone 0 max y", ZoneMax(0, 0, 1), -2.5f, C),
    DatumF32("zones: set 0 zone 0 max z", ZoneMax(0, 0, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 1 min x", ZoneMin(0, 1, 0), 0.0f, C),
    DatumF32("zones: set 0 zone 1 min y", ZoneMin(0, 1, 1), 2.5f, C),
    DatumF32("zones: set 0 zone 1 min z", ZoneMin(0, 1, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 1 max x", ZoneMax(0, 1, 0), 14.0f, C),
    DatumF32("zones: set 0 zone 1 max y", ZoneMax(0, 1, 1), 7.5f, C),
    DatumF32("zones: set 0 zone 1 max z", ZoneMax(0, 1, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 2 min x", ZoneMin(0, 2, 0), 0.0f, C),
    DatumF32("zones: set 0 zone 2 min y", ZoneMin(0, 2, 1), -2.5f, C),
    DatumF32("zones: set 0 zone 2 min z", ZoneMin(0, 2, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 2 max x", ZoneMax(0, 2, 0), 8.0f, C),
    DatumF32("zones: set 0 zone 2 max y", ZoneMax(0, 2, 1), 2.5f, C),
    DatumF32("zones: set 0 zone 2 max z", ZoneMax(0, 2, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 3 min x", ZoneMin(0, 3, 0), 8.0f, C),
    DatumF32("zones: set 0 zone 3 min y", ZoneMin(0, 3, 1), -2.5f, C),
    DatumF32("zones: set 0 zone 3 min z", ZoneMin(0, 3, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 3 max x", ZoneMax(0, 3, 0), 14.0f, C),
    DatumF32("zones: set 0 zone 3 max y", ZoneMax(0, 3, 1), 0.0f, C),
    DatumF32("zones: set 0 zone 3 max z", ZoneMax(0, 3, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 4 min x", ZoneMin(0, 4, 0), 8.0f, C),
    DatumF32("zones: set 0 zone 4 min y", ZoneMin(0, 4, 1), 0.0f, C),
    DatumF32("zones: set 0 zone 4 min z", ZoneMin(0, 4, 2), 0.0f, C),
    DatumF32("zones: set 0 zone 4 max x", ZoneMax(0, 4, 0), 14.0f, C),
    DatumF32("zones: set 0 zone 4 max y", ZoneMax(0, 4, 1), 2.5f, C),
    DatumF32("zones: set 0 zone 4 max z", ZoneMax(0, 4, 2), 0.0f, C),
    // Zone set 1 (every other scheme): the same spread, pressing further out.
    DatumF32("zones: set 1 zone 0 min x", ZoneMin(1, 0, 0), -4.0f, C),
    DatumF32("zones: set 1 zone 0 min y", ZoneMin(1, 0, 1), -7.5f, C),
    DatumF32("zones: set 1 zone 0 min z", ZoneMin(1, 0, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 0 max x", ZoneMax(1, 0, 0), 14.0f, C),
    DatumF32("zones: set 1 zone 0 max y", ZoneMax(1, 0, 1), -2.5f, C),
    DatumF32("zones: set 1 zone 0 max z", ZoneMax(1, 0, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 1 min x", ZoneMin(1, 1, 0), -4.0f, C),
    DatumF32("zones: set 1 zone 1 min y", ZoneMin(1, 1, 1), 2.5f, C),
    DatumF32("zones: set 1 zone 1 min z", ZoneMin(1, 1, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 1 max x", ZoneMax(1, 1, 0), 14.0f, C),
    DatumF32("zones: set 1 zone 1 max y", ZoneMax(1, 1, 1), 7.5f, C),
    DatumF32("zones: set 1 zone 1 max z", ZoneMax(1, 1, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 2 min x", ZoneMin(1, 2, 0), -4.0f, C),
    DatumF32("zones: set 1 zone 2 min y", ZoneMin(1, 2, 1), -2.5f, C),
    DatumF32("zones: set 1 zone 2 min z", ZoneMin(1, 2, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 2 max x", ZoneMax(1, 2, 0), 6.0f, C),
    DatumF32("zones: set 1 zone 2 max y", ZoneMax(1, 2, 1), 2.5f, C),
    DatumF32("zones: set 1 zone 2 max z", ZoneMax(1, 2, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 3 min x", ZoneMin(1, 3, 0), 6.0f, C),
    DatumF32("zones: set 1 zone 3 min y", ZoneMin(1, 3, 1), -2.5f, C),
    DatumF32("zones: set 1 zone 3 min z", ZoneMin(1, 3, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 3 max x", ZoneMax(1, 3, 0), 14.0f, C),
    DatumF32("zones: set 1 zone 3 max y", ZoneMax(1, 3, 1), 0.0f, C),
    DatumF32("zones: set 1 zone 3 max z", ZoneMax(1, 3, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 4 min x", ZoneMin(1, 4, 0), 6.0f, C),
    DatumF32("zones: set 1 zone 4 min y", ZoneMin(1, 4, 1), 0.0f, C),
    DatumF32("zones: set 1 zone 4 min z", ZoneMin(1, 4, 2), 0.0f, C),
    DatumF32("zones: set 1 zone 4 max x", ZoneMax(1, 4, 0), 14.0f, C),
    DatumF32("zones: set 1 zone 4 max y", ZoneMax(1, 4, 1), 2.5f, C),
    DatumF32("zones: set 1 zone 4 max z", ZoneMax(1, 4, 2), 0.0f, C),
};
// The table is local to this source file and nothing else here uses it, so this line is the only
// way its entries get out. The routines never refer to the table itself; they load the values by
// address, which is why an address and its entry must agree.
TITLE_DATA_TABLE(kPlayRoutineData);

}  // namespace
}  // namespace title
