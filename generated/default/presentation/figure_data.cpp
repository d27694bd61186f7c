/*
 * Pairs the fixed addresses named in the header with the values stored there: tuning numbers for
 * the figures, their streak and the per-frame update, plus three texts. The using code holds only
 * the addresses and reads each number with LoadF32 when it needs it, so tuning is changed here and
 * not in the code.
 */
#include "generated/default/presentation/figure_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;
using namespace figure_data;

// The fade time, both streak ramps, the fade ramp and the two fade parts are used as divisors, so
// none may be 0. With a fade of 0.5, the ramp share 0.2 lets the length ratio grow while the timer
// falls from 0.5 to 0.4, and the colour part 0.5 starts the colour fade at 0.25. Texts must fit
// the bytes the header reserves, 48 for the message and 32 for each name.
const TitleDatum kFigureData[] = {
    // World units per model unit of a player figure; the same scale as the
    // figure's drawing (its marker height times its model scale).
    DatumF32("figure: uniform scale", kFigureScale, 0.03f, C),
    DatumF32("figure streak: length", kStreakLength, 0.6f, C),
    DatumF32("figure streak: ramp in", kStreakRampIn, 0.25f, C),
    DatumF32("figure streak: ramp out", kStreakRampOut, 0.25f, C),
    DatumF32("figure streak: lift", kStreakLift, 0.2f, C),
    DatumF32("figure streak: fade time", kFadeTime, 0.5f, C),
    DatumF32("figure streak: fade ramp in", kFadeRampIn, 0.2f, C),
    DatumF32("figure streak: fade colour part", kFadeColourPart, 0.5f, C),
    DatumF32("figure streak: fade length part", kFadeLengthPart, 0.5f, C),
    DatumF32("figure streak: fade length scale", kFadeLengthScale, 1.0f, C),
    DatumF32("figure streak: unflagged fade rate", kFadeRateUnflagged, 4.0f, C),
    DatumF32("figure streak: fade follow speed", kFadeFollowSpeed, 2.0f, C),
    DatumF32("figure streak: least bone separation squared", kMinBoneSeparationSq, 1.0e-6f, C),
    DatumF32("figure streak: back-off while shown", kActiveBackOff, 0.05f, C),
    DatumF32("figure streak: back-off while fading", kFadeBackOff, 0.05f, C),
    DatumF32("figure streak: least offset squared", kMinOffsetSq, 1.0e-6f, C),
    DatumF32("figure streak: most direction change squared", kMaxDirectionDiffSq, 0.5f, C),
    DatumText("figure: bad marker side message", kBadMarkerSideMessage, "Figure marker side %d out of range",
              C),
    DatumF32("presentation update: phase wrap threshold", kPhaseWrapThreshold, 0.5f, C),
    DatumF32("presentation update: mood calm-down time", kMoodCalmDownTime, 3.0f, C),
    DatumText("presentation update: follow effect kind 3", kFollowEffectName3, "followfx_a", C),
    DatumText("presentation update: follow effect kinds 4 and 5", kFollowEffectName4, "followfx_b", C),
};
TITLE_DATA_TABLE(kFigureData);

}  // namespace
}  // namespace title
