/*
 * Turns plain guest addresses into typed inline calls by handing an entry constant and the
 * arguments to CallGuest. The wrappers keep no state and check no argument, so order and validity
 * are up to the caller. Objects travel as 32-bit guest addresses, never as host pointers. Answers
 * used as a condition pass through Yes, while other results come back as the full word. Passes
 * that take just the match share MatchPass, which gets its entry from the caller.
 */
#pragma once
// The fixed-step driver's calls, each through its guest entry the way
// translated code calls it, so the owner's body (or a test's fake) in the
// function table serves every caller: the input log, the snapshot store, the
// per-step simulation passes, the stopped-play handling and the peer wait.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::driver_calls {

// Application core: the match input log and the event sink.
inline constexpr uint32_t kIsInputFrameReady = 0x820c5f08;
inline constexpr uint32_t kTakeInputFrame = 0x820c5f60;
inline constexpr uint32_t kPeekInputFrame = 0x820c60d8;
inline constexpr uint32_t kAdvanceEventSink = 0x820d2aa8;
inline constexpr uint32_t kIsFloat48BelowDefault = 0x820d2520;
// Snapshot store and play state.
inline constexpr uint32_t kSaveMatchSnapshot = 0x8209e920;
inline constexpr uint32_t kRestoreMatchSnapshot = 0x8209e9f8;
inline constexpr uint32_t kIsSnapshotStoreActive = 0x8209ec68;
inline constexpr uint32_t kIsSnapshotRestorePending = 0x8209e9f0;
inline constexpr uint32_t kRequestSnapshotRestore = 0x8209e9b0;
inline constexpr uint32_t kRecordStateFrame = 0x8209e7a0;
inline constexpr uint32_t kNextRecordedInputFrame = 0x8209ea70;
inline constexpr uint32_t kVerifyReplayFrame = 0x8209eab0;
inline constexpr uint32_t kUpdatePlayStateRules = 0x8209ff10;
inline constexpr uint32_t kRunTeamPlayerPass = 0x8209f1d8;
inline constexpr uint32_t kInitPlayStateRecord = 0x8209fc70;
inline constexpr uint32_t kFlushPendingHudUpdate = 0x8209efe0;
inline constexpr uint32_t kGetSideRecord = 0x8209f6d0;
// Player, team and ball simulation.
inline constexpr uint32_t kUpdateTeamStep = 0x8209be70;
inline constexpr uint32_t kUpdateTeamControllers = 0x8209b990;
inline constexpr uint32_t kHandleTeamStop = 0x8209ae28;
inline constexpr uint32_t kIsCountPositive = 0x8209a1d0;
inline constexpr uint32_t kUpdatePlayerStep = 0x82099308;
inline constexpr uint32_t kRebuildPlayerAction = 0x82098108;
inline constexpr uint32_t kUpdateBall = 0x8209cbe0;
inline constexpr uint32_t kGetBallHolder = 0x8209c300;
// The match's own passes.
inline constexpr uint32_t kThinkPlayer = 0x82095f30;
inline constexpr uint32_t kCheckPlayViolations = 0x82094790;
inline constexpr uint32_t kStepMomentum = 0x82092710;
// Must equal the address that lineups.cpp registers for RecoverBenchEnergy. The constant is a
// plain number, so the compiler cannot notice a mismatch.
inline constexpr uint32_t kRecoverBenchEnergy = 0x82092c60;
// Copies the word at +4 of each roster record to +0. The bench recovery pass writes both words
// itself, so for benched players the copy changes nothing after it.
inline constexpr uint32_t kCommitRosterEnergy = 0x82092c08;
// Expects a pending lineup change: the body asserts the match's pending flag before it touches the
// teams.
inline constexpr uint32_t kApplyLineups = 0x82092ad8;
inline constexpr uint32_t kOnCourtSideChanged = 0x820911c0;
inline constexpr uint32_t kRunViolationRestart = 0x82090c08;
inline constexpr uint32_t kCompleteScoreDelay = 0x82094408;
inline constexpr uint32_t kExpireStopTimer = 0x82090588;
inline constexpr uint32_t kFinishViolationStop = 0x82090c78;
inline constexpr uint32_t kResolveLateShot = 0x820906c0;
inline constexpr uint32_t kPostMatchEvent = 0x820902f8;
// Presentation and user interface.
inline constexpr uint32_t kFireMatchCue08 = 0x820db118;
inline constexpr uint32_t kGetUiManager = 0x820a7fb8;
inline constexpr uint32_t kUpdateHudFromMatchStep = 0x820a71d0;
inline constexpr uint32_t kHudOnMatchUpdate = 0x820a7ac0;
inline constexpr uint32_t kLoadOverlayScene = 0x820a8240;
inline constexpr uint32_t kLoadMatchOverlay = 0x820a8738;
// Online services: the session a peer wait may be ended by.
inline constexpr uint32_t kGetOnlineManager = 0x820f1328;
inline constexpr uint32_t kSessionFindFlaggedMember = 0x820f10c0;

// Looks at the low byte of r3 alone, so the upper 24 bits may hold anything: 0x100 counts as no
// and 0x101 as yes. Comparing the whole word with zero would turn the first into a yes.
inline bool Yes(uint32_t r3) { return uint8_t(r3) != 0; }

inline bool IsInputFrameReady(Guest& g, uint32_t log, int32_t step) {
    return Yes(CallGuest<uint32_t>(g, kIsInputFrameReady, log, step));
}
// The out address goes first, ahead of the log and the step. The result is the raw word and is not
// reduced to yes or no, so a caller that wants a condition has to choose how to read it.
inline uint32_t TakeInputFrame(Guest& g, uint32_t out, uint32_t log, int32_t step) {
    return CallGuest<uint32_t>(g, kTakeInputFrame, out, log, step);
}
// Takes the same arguments in the same order as TakeInputFrame. Only the entry differs, so
// swapping the two compiles without a warning.
inline uint32_t PeekInputFrame(Guest& g, uint32_t out, uint32_t log, int32_t step) {
    return CallGuest<uint32_t>(g, kPeekInputFrame, out, log, step);
}
// The step is a float here, unlike the integer step index of the input log calls.
inline void AdvanceEventSink(Guest& g, uint32_t sink, float step) {
    CallGuest(g, kAdvanceEventSink, sink, step);
}
inline bool IsFloat48BelowDefault(Guest& g, uint32_t sink) {
    return Yes(CallGuest<uint32_t>(g, kIsFloat48BelowDefault, sink));
}

// Store first, then buffer, both as guest addresses. RestoreMatchSnapshot uses the same order, and
// as both are plain words a swapped pair would compile.
inline uint32_t SaveMatchSnapshot(Guest& g, uint32_t store, uint32_t buffer) {
    return CallGuest<uint32_t>(g, kSaveMatchSnapshot, store, buffer);
}
inline void RestoreMatchSnapshot(Guest& g, uint32_t store, uint32_t buffer) {
    CallGuest(g, kRestoreMatchSnapshot, store, buffer);
}
inline bool IsSnapshotStoreActive(Guest& g, uint32_t store) {
    return Yes(CallGuest<uint32_t>(g, kIsSnapshotStoreActive, store));
}
inline bool IsSnapshotRestorePending(Guest& g, uint32_t store) {
    return Yes(CallGuest<uint32_t>(g, kIsSnapshotRestorePending, store));
}
// Unlike RestoreMatchSnapshot this takes no buffer, and it answers yes or no, so the caller can
// tell whether the request was accepted.
inline bool RequestSnapshotRestore(Guest& g, uint32_t store) {
    return Yes(CallGuest<uint32_t>(g, kRequestSnapshotRestore, store));
}
inline void RecordStateFrame(Guest& g, uint32_t store, uint32_t frame) {
    CallGuest(g, kRecordStateFrame, store, frame);
}
// Hands back the whole word. Passing it through Yes would lose an answer whose low byte happens to
// be zero, such as an aligned address.
inline uint32_t NextRecordedInputFrame(Guest& g, uint32_t store) {
    return CallGuest<uint32_t>(g, kNextRecordedInputFrame, store);
}
inline void VerifyReplayFrame(Guest& g, uint32_t store) { CallGuest(g, kVerifyReplayFrame, store); }
inline void UpdatePlayStateRules(Guest& g, uint32_t play_state) {
    CallGuest(g, kUpdatePlayStateRules, play_state);
}
inline void RunTeamPlayerPass(Guest& g, uint32_t play_state) { CallGuest(g, kRunTeamPlayerPass, play_state); }
inline void InitPlayStateRecord(Guest& g, uint32_t play_state) {
    CallGuest(g, kInitPlayStateRecord, play_state);
}
inline void FlushPendingHudUpdate(Guest& g, uint32_t play_state) {
    CallGuest(g, kFlushPendingHudUpdate, play_state);
}
// Read as a signed number, so a word of 0xFFFFFFFF arrives as -1 and not as a large count.
inline int32_t GetSideRecord(Guest& g, uint32_t play_state, int32_t side) {
    return CallGuest<int32_t>(g, kGetSideRecord, play_state, side);
}

inline void UpdateTeamStep(Guest& g, uint32_t team) { CallGuest(g, kUpdateTeamStep, team); }
inline void UpdateTeamControllers(Guest& g, uint32_t team) { CallGuest(g, kUpdateTeamControllers, team); }
inline void HandleTeamStop(Guest& g, uint32_t team) { CallGuest(g, kHandleTeamStop, team); }
inline bool IsCountPositive(Guest& g, uint32_t team) {
    return Yes(CallGuest<uint32_t>(g, kIsCountPositive, team));
}
inline void UpdatePlayerStep(Guest& g, uint32_t player, uint32_t frame) {
    CallGuest(g, kUpdatePlayerStep, player, frame);
}
inline void RebuildPlayerAction(Guest& g, uint32_t player) { CallGuest(g, kRebuildPlayerAction, player); }
inline void UpdateBall(Guest& g, uint32_t ball) { CallGuest(g, kUpdateBall, ball); }
// Zero stands for no holder: the back-court test counts the ball as held for any other answer.
inline uint32_t GetBallHolder(Guest& g, uint32_t ball) {
    return CallGuest<uint32_t>(g, kGetBallHolder, ball);
}

inline void ThinkPlayer(Guest& g, uint32_t player) { CallGuest(g, kThinkPlayer, player); }
// Serves the entries of the match's own group that need nothing but the match, such as
// kStepMomentum or kApplyLineups. The entry is not checked against that group; one that expects
// more arguments would run without them being set here.
inline void MatchPass(Guest& g, uint32_t entry, uint32_t match) { CallGuest(g, entry, match); }
// The name is a 32-bit guest word, so a host string literal cannot be passed; the text has to be
// in guest memory.
inline void PostMatchEvent(Guest& g, uint32_t match, uint32_t name, int32_t flag, int32_t a, int32_t b) {
    CallGuest(g, kPostMatchEvent, match, name, flag, a, b);
}

inline void FireMatchCue08(Guest& g) { CallGuest(g, kFireMatchCue08); }
// The answer is the ui argument of the HUD and overlay calls below. The lineup code also uses it
// as a base address for direct loads and stores.
inline uint32_t GetUiManager(Guest& g) { return CallGuest<uint32_t>(g, kGetUiManager); }
inline void UpdateHudFromMatchStep(Guest& g, uint32_t ui) { CallGuest(g, kUpdateHudFromMatchStep, ui); }
inline void HudOnMatchUpdate(Guest& g, uint32_t ui, int32_t team_flag, int32_t count) {
    CallGuest(g, kHudOnMatchUpdate, ui, team_flag, count);
}
inline void LoadOverlayScene(Guest& g, uint32_t ui, uint32_t pair, int32_t value) {
    CallGuest(g, kLoadOverlayScene, ui, pair, value);
}
// Takes side and value as two numbers where LoadOverlayScene takes a guest word and one number.
inline void LoadMatchOverlay(Guest& g, uint32_t ui, int32_t side, int32_t value) {
    CallGuest(g, kLoadMatchOverlay, ui, side, value);
}

inline uint32_t GetOnlineManager(Guest& g) { return CallGuest<uint32_t>(g, kGetOnlineManager); }
inline uint32_t SessionFindFlaggedMember(Guest& g, uint32_t session) {
    return CallGuest<uint32_t>(g, kSessionFindFlaggedMember, session);
}

}  // namespace title::driver_calls
