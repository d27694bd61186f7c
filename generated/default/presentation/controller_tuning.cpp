/*
 * Supplies the starting values of the constants that the presentation state, side figures, side
 * models, clip figure, overlays and ball find by address. An entry pairs an address from the
 * header with a float, an integer or a text, so its kind must match the way the word is read. The
 * shared phase, the registered side models and the focus reset value lie in the same region but
 * have no entry, because they are globals that start at zero.
 */
#include "generated/default/presentation/controller_tuning.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace controller_tuning;
using data_origin::C;

// The inner band, 0.4 to 0.75, lies within the outer one, 0.25 to 0.9, so a level of 0.8 is inside
// the outer band only. The trail threshold is a squared distance: 0.0025 stands for a movement of
// 0.05. Overlay names have 16 bytes each, terminator included; kind 7 starts at 0x840DBDB0, and
// kind 12 ends right before the ball's first float at 0x840DBE10, so a fourteenth name would
// overwrite it. The side model's clip names have 32 bytes each and end where the registered side
// models begin, at 0x840DBCE0.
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
    DatumF32("figure: animation step scale", kFigureAnimationStep, 30.0f, C),
    DatumF32("figure: phase to time scale", kFigurePhaseScale, 1.0f, C),
    DatumF32("overlay: animation rate", kOverlayRate, 1.0f, C),
    DatumF32("overlay: clip end", kOverlayEndThreshold, 0.98f, C),
    DatumF32("overlay: scale", kOverlayScale, 1.0f, C),
    DatumF32("overlay: first fixed x", kOverlayFirstX, -12.0f, C),
    DatumF32("overlay: second fixed x", kOverlaySecondX, 12.0f, C),
    DatumF32("overlay: first fixed angle", kOverlayFirstAngle, 1.5707964f, C),
    DatumF32("overlay: second fixed angle", kOverlaySecondAngle, -1.5707964f, C),
    DatumText("overlay: model of kind 0", kOverlayModelNames + 0 * kOverlayModelNameSize, "ovl_ball.x", C),
    DatumText("overlay: model of kind 1", kOverlayModelNames + 1 * kOverlayModelNameSize, "ovl_point.x", C),
    DatumText("overlay: model of kind 2", kOverlayModelNames + 2 * kOverlayModelNameSize, "ovl_foul.x", C),
    DatumText("overlay: model of kind 3", kOverlayModelNames + 3 * kOverlayModelNameSize, "ovl_score2.x", C),
    DatumText("overlay: model of kind 4", kOverlayModelNames + 4 * kOverlayModelNameSize, "ovl_score3.x", C),
    DatumText("overlay: model of kind 5", kOverlayModelNames + 5 * kOverlayModelNameSize, "ovl_block.x", C),
    DatumText("overlay: model of kind 6", kOverlayModelNames + 6 * kOverlayModelNameSize, "ovl_steal.x", C),
    DatumText("overlay: model of kind 7", kOverlayModelNames + 7 * kOverlayModelNameSize, "ovl_rebound.x", C),
    DatumText("overlay: model of kind 8", kOverlayModelNames + 8 * kOverlayModelNameSize, "ovl_timeout.x", C),
    DatumText("overlay: model of kind 9", kOverlayModelNames + 9 * kOverlayModelNameSize, "ovl_quarter.x", C),
    DatumText("overlay: model of kind 10", kOverlayModelNames + 10 * kOverlayModelNameSize, "ovl_tipoff.x", C),
    DatumText("overlay: model of kind 11", kOverlayModelNames + 11 * kOverlayModelNameSize, "ovl_dunk.x", C),
    DatumText("overlay: model of kind 12", kOverlayModelNames + 12 * kOverlayModelNameSize, "ovl_star.x", C),
    DatumF32("ball: focus x factor", kBallFocusXFactor, 0.8f, C),
    DatumF32("ball: focus z factor", kBallFocusZFactor, 0.5f, C),
    DatumF32("ball: focus height in state 3", kBallFocusHeight3, 3.0f, C),
    DatumF32("ball: focus height in state 4", kBallFocusHeight4, 4.5f, C),
    DatumF32("ball: focus centre factor", kBallFocusCentreFactor, 0.5f, C),
    DatumF32("ball: court length", kBallCourtLength, 14.0f, C),
    DatumF32("ball: trail movement threshold", kBallTrailMove, 0.0025f, C),
    DatumF32("ball: trail spawn distance", kBallTrailSpawnDistance, 1.0f, C),
    DatumF32("ball: trail spawn parameter", kBallTrailSpawnParam, 1.0f, C),
    DatumU32("ball: trail samples per feed", kBallTrailSamples, 4u, C),
    DatumText("side model: resource", kSideModelName, "models/sidemodel.x", C),
    DatumText("side model: clip 0", kSideModelClipNames, "rest", C),
    DatumText("side model: clip 1", kSideModelClipNames + kSideModelClipNameSize, "fade", C),
    DatumText("side model: clip 2", kSideModelClipNames + 2 * kSideModelClipNameSize, "rise", C),
    DatumText("side model: clip 3", kSideModelClipNames + 3 * kSideModelClipNameSize, "follow", C),
};
// Registers the entries as title data; nothing else in this file uses them, so an unregistered
// table would leave these addresses without their values.
TITLE_DATA_TABLE(kControllerTuning);

}  // namespace

}  // namespace title
