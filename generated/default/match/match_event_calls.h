/*
 * Gives match code typed functions for calls that go out by guest address: each constant is the
 * entry of one wrapper below, and the wrapper fixes the argument order and result type handed to
 * CallGuest. Objects travel as plain 32-bit guest addresses, so the compiler cannot tell a team
 * from a ball or a player. No wrapper keeps state, tests an address for 0 or checks an index,
 * which leaves those checks to the caller or the called body.
 */
#pragma once
// The calls of the match events, momentum and lineups into other subsystems,
// each reached through its guest entry so a later body (or a test's fake) in
// the function table serves every caller.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::match_event_calls {

// Application core: the event sink.
inline constexpr uint32_t kDispatchMatchEvent = 0x820d2ad8;
// A wrong digit still compiles: these are plain integers, and nothing ties an address to the
// signature its wrapper uses.
inline constexpr uint32_t kGetSinkEventWord = 0x820d2560;
inline constexpr uint32_t kGetNodeTreeTable = 0x820ee160;
// Player, team and ball simulation.
inline constexpr uint32_t kPredictBallPosition = 0x8209c920;
inline constexpr uint32_t kReleaseBall = 0x8209c3d0;
inline constexpr uint32_t kResetTeamPlayers = 0x8209a878;
inline constexpr uint32_t kGetBallHolder = 0x8209c300;
inline constexpr uint32_t kReleaseBallOnCountdown = 0x8209c6b0;
inline constexpr uint32_t kSetPlayerControllerPosition = 0x82096d78;
inline constexpr uint32_t kGetPlayerAt12 = 0x8209c330;
inline constexpr uint32_t kScoreBasketWithCues = 0x8209e278;
inline constexpr uint32_t kSetTeamFlag276 = 0x8209b770;
inline constexpr uint32_t kGetTeamWord212 = 0x8209adc0;
inline constexpr uint32_t kValidateTeamEntry = 0x8209add0;
inline constexpr uint32_t kGetTeamPlayer = 0x8209abf8;
// Snapshots and play state.
inline constexpr uint32_t kNextRandom = 0x820a0778;
inline constexpr uint32_t kApplyPlayStateChange = 0x8209ee38;
inline constexpr uint32_t kGetObjectByte4 = 0x8210e670;
// Presentation cues.
inline constexpr uint32_t kFireMatchCueWithGroup = 0x820db218;
inline constexpr uint32_t kStopGroupedCueAndReset = 0x820db278;
inline constexpr uint32_t kFireGroupedCue = 0x820db328;
inline constexpr uint32_t kChooseAndFireMatchCue = 0x820db750;
inline constexpr uint32_t kStopGroupedCue = 0x820da3c8;
inline constexpr uint32_t kFireLevelCue = 0x820dbd40;
inline constexpr uint32_t kFireLevelChangeCue = 0x820dbdc0;
// User interface.
inline constexpr uint32_t kGetUiManager = 0x820a7fb8;
inline constexpr uint32_t kHudOnMatchEvent = 0x820a7180;
inline constexpr uint32_t kRefreshMatchUiData = 0x820a73e8;

// `resimulating` is only passed on, never tested here, so the call goes out on re-run steps too.
inline void DispatchMatchEvent(Guest& g, uint32_t sink, uint32_t name, uint32_t resimulating, int32_t a,
                               int32_t b) {
    CallGuest(g, kDispatchMatchEvent, sink, name, resimulating, a, b);
}
inline uint32_t GetSinkEventWord(Guest& g, uint32_t sink) {
    return CallGuest<uint32_t>(g, kGetSinkEventWord, sink);
}
// The uint32_t result is dropped, so a caller gets no table from this wrapper.
inline void GetNodeTreeTable(Guest& g) { CallGuest<uint32_t>(g, kGetNodeTreeTable); }

// Nothing is returned; `spot_out` is a guest address, so a host pointer will not do.
inline void PredictBallPosition(Guest& g, uint32_t spot_out, uint32_t ball, float time) {
    CallGuest(g, kPredictBallPosition, spot_out, ball, time);
}
inline void ReleaseBall(Guest& g, uint32_t ball) { CallGuest(g, kReleaseBall, ball); }
inline void ResetTeamPlayers(Guest& g, uint32_t team) { CallGuest(g, kResetTeamPlayers, team); }
// The holder comes back as a bare word; compare it with 0 before using it as an address.
inline uint32_t GetBallHolder(Guest& g, uint32_t ball) {
    return CallGuest<uint32_t>(g, kGetBallHolder, ball);
}
inline void ReleaseBallOnCountdown(Guest& g, uint32_t ball, int32_t flag) {
    CallGuest(g, kReleaseBallOnCountdown, ball, flag);
}
inline void SetPlayerControllerPosition(Guest& g, uint32_t player, uint32_t spot) {
    CallGuest(g, kSetPlayerControllerPosition, player, spot);
}
// Takes the ball, although the name mentions only a player.
inline uint32_t GetPlayerAt12(Guest& g, uint32_t ball) {
    return CallGuest<uint32_t>(g, kGetPlayerAt12, ball);
}
inline void ScoreBasketWithCues(Guest& g, uint32_t ball) { CallGuest(g, kScoreBasketWithCues, ball); }
inline void SetTeamFlag276(Guest& g, uint32_t team) { CallGuest(g, kSetTeamFlag276, team); }
inline int32_t GetTeamWord212(Guest& g, uint32_t team, int32_t i) {
    return CallGuest<int32_t>(g, kGetTeamWord212, team, i);
}
// Returns nothing, so the caller cannot learn from this call whether the entry passed.
inline void ValidateTeamEntry(Guest& g, uint32_t team, int32_t i, int32_t value) {
    CallGuest(g, kValidateTeamEntry, team, i, value);
}
inline uint32_t GetTeamPlayer(Guest& g, uint32_t team, int32_t i) {
    return CallGuest<uint32_t>(g, kGetTeamPlayer, team, i);
}

// With the match's generator, every draw counts: RestoreRandomAndActions puts the state word back
// so that re-run steps draw the same numbers. A draw made for presentation alone would shift them,
// which is why AnnounceLineups uses crt::Rand instead.
inline uint32_t NextRandom(Guest& g, uint32_t state) { return CallGuest<uint32_t>(g, kNextRandom, state); }
inline void ApplyPlayStateChange(Guest& g, uint32_t play_state) {
    CallGuest(g, kApplyPlayStateChange, play_state);
}
inline uint32_t GetObjectByte4(Guest& g, uint32_t object) {
    return CallGuest<uint32_t>(g, kGetObjectByte4, object);
}

inline void FireMatchCueWithGroup(Guest& g) { CallGuest(g, kFireMatchCueWithGroup); }
inline void StopGroupedCueAndReset(Guest& g) { CallGuest(g, kStopGroupedCueAndReset); }
inline void FireGroupedCue(Guest& g, uint32_t name) { CallGuest(g, kFireGroupedCue, name); }
inline void ChooseAndFireMatchCue(Guest& g, int32_t kind) { CallGuest(g, kChooseAndFireMatchCue, kind); }
inline void StopGroupedCue(Guest& g) { CallGuest(g, kStopGroupedCue); }
inline void FireLevelCue(Guest& g) { CallGuest(g, kFireLevelCue); }
// Three arguments of one type: swapping two of them compiles without a warning.
inline void FireLevelChangeCue(Guest& g, int32_t a, int32_t b, int32_t c) {
    CallGuest(g, kFireLevelChangeCue, a, b, c);
}

// Call this first: the two wrappers below take the manager as `ui` and do not fetch it themselves.
inline uint32_t GetUiManager(Guest& g) { return CallGuest<uint32_t>(g, kGetUiManager); }
inline void HudOnMatchEvent(Guest& g, uint32_t ui, int32_t flag) { CallGuest(g, kHudOnMatchEvent, ui, flag); }
inline void RefreshMatchUiData(Guest& g, uint32_t ui) { CallGuest(g, kRefreshMatchUiData, ui); }

}  // namespace title::match_event_calls
