// The image values of the controller's constants and tables, and our own
// reports. Every value here is ours: the title's own come with its image.

#include "generated/default/sim/controller_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace controller_data;
using data_origin::C;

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

constexpr TitleDatum SectorComponent(int sector, int component, float value) {
    return DatumF32("controller: sector vector",
                    kSectorVectorTable + 12 * uint32_t(sector) + 4 * uint32_t(component), value, C);
}
constexpr TitleDatum SectorVector(int sector, float x, float y, int component) {
    return SectorComponent(sector, component, component == 0 ? x : component == 1 ? y : 0.0f);
}
#define KEL_SECTOR_ROWS(i, x, y) SectorVector(i, x, y, 0), SectorVector(i, x, y, 1), SectorVector(i, x, y, 2)
constexpr TitleDatum kSectorVectors[] = {
    KEL_SECTOR_ROWS(0, 0.0f, 1.0f),  KEL_SECTOR_ROWS(1, kSectorDiagonal, kSectorDiagonal),
    KEL_SECTOR_ROWS(2, 1.0f, 0.0f),  KEL_SECTOR_ROWS(3, kSectorDiagonal, -kSectorDiagonal),
    KEL_SECTOR_ROWS(4, 0.0f, -1.0f), KEL_SECTOR_ROWS(5, -kSectorDiagonal, -kSectorDiagonal),
    KEL_SECTOR_ROWS(6, -1.0f, 0.0f), KEL_SECTOR_ROWS(7, -kSectorDiagonal, kSectorDiagonal),
};
#undef KEL_SECTOR_ROWS

constexpr TitleDatum RatingRow(int roster_class, uint32_t rating) {
    return DatumU32("controller: rating", kPlayerRatingTable + 4 * uint32_t(roster_class), rating, C);
}
constexpr TitleDatum kPlayerRatings[] = {
    RatingRow(0, 10), RatingRow(1, 20), RatingRow(2, 30), RatingRow(3, 40),
    RatingRow(4, 50), RatingRow(5, 60), RatingRow(6, 70), RatingRow(7, 80),
};
static_assert(std::size(kPlayerRatings) == kPlayerRatingCount);

TITLE_DATA_TABLE(kControllerConstants);
TITLE_DATA_TABLE(kSectorVectors);
TITLE_DATA_TABLE(kPlayerRatings);

}  // namespace
}  // namespace title
