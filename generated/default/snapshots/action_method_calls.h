/*
 * Gives the action methods typed calls into the player simulation: each wrapper hands its
 * arguments to CallGuest with a fixed guest entry address and converts what comes back. Players,
 * teams, points and the match travel as 32-bit guest addresses, so a point must already lie in
 * guest memory. The wrappers keep no state and test no argument, which leaves null and range
 * checks to the two ends of the call.
 */
#pragma once
// The action-state methods' calls into the player simulation beyond those the
// computer ball handler makes, each through its guest entry so the owner's
// body (or a test's fake) serves it.

#include <cstdint>

#include "generated/default/sim/marking_queries.h"
#include "generated/default/snapshots/ball_handler_calls.h"
#include "generated/default/title_function.h"

namespace title::method_calls {

inline constexpr uint32_t kIsActionCode15 = 0x820979f0;
inline constexpr uint32_t kFindNearestTeamPlayer = 0x8209a928;
inline constexpr uint32_t kFindTeamPlayerByLineup = 0x8209aba0;
inline constexpr uint32_t kIsTeamRecordAhead = 0x8209b448;
inline constexpr uint32_t kUpdatePlayerAction = 0x82099460;
inline constexpr uint32_t kReevaluateController = 0x82096938;
inline constexpr uint32_t kGetRunningMatchResumeWord = 0x820c1228;
inline constexpr uint32_t kGetSide0AttackDirection = 0x820902e8;

inline uint32_t IsActionCode15(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsActionCode15, player);
}
inline uint32_t FindNearestTeamPlayer(Guest& g, uint32_t team, uint32_t point) {
    return CallGuest<uint32_t>(g, kFindNearestTeamPlayer, team, point);
}
inline uint32_t FindTeamPlayerByLineup(Guest& g, uint32_t team, int32_t lineup) {
    return CallGuest<uint32_t>(g, kFindTeamPlayerByLineup, team, lineup);
}
// Only the low byte of the answer counts: a returned 0x100 becomes 0, so stray upper bits cannot
// turn a no into a yes.
inline uint32_t IsTeamRecordAhead(Guest& g, uint32_t team) {
    return CallGuest<uint32_t>(g, kIsTeamRecordAhead, team) & 0xFF;
}
inline void UpdatePlayerAction(Guest& g, uint32_t player, uint32_t input, uint32_t movement) {
    CallGuest(g, kUpdatePlayerAction, player, input, movement);
}
inline void ReevaluateController(Guest& g, uint32_t player) { CallGuest(g, kReevaluateController, player); }
inline int32_t GetRunningMatchResumeWord(Guest& g) {
    return CallGuest<int32_t>(g, kGetRunningMatchResumeWord);
}
inline float GetSide0AttackDirection(Guest& g, uint32_t match) {
    return CallGuest<float>(g, kGetSide0AttackDirection, match);
}
// The address comes from the C++ function itself, not from a constant. The title:: prefix is
// needed, since the bare name would find this wrapper.
inline uint32_t IsControllerInTimedState(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&title::IsControllerInTimedState>(), player) & 0xFF;
}

}  // namespace title::method_calls
