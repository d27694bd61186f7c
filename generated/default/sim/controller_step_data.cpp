// The values of the computer player step's constants and trace formats. Every
// value here is ours: the title's own come with its image.

#include "generated/default/sim/controller_step_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace controller_step_data;
using data_origin::C;

// The quantize scale and the exit line length are written by their other users.
constexpr TitleDatum kStepConstants[] = {
    DatumF32("controller: squared arrival radius", kArrivalRadiusSq, 0.09f, C),
    DatumF32("controller: squared reach of the approach box", kZoneReachRadiusSq, 0.25f, C),
    DatumF32("controller: diagonal step bound ahead", kDiagonalStepPos, 0.5f, C),
    DatumF32("controller: diagonal step bound behind", kDiagonalStepNeg, -0.5f, C),
    DatumF32("controller: move heading offset", kFacingAngleOffset, 0.0f, C),
    DatumText("controller: flight first end trace", kFlightFirstEndFormat, "flight: first end %f %f", C),
    DatumText("controller: flight second end trace", kFlightSecondEndFormat, "flight: second end %f %f", C),
};

TITLE_DATA_TABLE(kStepConstants);

}  // namespace
}  // namespace title
