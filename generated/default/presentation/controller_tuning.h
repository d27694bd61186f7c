#pragma once
// Constants and globals of the presentation state, the side figures, the side
// models and the clip figure, in the presentation's part of our title-data
// region (0x840DBC00 to 0x840DBE4F). controller_tuning.cpp lists the values.

#include <cstdint>

namespace title::controller_tuning {

// Presentation state: the step period, the band limits the level is compared
// with, and the phase rate.
inline constexpr uint32_t kStateStepPeriod = 0x840DBC00;
inline constexpr uint32_t kStateLowLimit = 0x840DBC04;
inline constexpr uint32_t kStateOuterLow = 0x840DBC08;
inline constexpr uint32_t kStateOuterHigh = 0x840DBC0C;
inline constexpr uint32_t kStateInnerLow = 0x840DBC10;
inline constexpr uint32_t kStateInnerHigh = 0x840DBC14;
inline constexpr uint32_t kStatePhaseRate = 0x840DBC18;

// Side figures: animation rate and the progress past which a clip ends.
inline constexpr uint32_t kSideFigureRate = 0x840DBC1C;
inline constexpr uint32_t kSideFigureEndThreshold = 0x840DBC20;

// Side models: animation rate, clip end, uniform scale, fade factor.
inline constexpr uint32_t kSideModelRate = 0x840DBC24;
inline constexpr uint32_t kSideModelEndThreshold = 0x840DBC28;
inline constexpr uint32_t kSideModelScale = 0x840DBC2C;
inline constexpr uint32_t kSideModelFadeFactor = 0x840DBC30;

// The clip figure's record scale, and the figures' animation step and
// phase-to-time scales (shared with the figure controller).
inline constexpr uint32_t kClipFigureScale = 0x840DBC34;
inline constexpr uint32_t kFigureAnimationStep = 0x840DBC38;
inline constexpr uint32_t kFigurePhaseScale = 0x840DBC3C;

// The side model's resource and its four clip names, in slot order.
inline constexpr uint32_t kSideModelName = 0x840DBC40;
inline constexpr uint32_t kSideModelClipNames = 0x840DBC60;  // 4 texts of 32 bytes
inline constexpr uint32_t kSideModelClipNameSize = 32;
inline constexpr int32_t kSideModelNamedClips = 4;

// Globals, zero at start: the two registered side models and the phase that
// every presentation state shares.
inline constexpr uint32_t kSideModelControllers = 0x840DBCE0;    // 2 words, side 0 and 1
inline constexpr uint32_t kPresentationStatePhase = 0x840DBCE8;  // float

// Overlays (0x840DBD00 to 0x840DBE0F): animation rate, clip end, uniform
// scale, the two fixed x positions and angles of kinds 2 to 9, and the model
// name of each kind.
inline constexpr uint32_t kOverlayRate = 0x840DBD00;
inline constexpr uint32_t kOverlayEndThreshold = 0x840DBD04;
inline constexpr uint32_t kOverlayScale = 0x840DBD08;
inline constexpr uint32_t kOverlayFirstX = 0x840DBD0C;
inline constexpr uint32_t kOverlaySecondX = 0x840DBD10;
inline constexpr uint32_t kOverlayFirstAngle = 0x840DBD14;
inline constexpr uint32_t kOverlaySecondAngle = 0x840DBD18;
inline constexpr uint32_t kOverlayModelNames = 0x840DBD40;  // 13 texts of 16 bytes, by kind
inline constexpr uint32_t kOverlayModelNameSize = 16;

// The ball (0x840DBE10 to 0x840DBE4F): the scene focus factors and heights by
// ball state, the court length, the trail's movement threshold, spawn distance,
// spawn parameter and samples per feed, and the application's focus reset
// value (a global, zero at start).
inline constexpr uint32_t kBallFocusXFactor = 0x840DBE10;
inline constexpr uint32_t kBallFocusZFactor = 0x840DBE14;
inline constexpr uint32_t kBallFocusHeight3 = 0x840DBE18;
inline constexpr uint32_t kBallFocusHeight4 = 0x840DBE1C;
inline constexpr uint32_t kBallFocusCentreFactor = 0x840DBE20;
inline constexpr uint32_t kBallCourtLength = 0x840DBE24;
inline constexpr uint32_t kBallTrailMove = 0x840DBE28;  // squared distance
inline constexpr uint32_t kBallTrailSpawnDistance = 0x840DBE2C;
inline constexpr uint32_t kBallTrailSpawnParam = 0x840DBE30;
inline constexpr uint32_t kBallTrailSamples = 0x840DBE34;  // int32
inline constexpr uint32_t kFocusResetValue = 0x840DBE40;   // float global

}  // namespace title::controller_tuning
