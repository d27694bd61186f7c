/*
 * Turns C++ calls into guest calls for the match, player, controller and random source functions:
 * a constant names each guest entry, and a wrapper passes the arguments through CallGuest and
 * gives the result a type. Several wrappers bear a different name from their constant, and it is
 * the constant that decides what runs. Objects, points and output buffers are passed as guest
 * addresses, so the caller has to place them in guest memory first. The wrappers hold no state and
 * check no argument.
 */
#pragma once
// The computer ball handler's calls into the match, the player simulation and
// the random source, each through its guest entry as translated code calls
// it, so the owner's body (or a test's fake) in the function table serves it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::handler_calls {

// This is the address of data, not an entry to call: NextMatchRandom passes it as the argument of
// kNextRandom, so all its callers share one random state.
inline constexpr uint32_t kMatchRandomState = 0x822c4670;
inline constexpr uint32_t kNextRandom = 0x820a0778;
inline constexpr uint32_t kEvaluatePlayerRecord = 0x820a08e0;
inline constexpr uint32_t kClassifyCourtPoint = 0x82090470;
inline constexpr uint32_t kNormalizeFlatVector = 0x82095ce0;
inline constexpr uint32_t kGetOptionFloat = 0x82092df8;
inline constexpr uint32_t kGetTimedValue = 0x8220c818;
inline constexpr uint32_t kSetPlayerAction = 0x82096408;
inline constexpr uint32_t kHandBallToReceiver = 0x82096700;
inline constexpr uint32_t kGetCourtPosition = 0x82096008;  // the Player's word +4
inline constexpr uint32_t kGetPlayerTeam = 0x82096d88;
inline constexpr uint32_t kGetRatingRecord = 0x82097030;  // the Player's word +88
inline constexpr uint32_t kIsPlayerBoosted = 0x820974f8;
inline constexpr uint32_t kIsOpenDriveToBasket = 0x820975d8;
inline constexpr uint32_t kIsClearPathToBasket = 0x82097850;
inline constexpr uint32_t kUpdatePlayerFollowUp = 0x82097948;
inline constexpr uint32_t kUpdatePlayerMovement = 0x820984b0;
inline constexpr uint32_t kReleaseShot = 0x82098740;
inline constexpr uint32_t kGetTeamPlayer = 0x8209abf8;
inline constexpr uint32_t kCollectPlayersNearSegment = 0x8209ac98;
inline constexpr uint32_t kGetBallHolder = 0x8209c300;
inline constexpr uint32_t kSetControllerTarget = 0x820c10f0;
inline constexpr uint32_t kSetControllerTargetFlagged = 0x820c1128;
inline constexpr uint32_t kGetControllerByte53 = 0x820c1878;
inline constexpr uint32_t kIsControllerFloat180Positive = 0x820c2d38;

// The result is unsigned, so a reduction modulo 1000 stays within 0 to 999 with no negative
// remainder: 4294967295 gives 295.
inline uint32_t NextMatchRandom(Guest& g) { return CallGuest<uint32_t>(g, kNextRandom, kMatchRandomState); }
// Fills the record at `out` and gives its address.
inline uint32_t EvaluatePlayerRecord(Guest& g, uint32_t out, uint32_t point, uint32_t rating, uint32_t boost,
                                     uint32_t bonus) {
    // The record is written through the out address, so the caller must own guest memory large
    // enough for it before the call.
    return CallGuest<uint32_t>(g, kEvaluatePlayerRecord, out, point, rating, boost, bonus);
}
inline uint32_t ClassifyCourtPoint(Guest& g, uint32_t point) {
    return CallGuest<uint32_t>(g, kClassifyCourtPoint, point);
}
// No value comes back, so the caller can see an outcome only by reading guest memory again after
// the call.
inline void NormalizeVector3(Guest& g, uint32_t v) { CallGuest(g, kNormalizeFlatVector, v); }
inline float GetOptionFloat(Guest& g) { return CallGuest<float>(g, kGetOptionFloat); }
inline float GetTimedValue(Guest& g, uint32_t record) { return CallGuest<float>(g, kGetTimedValue, record); }
inline void SetPlayerAction(Guest& g, uint32_t player, int32_t code, uint32_t enter) {
    CallGuest(g, kSetPlayerAction, player, code, enter);
}
// The pass: does nothing while the passer is off the floor.
inline void PassBallWhenGrounded(Guest& g, uint32_t player, uint32_t receiver) {
    // A pass can replace and free the action state that asked for it. A state method must
    // therefore check that the owner still holds its state before using it again, as
    // PadActionUpdateThenStep does after the pad update.
    CallGuest(g, kHandBallToReceiver, player, receiver);
}
inline uint32_t GetCourtPosition(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kGetCourtPosition, player);
}
inline uint32_t GetPlayerTeam(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kGetPlayerTeam, player);
}
inline uint32_t GetRatingRecord(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kGetRatingRecord, player);
}
// The whole word is returned without a byte mask, unlike in GetControllerBlockFlag, so upper bits
// would count in a test against zero.
inline uint32_t GetShotBoostFlag(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsPlayerBoosted, player);
}
inline uint32_t HasOpenDriveToBasket(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsOpenDriveToBasket, player);
}
inline uint32_t AdjustPlayerTarget(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kIsClearPathToBasket, player);
}
inline uint32_t UpdatePlayerFollowUp(Guest& g, uint32_t player) {
    return CallGuest<uint32_t>(g, kUpdatePlayerFollowUp, player);
}
inline void UpdatePlayerMovement(Guest& g, uint32_t player) { CallGuest(g, kUpdatePlayerMovement, player); }
// The shot release.
inline void ResolvePlayerStateChange(Guest& g, uint32_t player) { CallGuest(g, kReleaseShot, player); }
// The index is signed and goes through unchecked, so a negative or too large value reaches the
// guest function as it is.
inline uint32_t GetTeamPlayer(Guest& g, uint32_t team, int32_t i) {
    return CallGuest<uint32_t>(g, kGetTeamPlayer, team, i);
}
inline int32_t CountTeamPlayersNearSegment(Guest& g, uint32_t team, uint32_t list, uint32_t from, uint32_t to,
                                           float radius) {
    // The four addresses keep the order team, list, from, to. They share one type, so swapping two
    // of them still compiles.
    return CallGuest<int32_t>(g, kCollectPlayersNearSegment, team, list, from, to, radius);
}
inline uint32_t GetBallHolder(Guest& g, uint32_t ball) {
    return CallGuest<uint32_t>(g, kGetBallHolder, ball);
}
inline void SetControllerTarget(Guest& g, uint32_t controller, uint32_t point) {
    CallGuest(g, kSetControllerTarget, controller, point);
}
// Takes the same arguments as SetControllerTarget and differs only in the entry called, so a
// mix-up of the two goes unnoticed by the compiler.
inline void SetControllerTargetFlagged(Guest& g, uint32_t controller, uint32_t point) {
    CallGuest(g, kSetControllerTargetFlagged, controller, point);
}
// The mask keeps the low byte only: 0x1FF comes back as 0xFF and 0x100 as 0.
inline uint32_t GetControllerBlockFlag(Guest& g, uint32_t controller) {
    return CallGuest<uint32_t>(g, kGetControllerByte53, controller) & 0xFF;
}
inline uint32_t IsControllerBusy(Guest& g, uint32_t controller) {
    return CallGuest<uint32_t>(g, kIsControllerFloat180Positive, controller);
}

}  // namespace title::handler_calls
