#pragma once
// The calls of the per-step rule checks, the match restart and the period
// starts into other subsystems that the older call headers do not hold, each
// through its guest entry so the owner's body (or a test's fake) serves every
// caller.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::rule_calls {

// Player, team and ball simulation: the yes-or-no rule tests.
inline constexpr uint32_t kIsBallOutOverSideline = 0x8209e1b0;
inline constexpr uint32_t kIsBallOutOverEndLine = 0x8209e208;
inline constexpr uint32_t kIsPlayerTimer68Over = 0x82096dc8;
inline constexpr uint32_t kIsHolderControllerByte53Set = 0x82096de8;
inline constexpr uint32_t kIsFloat76Above = 0x82096e28;
// Answers whether the timer +64 ran out, and puts it back when it did.
inline constexpr uint32_t kExpirePlayerTimer64 = 0x82096d90;
inline constexpr uint32_t kResetTeamPeriodCounters = 0x8209a910;
// Application core: the event sink's linked float.
inline constexpr uint32_t kGetLinkedFloatOrDefault = 0x820d2540;
// Presentation feed.
inline constexpr uint32_t kFireMatchCue01 = 0x820da6c0;
inline constexpr uint32_t kFireMatchCue06 = 0x820dadc8;
inline constexpr uint32_t kFireLiveCue3 = 0x820dad48;
inline constexpr uint32_t kSpawnPresentationOverlay = 0x820d9f20;
inline constexpr uint32_t kResetPresentationOnRestart = 0x820da518;

inline bool IsBallOutOverSideline(Guest& g, uint32_t ball) {
    return uint8_t(CallGuest<uint32_t>(g, kIsBallOutOverSideline, ball)) != 0;
}
inline bool IsBallOutOverEndLine(Guest& g, uint32_t ball) {
    return uint8_t(CallGuest<uint32_t>(g, kIsBallOutOverEndLine, ball)) != 0;
}
inline bool IsPlayerTimer68Over(Guest& g, uint32_t player) {
    return uint8_t(CallGuest<uint32_t>(g, kIsPlayerTimer68Over, player)) != 0;
}
inline bool IsHolderControllerByte53Set(Guest& g, uint32_t player) {
    return uint8_t(CallGuest<uint32_t>(g, kIsHolderControllerByte53Set, player)) != 0;
}
inline bool IsFloat76Above(Guest& g, uint32_t player) {
    return uint8_t(CallGuest<uint32_t>(g, kIsFloat76Above, player)) != 0;
}
inline bool ExpirePlayerTimer64(Guest& g, uint32_t player) {
    return uint8_t(CallGuest<uint32_t>(g, kExpirePlayerTimer64, player)) != 0;
}
// The team's +120 and +124 words and +128 byte become 0.
inline void ResetTeamPeriodCounters(Guest& g, uint32_t team) { CallGuest(g, kResetTeamPeriodCounters, team); }

// The float the sink's current event links to, or the zero float without one.
inline float GetLinkedFloatOrDefault(Guest& g, uint32_t sink) {
    return CallGuest<float>(g, kGetLinkedFloatOrDefault, sink);
}

inline void FireMatchCue01(Guest& g) { CallGuest(g, kFireMatchCue01); }
inline void FireMatchCue06(Guest& g) { CallGuest(g, kFireMatchCue06); }
inline void FireLiveCue3(Guest& g) { CallGuest(g, kFireLiveCue3); }
// An overlay of `kind` for `side`, set up with the two float pairs and the word.
inline void SpawnPresentationOverlay(Guest& g, int32_t kind, int32_t side, float a, float b, float c, float d,
                                     int32_t word) {
    CallGuest(g, kSpawnPresentationOverlay, kind, side, a, b, c, d, word);
}
inline void ResetPresentationOnRestart(Guest& g) { CallGuest(g, kResetPresentationOnRestart); }

}  // namespace title::rule_calls
