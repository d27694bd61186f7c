#pragma once
// Where the match events', momentum's and lineups' constants live: event and
// cue names, delays and bounds in the image, our own reports in the match's
// part of the title-data region. match_events_data.cpp lists the values.

#include <cstdint>

#include "generated/default/match/match_data.h"

namespace title::match_events_data {

inline constexpr uint32_t kEventPrintFormat = 0x820009a8;   // %s: the event name
inline constexpr uint32_t kHoldLength = 0x82000898;         // KHOLD
inline constexpr uint32_t kBenchRecovery = 0x820010c0;      // energy gained per bench step
inline constexpr uint32_t kMomentumStepTable = 0x82291cd8;  // one f32 per score code
inline constexpr int kMomentumStepCodes = 6;

// Late shot: the first event, by attack direction.
inline constexpr uint32_t kLateShotEventBelow = 0x820009f8;
inline constexpr uint32_t kLateShotEventOtherwise = 0x820009e0;

inline constexpr uint32_t kUnequalLineupMessage = 0x82001080;
inline constexpr uint32_t kNoPendingLineupMessage = 0x82001094;

// Our own reports.
inline constexpr uint32_t kNoEventSinkMessage = match_data::Message(13);  // %s: the event name
inline constexpr uint32_t kNoRestartPlayerMessage = match_data::Message(15);
inline constexpr uint32_t kNoSinkQueryMessage = match_data::Message(16);

}  // namespace title::match_events_data
