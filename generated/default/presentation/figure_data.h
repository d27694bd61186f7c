#pragma once
// Constants of the on-court figures, their streaks and the per-frame
// presentation update, in the presentation's part of our title-data region
// (0x840DA800 to 0x840DA8FF). figure_data.cpp lists the values.

#include <cstdint>

namespace title::figure_data {

// The figure's uniform scale; its animation step and phase scales are the
// ones the clip figure shares (controller_tuning).
inline constexpr uint32_t kFigureScale = 0x840DA800;

// Streak tuning.
inline constexpr uint32_t kStreakLength = 0x840DA804;
inline constexpr uint32_t kStreakRampIn = 0x840DA808;   // share of the action at its start
inline constexpr uint32_t kStreakRampOut = 0x840DA80C;  // share of the action at its end
inline constexpr uint32_t kStreakLift = 0x840DA810;  // height of the offset direction before it is normalised
inline constexpr uint32_t kFadeTime = 0x840DA814;
inline constexpr uint32_t kFadeRampIn = 0x840DA818;
inline constexpr uint32_t kFadeColourPart = 0x840DA81C;
inline constexpr uint32_t kFadeLengthPart = 0x840DA820;
inline constexpr uint32_t kFadeLengthScale = 0x840DA824;
inline constexpr uint32_t kFadeRateUnflagged = 0x840DA828;
inline constexpr uint32_t kFadeFollowSpeed = 0x840DA82C;
inline constexpr uint32_t kMinBoneSeparationSq = 0x840DA830;
inline constexpr uint32_t kActiveBackOff = 0x840DA834;
inline constexpr uint32_t kFadeBackOff = 0x840DA838;
inline constexpr uint32_t kMinOffsetSq = 0x840DA83C;
inline constexpr uint32_t kMaxDirectionDiffSq = 0x840DA840;

// Messages of the figure controller.
inline constexpr uint32_t kBadMarkerSideMessage = 0x840DA848;  // 48 bytes; marker side

// The per-frame update: the phase wrap threshold, the mood's calm-down time
// and the follow effect's definition names (kind 3, and kinds 4 and 5).
inline constexpr uint32_t kPhaseWrapThreshold = 0x840DA878;
inline constexpr uint32_t kMoodCalmDownTime = 0x840DA87C;
inline constexpr uint32_t kFollowEffectName3 = 0x840DA880;  // 32 bytes
inline constexpr uint32_t kFollowEffectName4 = 0x840DA8A0;  // 32 bytes

// Streak record states.
inline constexpr int32_t kStreakShown = 0;
inline constexpr int32_t kStreakFading = 1;
inline constexpr int32_t kStreakShownAhead = 2;
inline constexpr int32_t kStreakOff = 5;

}  // namespace title::figure_data
