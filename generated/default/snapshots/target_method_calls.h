/*
 * Typed views and call wrappers for the action methods. A method starts from its action state,
 * steps to the player that owns it, and from there to the position record and the team; the
 * running match and the ball come from globals read anew at each call. Accessors that return a
 * reference write straight into the player record, while those that return a plain value only
 * read. The call wrappers pass plain guest addresses and numbers, and those that answer yes or no
 * reduce the returned word to a bool.
 */
#pragma once
// What the hold, direct-target, waypoint and play-phase action methods read
// of their owner and reach in the match and the player simulation. Calls go
// through the callee's guest entry, as translated code calls it, so the
// owner's body (or a test's fake) in the function table serves them.

#include <cstddef>
#include <cstdint>

#include "generated/default/app/entry_call.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/marking_queries.h"
#include "generated/default/sim/player_reaction.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/ball_handler_calls.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/play_state_transitions.h"
#include "generated/default/title_function.h"

namespace title::target_owner {

// The owner is stored as a guest address, so this retypes the word and checks nothing. A zero word
// comes back as a null pointer.
inline GuestPtr<Player> OwnerOf(GuestPtr<PlayerActionState> state) { return GuestPtr<Player>(state->player); }
// The player holds the address of its coordinates, not the coordinates themselves. The result
// points at the live values, so a write through it changes the position record, and a copy must be
// taken to remember an earlier place.
inline GuestPtr<be<float>> PositionOf(GuestPtr<Player> player) {
    return GuestPtr<be<float>>(player->position);
}
inline GuestPtr<Team> TeamOf(GuestPtr<Player> player) { return GuestPtr<Team>(player->team); }

// Set once the controller has reached its target during a hold; the hand-over
// clears it with the ball flags.
inline uint8_t& HoldTargetReachedOf(GuestPtr<Player> player) { return player->byte30; }
// Time spent holding at the target.
inline be<float>& HoldElapsedOf(GuestPtr<Player> player) { return player->float64[0]; }
// The point a waypoint pursuit heads for: three floats at +52 (no other user).
inline constexpr uint32_t kWaypointOffset = 52;
// Three floats of four bytes fill +52 to +63, and float64 starts at +64. If a field were moved or
// resized, WaypointOf would write over other data, such as the hold time in float64[0], so the
// build stops instead.
static_assert(offsetof(Player, unset52) == kWaypointOffset &&
              offsetof(Player, float64) == kWaypointOffset + 12);
// The address is worked out from the record's start because the waypoint is three floats inside
// the player itself, not behind a pointer as the position is. Valid indexes are 0 to 2; index 3
// would already be the hold time.
inline GuestPtr<be<float>> WaypointOf(GuestPtr<Player> player) {
    return GuestPtr<be<float>>(player.address() + kWaypointOffset);
}
// Returned by reference so that the caller can both test the mark and set or clear it in the
// record.
inline uint8_t& WaypointReachedOf(GuestPtr<Player> player) { return player->byte160; }
// Countdown of the play-phase claim.
inline be<float>& ClaimTimerOf(GuestPtr<Player> player) { return player->float172[2]; }
// The lineup place 0..4.
inline int32_t LineupIndexOf(GuestPtr<Player> player) { return player->team_position; }

// The team's formation row (its play, 0..3) and the alternate-set toggle.
inline int32_t FormationRowOf(GuestPtr<Team> team) { return team->team_play; }
// A copy of the toggle: changing the returned value leaves the team record as it was.
inline uint8_t AlternateSetOf(GuestPtr<Team> team) { return team->setup_toggle; }

inline GuestPtr<Match> Running() { return GuestPtr<Match>(RunningMatch()); }
// The session's ball word can be zero, in which case this gives a null pointer. Test it before
// calling BallPosition, which reads the ball record.
inline GuestPtr<Ball> BallOfSession() { return GuestPtr<Ball>(SessionBall()); }
// The ball's court position: x, y, height.
inline GuestPtr<be<float>> BallPosition(GuestPtr<Ball> ball) {
    // This loads the address of a separate position record from the ball, so the ball must not be
    // null here.
    return GuestPtr<be<float>>(ball->position_record);
}

}  // namespace title::target_owner

namespace title::target_calls {

using handler_calls::CountTeamPlayersNearSegment;
using handler_calls::GetTeamPlayer;
using handler_calls::NextMatchRandom;
using handler_calls::PassBallWhenGrounded;
using handler_calls::SetControllerTarget;
using handler_calls::SetControllerTargetFlagged;
using handler_calls::SetPlayerAction;

// These are guest addresses, used as the keys by which CallGuest finds a body. The compiler cannot
// tell whether a number belongs to the signature its wrapper uses, so an address and its wrapper
// have to be changed together.
inline constexpr uint32_t kCopyReferencePoint = 0x82090450;  // the Match's point +100
inline constexpr uint32_t kGetSide0AttackDirection = 0x820902e8;
inline constexpr uint32_t kFindSelectedPadPlayer = 0x82092880;
inline constexpr uint32_t kSetClaimSide = 0x82092df0;  // the record's word +76
inline constexpr uint32_t kRunControllerUnlessState2 = 0x820968a0;
inline constexpr uint32_t kIsPlayerTeamOnMatchSide = 0x820968e0;
inline constexpr uint32_t kIsOutsidePlayArea = 0x82096e48;
inline constexpr uint32_t kIsActionCode15 = 0x820979f0;
inline constexpr uint32_t kProcessPlayerRecordList = 0x82097bd8;  // the lane exit point
inline constexpr uint32_t kFindTeammateNearAim = 0x82098140;
inline constexpr uint32_t kBeginPlayerActionFromHandler = 0x820983a8;
inline constexpr uint32_t kUpdatePlayerAction = 0x82099460;
inline constexpr uint32_t kGetResumeWord = 0x8209aa98;  // the record's word +120
inline constexpr uint32_t kLinkPlayerRecord = 0x8209c230;
inline constexpr uint32_t kPredictBallPosition = 0x8209c920;
inline constexpr uint32_t kIsControllerAtTarget = 0x820c1160;
inline constexpr uint32_t kGetSectorDirection = 0x820c1f98;
inline constexpr uint32_t kGetControllerRuleFlag = 0x820c34d0;
inline constexpr uint32_t kSetControllerState3 = 0x820c3a58;
inline constexpr uint32_t kSetControllerState1 = 0x820c3b00;

// The result is written to guest memory at out, which comes first in the argument list. A host
// variable will not do; a StackBuffer gives a suitable address.
inline void CopyReferencePoint(Guest& g, uint32_t out, uint32_t match) {
    CallGuest(g, kCopyReferencePoint, out, match);
}
inline float GetSide0AttackDirection(Guest& g, uint32_t match) {
    return CallGuest<float>(g, kGetSide0AttackDirection, match);
}
inline uint32_t FindSelectedPadPlayer(Guest& g, uint32_t match) {
    return CallGuest<uint32_t>(g, kFindSelectedPadPlayer, match);
}
inline void SetClaimSide(Guest& g, uint32_t match, int32_t side) { CallGuest(g, kSetClaimSide, match, side); }
inline void RunControllerUnlessState2(Guest& g, uint32_t player) {
    CallGuest(g, kRunControllerUnlessState2, player);
}
// Only the low byte of the returned word carries the answer, so the mask has to come before the
// comparison: 0x100 counts as false and 0x101 as true.
inline bool IsPlayerTeamOnMatchSide(Guest& g, uint32_t player) {
    return (CallGuest<uint32_t>(g, kIsPlayerTeamOnMatchSide, player) & 0xFF) != 0;
}
inline bool IsOutsidePlayArea(Guest& g, uint32_t player) {
    return (CallGuest<uint32_t>(g, kIsOutsidePlayArea, player) & 0xFF) != 0;
}
inline bool IsActionCode15(Guest& g, uint32_t player) {
    return (CallGuest<uint32_t>(g, kIsActionCode15, player) & 0xFF) != 0;
}
inline void ProcessPlayerRecordList(Guest& g, uint32_t out, uint32_t player) {
    CallGuest(g, kProcessPlayerRecordList, out, player);
}
inline uint32_t FindTeammateNearAim(Guest& g, uint32_t player, float ax, float ay) {
    return CallGuest<uint32_t>(g, kFindTeammateNearAim, player, ax, ay);
}
inline void BeginPlayerActionFromHandler(Guest& g, uint32_t player, float ax, float ay) {
    CallGuest(g, kBeginPlayerActionFromHandler, player, ax, ay);
}
inline void UpdatePlayerAction(Guest& g, uint32_t player, uint32_t input, uint32_t movement) {
    CallGuest(g, kUpdatePlayerAction, player, input, movement);
}
// Read as signed, because the sign matters: the timed actions go on only while the resume word is
// above zero, and an unsigned reading would turn a negative word into a large positive one.
inline int32_t GetResumeWord(Guest& g, uint32_t match) {
    return CallGuest<int32_t>(g, kGetResumeWord, match);
}
inline void LinkPlayerRecord(Guest& g, uint32_t ball, uint32_t player) {
    CallGuest(g, kLinkPlayerRecord, ball, player);
}
inline void PredictBallPosition(Guest& g, uint32_t out, uint32_t ball, float time) {
    CallGuest(g, kPredictBallPosition, out, ball, time);
}
// This compares with exactly 1, unlike the other yes-or-no wrappers, which accept any nonzero low
// byte. A returned 2 is therefore false here but would be true there.
inline bool IsControllerAtTarget(Guest& g, uint32_t controller) {
    return (CallGuest<uint32_t>(g, kIsControllerAtTarget, controller) & 0xFF) == 1;
}
inline void GetSectorDirection(Guest& g, uint32_t out, int32_t sector) {
    CallGuest(g, kGetSectorDirection, out, sector);
}
inline bool GetControllerRuleFlag(Guest& g, uint32_t controller) {
    return (CallGuest<uint32_t>(g, kGetControllerRuleFlag, controller) & 0xFF) != 0;
}
inline void SetControllerState3(Guest& g, uint32_t controller) {
    CallGuest(g, kSetControllerState3, controller);
}
inline void SetControllerState1(Guest& g, uint32_t controller) {
    CallGuest(g, kSetControllerState1, controller);
}
// CallEntryOf is given the host function instead of an address constant. The title:: prefix is
// needed: inside this namespace the bare name would mean this wrapper, not the function it is
// meant to reach. The same holds for UpdatePlayerPositioning below.
inline void BeginRestartPossession(Guest& g, uint32_t play_state) {
    CallEntryOf<&title::BeginRestartPossession>(g, play_state);
}
inline void UpdatePlayerPositioning(Guest& g, uint32_t player, uint32_t flag) {
    CallEntryOf<&title::UpdatePlayerPositioning>(g, player, flag);
}

}  // namespace title::target_calls
