#pragma once
// Title constants of the play-state transitions and per-step rules: timer
// values, clock thresholds, the event texts of each code and the warnings.

#include <cstdint>

namespace title::play_state_data {

inline constexpr uint32_t kLeadInStart = 0x846C5000;     // seconds before play begins
inline constexpr uint32_t kSequenceStart = 0x846C5004;   // below zero: phase 0 ends at once
inline constexpr uint32_t kSequencePhase1 = 0x846C5008;  // length of lead-in phase 1
inline constexpr uint32_t kLeadInCueThreshold = 0x846C500C;
inline constexpr uint32_t kScoringTransition = 0x846C5010;   // codes 1 to 3
inline constexpr uint32_t kStoppageTransition = 0x846C5014;  // codes 6 to 13
inline constexpr uint32_t kFirstRestartTransition = 0x846C5018;
inline constexpr uint32_t kSecondRestartTransition = 0x846C501C;
inline constexpr uint32_t kPeriodEndTransition = 0x846C5020;  // the forced end of a period
inline constexpr uint32_t kClockOutTransition = 0x846C5024;   // the clock ran out
inline constexpr uint32_t kLateClockEarly = 0x846C5028;       // late-clock threshold before period 3
inline constexpr uint32_t kLateClock = 0x846C502C;            // T_late, from period 3 on
inline constexpr uint32_t kExtraPeriodLength = 0x846C5030;
inline constexpr uint32_t kImposeFirst = 0x846C5034;   // T_1
inline constexpr uint32_t kImposeSecond = 0x846C5038;  // T_2
inline constexpr uint32_t kImposeThird = 0x846C503C;   // T_3

// Event texts: a pair per code 0..13 (side 0 attacking up, then down), then
// the period-start pair (offline, online). Each text has 32 bytes.
inline constexpr uint32_t kEventTexts = 0x846C5100;
inline constexpr uint32_t kEventTextStride = 32;
inline constexpr uint32_t kPeriodStartTexts = kEventTexts + 14 * 2 * kEventTextStride;

inline constexpr uint32_t kRejectedCodeWarning = 0x846C5500;
inline constexpr uint32_t kUnexpectedCodeWarning = 0x846C5540;
inline constexpr uint32_t kBeginRestartWarning = 0x846C5580;
inline constexpr uint32_t kEndRestartWarning = 0x846C55C0;
inline constexpr uint32_t kNoStandoutWarning = 0x846C5600;

constexpr uint32_t EventText(int32_t code, bool attacking_down) {
    return kEventTexts + (uint32_t(code) * 2 + (attacking_down ? 1 : 0)) * kEventTextStride;
}

}  // namespace title::play_state_data
