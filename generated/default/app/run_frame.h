#pragma once
// The per-frame function of the main loop: serves the application's request
// bytes, measures the frame time and settles the display rate, then steps the
// timed objects, the pads, the match and its presentation and the sound.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

namespace run_frame_data {
inline constexpr uint32_t kFrameCounter = 0x82292d00;    // s32, measured frames; -20 after start-up
inline constexpr uint32_t kUiLoadRequest = 0x82292d24;   // byte: start the UI loader thread
inline constexpr uint32_t kFramePeriod60 = 0x8200de38;   // float: the 60 Hz frame period, 1/60
inline constexpr uint32_t kFramePeriod50 = 0x8200de34;   // float: the 50 Hz frame period, 1/50
inline constexpr uint32_t kStepCap = 0x8200107c;         // float 1.0, the core's
inline constexpr uint32_t kAverageFactor = 0x82003818;   // float, shared with the cue definitions
inline constexpr uint32_t kStartThreshold = 0x820010c4;  // float, shared with the possession data
inline constexpr uint32_t kZero = 0x82001324;            // float 0.0, the core's
// The measured frame on which the display rate is settled (counter from -20).
inline constexpr int32_t kSettleFrame = 100;
}  // namespace run_frame_data

void RunFrame(Guest& g);

}  // namespace title
