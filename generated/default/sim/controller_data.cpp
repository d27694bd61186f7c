// The image values of the controller's constants and tables, and our own
// reports. Every value here is ours: the title's own come with its image.

#include "generated/default/sim/controller_data.h"

#include <array>

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace controller_data;
using data_origin::C;

// One over the square root of 2, which gives the diagonal vectors length 1 like the axis ones:
// 0.7071² + 0.7071² = 1.
constexpr float kSectorDiagonal = 0.70710678f;

// The origin, unit and step time are the core's and the match's rows; the
// ratio bound A shares its address with the pads' down threshold (-0.5).
constexpr TitleDatum kControllerConstants[] = {
    DatumF32("controller: default move speed", kDefaultMoveSpeed, 4.5f, C),
    DatumF32("controller: flagged move speed", kCarryRateScale, 7.0f, C),
    DatumF32("controller: half factor, sector ratio bound B", kConstB528, 0.5f, C),
    DatumF32("controller: state 4 time", kState4Time, 0.5f, C),
    DatumF32("controller: squared target reach", kTargetReachRadiusSq, 0.04f, C),
    DatumF64("controller: late part of a move", kMoveLatePartRatio, 0.25, C),
    DatumF32("controller: predicted point height", kPredictHeight, 1.0f, C),
    DatumF32("controller: predicted point lift", kPredictLiftHeight, 0.25f, C),
    DatumF32("controller: predicted point lead", kPredictLeadDistance, 0.5f, C),
    DatumF32("controller: sector ratio bound C", kAdjacentBlockSpeed, 2.0f, C),
    DatumF32("controller: sector ratio bound D", kSectorRatioLow, -2.0f, C),
    DatumText("controller: snapshot label format", kControllerLabelFormat, "controller %d", C),
    DatumText("controller: sector out of range", kSectorRangeMessage, "sector out of range", C),
    DatumText("controller: no marked opponent", kMarkedSlotMessage, "no marked opponent", C),
    DatumText("controller: line not valid", kLineRecordMessage, "line not valid", C),
    DatumText("controller: table index report", kTableIndexMessage, "%s: index %d outside the table", C),
    DatumText("controller: move table name", kMoveTableName, "move table", C),
    DatumText("controller: rating table name", kRatingTableName, "rating table", C),
};

// A vector takes 12 bytes, three floats of 4. Component 1 of sector 3 lies 12 * 3 + 4 * 1 = 40
// bytes into the table.
constexpr TitleDatum SectorComponent(int sector, int component, float value) {
    return DatumF32("controller: sector vector",
                    kSectorVectorTable + 12 * uint32_t(sector) + 4 * uint32_t(component), value, C);
}
// Picks one coordinate for one datum; component 2, the height, stays 0, so the vectors lie in the
// court plane.
constexpr TitleDatum SectorVector(int sector, float x, float y, int component) {
    return SectorComponent(sector, component, component == 0 ? x : component == 1 ? y : 0.0f);
}
#define KEL_SECTOR_ROWS(i, x, y) SectorVector(i, x, y, 0), SectorVector(i, x, y, 1), SectorVector(i, x, y, 2)
// Sectors advance by 45 degrees from +y through +x, clockwise with x to the right and y up.
// Opposite directions are four apart: sector 1 is (0.707, 0.707) and sector 5 its negative. The
// order must stay, since the sector number is the table index.
constexpr TitleDatum kSectorVectors[] = {
    KEL_SECTOR_ROWS(0, 0.0f, 1.0f),  KEL_SECTOR_ROWS(1, kSectorDiagonal, kSectorDiagonal),
    KEL_SECTOR_ROWS(2, 1.0f, 0.0f),  KEL_SECTOR_ROWS(3, kSectorDiagonal, -kSectorDiagonal),
    KEL_SECTOR_ROWS(4, 0.0f, -1.0f), KEL_SECTOR_ROWS(5, -kSectorDiagonal, -kSectorDiagonal),
    KEL_SECTOR_ROWS(6, -1.0f, 0.0f), KEL_SECTOR_ROWS(7, -kSectorDiagonal, kSectorDiagonal),
};
#undef KEL_SECTOR_ROWS

// The roster class is the index of a 4-byte word: class 5 lies 20 bytes in and holds 60.
constexpr TitleDatum RatingRow(int roster_class, uint32_t rating) {
    return DatumU32("controller: rating", kPlayerRatingTable + 4 * uint32_t(roster_class), rating, C);
}
constexpr TitleDatum kPlayerRatings[] = {
    RatingRow(0, 10), RatingRow(1, 20), RatingRow(2, 30), RatingRow(3, 40),
    RatingRow(4, 50), RatingRow(5, 60), RatingRow(6, 70), RatingRow(7, 80),
};
// Keeps the rows in step with the count declared for the table; adding or dropping a class without
// changing the count stops the build.
static_assert(std::size(kPlayerRatings) == kPlayerRatingCount);

// Squared distances are stored squared: 0.25 means a radius of 0.5 and 9.0 a range of 3. The angle
// scale is 180 / pi, which turns radians into degrees, while the facing value is a quarter turn,
// pi / 2, in radians.
constexpr TitleDatum kMoveConstants[] = {
    DatumF32("controller: basket x per direction", kControllerBasketX, 12.6f, C),
    DatumF32("controller: squared radius of the basket move", kOpponentNearRadiusSq, 0.25f, C),
    DatumF32("controller: move angle scale (degrees)", kMoveAngleScale, 57.29578f, C),
    DatumF32("controller: facing toward the attack", kConst15A4, 1.5707964f, C),
    DatumF32("controller: holder faces the basket beyond", kFacingBasketLine, 6.0f, C),
    DatumF32("controller: ball facing time", kBallFacingTime, 0.5f, C),
    DatumF32("controller: state 2 time", kState2Time, 0.6f, C),
    // Shorter than the computer ball handler's shortest shot countdown (four
    // steps): its release needs the jump already under way.
    DatumF32("controller: state 11 time", kState11Time, 0.05f, C),
    DatumF32("controller: landing recovery time", kLandingRecoveryTime, 0.4f, C),
    DatumF32("controller: state 3 hold line", kConstB544, 8.0f, C),
    DatumF32("controller: state 3 long time", kState3LongTime, 0.8f, C),
    DatumF32("controller: jump start speed", kJumpStartSpeed, 0.15f, C),
    DatumF32("controller: move table time scale", kMoveTableTimeScale, 1.0f, C),
    DatumF32("controller: squared range of a random move", kRandomMoveRangeSq, 9.0f, C),
    DatumF32("controller: move length offset", kMoveLengthOffset, 0.5f, C),
    DatumF32("controller: move length scale", kMoveLengthScale, 1.0f, C),
    DatumF32("controller: move timer scale", kMoveTimerScale, 100.0f, C),
    DatumF32("player: timer limit", kPlayerTimerLimit, 5.0f, C),
    DatumF32("player: lane timer limit", kPassLineX, 3.0f, C),
    DatumText("player: snapshot label format", kPlayerLabelFormat, "player %d", C),
};

// One move: code, three flight durations, second-count duration, call value,
// distance bounds, kind, side, angle bounds (or the sideline bound), length offset.
struct MoveRow {
    int32_t code;
    // In most rows count_time is the sum of the first two durations, as in 0.35 + 0.25 = 0.60; it
    // is stored on its own, so a changed duration does not carry over to it.
    float first, second, third, count_time, call_value, min_distance, max_distance;
    // The kind tells how the bounds below are filled: kinds 1 and 2 give an angle range in
    // degrees, kind 3 a signed sideline bound in max_angle, and kinds 0 and 4 leave both at 0.
    int32_t kind;
    // Rows that differ in side come in pairs. The kind 1 and 2 pairs share all other values except
    // the code; the kind 3 pair also flips the sign of its bound, 3.0 against -3.0.
    uint32_t side;
    float min_angle, max_angle, length_offset;
};
// The position of a row is its move index, which the controller stores and uses to read the table,
// so reordering rows changes which move an index means. A code does not identify a row: 33 stands
// at index 0 and again at index 10.
constexpr MoveRow kMoveRows[] = {
    {33, 0.30f, 0.20f, 0.20f, 0.50f, 2.0f, 0.0f, 1.5f, 0, 0, 0.0f, 0.0f, 0.0f},
    {34, 0.35f, 0.25f, 0.20f, 0.60f, 2.0f, 1.0f, 3.0f, 0, 0, 0.0f, 0.0f, 0.2f},
    {35, 0.40f, 0.30f, 0.20f, 0.70f, 2.0f, 2.0f, 4.5f, 0, 0, 0.0f, 0.0f, 0.4f},
    {36, 0.35f, 0.25f, 0.20f, 0.60f, 2.0f, 1.5f, 4.0f, 1, 0, 20.0f, 60.0f, 0.2f},
    {37, 0.35f, 0.25f, 0.20f, 0.60f, 2.0f, 1.5f, 4.0f, 1, 1, 20.0f, 60.0f, 0.2f},
    {38, 0.40f, 0.25f, 0.25f, 0.65f, 2.0f, 1.5f, 4.0f, 2, 0, 60.0f, 110.0f, 0.0f},
    {39, 0.40f, 0.25f, 0.25f, 0.65f, 2.0f, 1.5f, 4.0f, 2, 1, 60.0f, 110.0f, 0.0f},
    {40, 0.25f, 0.20f, 0.15f, 0.45f, 2.0f, 0.0f, 1.0f, 0, 0, 0.0f, 0.0f, 0.0f},
    {41, 0.40f, 0.30f, 0.20f, 0.70f, 2.0f, 1.0f, 3.5f, 3, 0, 0.0f, 3.0f, 0.3f},
    {42, 0.40f, 0.30f, 0.20f, 0.70f, 2.0f, 1.0f, 3.5f, 3, 1, 0.0f, -3.0f, 0.3f},
    {33, 0.30f, 0.25f, 0.20f, 0.55f, 2.0f, 0.0f, 3.0f, 4, 0, 0.0f, 0.0f, 0.0f},
    {34, 0.35f, 0.25f, 0.20f, 0.60f, 2.0f, 0.0f, 3.0f, 4, 0, 0.0f, 0.0f, 0.0f},
    {35, 0.40f, 0.30f, 0.20f, 0.70f, 2.0f, 0.0f, 3.0f, 4, 0, 0.0f, 0.0f, 0.0f},
    {36, 0.45f, 0.30f, 0.25f, 0.75f, 2.0f, 3.0f, 5.5f, 0, 0, 0.0f, 0.0f, 0.5f},
    {37, 0.45f, 0.30f, 0.25f, 0.75f, 2.0f, 4.0f, 6.5f, 0, 0, 0.0f, 0.0f, 0.6f},
    {38, 0.50f, 0.35f, 0.25f, 0.80f, 2.0f, 5.0f, 7.5f, 0, 0, 0.0f, 0.0f, 0.8f},
};
// The table fills 16 * 52 = 832 bytes and ends at 0x8200be18, where the turn variants begin. A
// further row would land on them.
static_assert(std::size(kMoveRows) == kMoveTableCount);

// Flattens the rows into one datum per 4-byte word, at compile time. Thirteen words make the 52
// bytes of an entry, so 16 rows give 208 data. A new field needs the factor 13, the entry size and
// the offsets below changed together.
constexpr std::array<TitleDatum, 13 * std::size(kMoveRows)> MoveTableData() {
    std::array<TitleDatum, 13 * std::size(kMoveRows)> data{};
    size_t n = 0;
    for (size_t i = 0; i < std::size(kMoveRows); ++i) {
        const MoveRow& m = kMoveRows[i];
        // Start of the entry in the image: row 2 begins 2 * 52 = 104 bytes into the table.
        const uint32_t e = kMoveTable + kMoveEntrySize * uint32_t(i);
        // The code must stay at offset 0, where ChooseControllerAnimation reads it through the
        // move index.
        data[n++] = DatumU32("move: code", e, uint32_t(m.code), C);
        data[n++] = DatumF32("move: first duration", e + 4, m.first, C);
        data[n++] = DatumF32("move: second duration", e + 8, m.second, C);
        data[n++] = DatumF32("move: third duration", e + 12, m.third, C);
        data[n++] = DatumF32("move: second count duration", e + 16, m.count_time, C);
        data[n++] = DatumF32("move: call value", e + 20, m.call_value, C);
        data[n++] = DatumF32("move: smallest distance", e + 24, m.min_distance, C);
        data[n++] = DatumF32("move: largest distance", e + 28, m.max_distance, C);
        data[n++] = DatumU32("move: kind", e + 32, uint32_t(m.kind), C);
        // The side is a single byte at +36, the highest one of a big-endian word. Side 1 is
        // therefore written as 0x01000000, with the three bytes after it zero.
        data[n++] = DatumU32("move: side byte", e + 36, m.side << 24, C);
        data[n++] = DatumF32("move: smallest angle", e + 40, m.min_angle, C);
        data[n++] = DatumF32("move: largest angle or sideline bound", e + 44, m.max_angle, C);
        data[n++] = DatumF32("move: length offset", e + 48, m.length_offset, C);
    }
    return data;
}
constexpr auto kMoveTableData = MoveTableData();

// Turn variants: animation code and far flag (the flag in the entry's byte +4).
constexpr TitleDatum TurnVariant(int i, int32_t animation) {
    // Entries are 8 bytes long, the code first: variant 2 starts 16 bytes in, at 0x8200be28.
    return DatumU32("turn variant: animation", kTurnVariantTable + kTurnVariantSize * uint32_t(i),
                    uint32_t(animation), C);
}
// Shifted like the move's side byte, so that the flag lands in the byte at +4 and not at +7.
constexpr TitleDatum TurnVariantFar(int i, uint32_t far) {
    return DatumU32("turn variant: far flag", kTurnVariantTable + kTurnVariantSize * uint32_t(i) + 4,
                    far << 24, C);
}
// Variants 0 and 1 are the near ones, 2 and 3 the far ones. Each needs both of its rows, one for
// the code and one for the flag.
constexpr TitleDatum kTurnVariants[] = {
    TurnVariant(0, 20), TurnVariantFar(0, 0), TurnVariant(1, 21), TurnVariantFar(1, 0),
    TurnVariant(2, 22), TurnVariantFar(2, 1), TurnVariant(3, 23), TurnVariantFar(3, 1),
};

// Each datum array above has its own line here; kMoveRows has none because its values go in
// through kMoveTableData.
TITLE_DATA_TABLE(kControllerConstants);
TITLE_DATA_TABLE(kMoveConstants);
TITLE_DATA_TABLE(kMoveTableData);
TITLE_DATA_TABLE(kTurnVariants);
TITLE_DATA_TABLE(kSectorVectors);
TITLE_DATA_TABLE(kPlayerRatings);

}  // namespace
}  // namespace title
