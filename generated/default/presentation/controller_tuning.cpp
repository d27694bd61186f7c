#include "generated/default/presentation/controller_tuning.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace controller_tuning;
using data_origin::C;

constexpr TitleDatum kControllerTuning[] = {
    DatumF32("presentation state: step period", kStateStepPeriod, 0.5f, C),
    DatumF32("presentation state: low limit", kStateLowLimit, 0.0f, C),
    DatumF32("presentation state: outer band low", kStateOuterLow, 0.25f, C),
    DatumF32("presentation state: outer band high", kStateOuterHigh, 0.9f, C),
    DatumF32("presentation state: inner band low", kStateInnerLow, 0.4f, C),
    DatumF32("presentation state: inner band high", kStateInnerHigh, 0.75f, C),
    DatumF32("presentation state: phase rate", kStatePhaseRate, 0.5f, C),
    DatumF32("side figure: animation rate", kSideFigureRate, 1.0f, C),
    DatumF32("side figure: clip end", kSideFigureEndThreshold, 0.98f, C),
    DatumF32("side model: animation rate", kSideModelRate, 1.0f, C),
    DatumF32("side model: clip end", kSideModelEndThreshold, 0.98f, C),
    DatumF32("side model: scale", kSideModelScale, 1.0f, C),
    DatumF32("side model: fade factor", kSideModelFadeFactor, 0.5f, C),
    DatumF32("clip figure: record scale", kClipFigureScale, 1.0f, C),
    DatumF32("figure: animation step scale", kFigureAnimationStep, 1.0f, C),
    DatumF32("figure: phase to time scale", kFigurePhaseScale, 1.0f, C),
    DatumText("side model: resource", kSideModelName, "sidemodel", C),
    DatumText("side model: clip 0", kSideModelClipNames, "rest", C),
    DatumText("side model: clip 1", kSideModelClipNames + kSideModelClipNameSize, "fade", C),
    DatumText("side model: clip 2", kSideModelClipNames + 2 * kSideModelClipNameSize, "rise", C),
    DatumText("side model: clip 3", kSideModelClipNames + 3 * kSideModelClipNameSize, "follow", C),
};
TITLE_DATA_TABLE(kControllerTuning);

}  // namespace

}  // namespace title
