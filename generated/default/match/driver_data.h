#pragma once
// Where the fixed-step driver's constants live in the title image.

#include <cstdint>

namespace title::driver_data {

// Taken off the first frame's balance, so the first frame fills the lead it leaves.
// Its bytes are the image float the render manager's data already lists.
inline constexpr uint32_t kClockOffset = 0x82001288;
// The allowance rises only while its timer is below this; the controller data lists its bytes.
inline constexpr uint32_t kAllowanceRaiseWindow = 0x82001204;
// How long the depth must stay below the allowance before it falls; the cue data lists its bytes.
inline constexpr uint32_t kAllowanceLowerDelay = 0x82001208;

// %d %d: the step index and the first unconfirmed step.
inline constexpr uint32_t kStepFormat = 0x82001240;
inline constexpr uint32_t kWaitingText = 0x8200126c;
inline constexpr uint32_t kPeerReleasedText = 0x8200120c;

// Application bytes and words the driver reads.
inline constexpr uint32_t kTitleAppInputLog = 0x822c4fa0 + 0x98;
inline constexpr uint32_t kTitleAppMatchMode = 0x822c4fa0 + 0x9c;
inline constexpr uint32_t kHideOverlayByte = 0x822c50b0;

inline constexpr int32_t kSelfCheckPeriod = 100;
inline constexpr int32_t kMaxPredictionAllowance = 3;
// In this application mode the presentation gate closes from this step on.
inline constexpr int32_t kFrozenPhaseMode = 2;
inline constexpr int32_t kFrozenPhaseStep = 10;

}  // namespace title::driver_data
