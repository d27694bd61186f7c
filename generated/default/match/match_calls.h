#pragma once
// The match set-up's calls into other subsystems, each reached through its
// guest entry the way translated code calls it: a later subsystem's body (or
// a test's fake) placed in the function table serves every caller. Registration
// and allocation go through their entries too, so a test can record every
// registered record or fail any one allocation of the set-up.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::match_calls {

// Title core.
inline constexpr uint32_t kAllocTracked = 0x820edcc0;
// Application core: the shared record block and the event sink.
inline constexpr uint32_t kGetSharedRecord64 = 0x820c6fc0;
inline constexpr uint32_t kGetSharedRecord28 = 0x820c7038;
inline constexpr uint32_t kResetPlayerMatchRecord = 0x820c6f38;
inline constexpr uint32_t kRegisterRecord56Fields = 0x820d25a0;
inline constexpr uint32_t kRegisterRosterRecord = 0x820c7278;
// Player, team and ball simulation.
inline constexpr uint32_t kInitTeam = 0x8209a108;
inline constexpr uint32_t kSetOpposingTeam = 0x8209a288;
inline constexpr uint32_t kGiveTeamPossession = 0x8209a290;
inline constexpr uint32_t kSetTeamRosterEntry = 0x8209ac28;
inline constexpr uint32_t kHandPadToTeamPlayer = 0x8209a1e8;
inline constexpr uint32_t kInitController = 0x820c3518;
inline constexpr uint32_t kResetController = 0x820c0f08;
inline constexpr uint32_t kSetControllerPosition = 0x820c1040;
inline constexpr uint32_t kUpdatePlayerController = 0x820c4578;
inline constexpr uint32_t kResetBall = 0x8209c1d8;
inline constexpr uint32_t kComputeTeamPositions = 0x8209a698;
inline constexpr uint32_t kGetBallHolder = 0x8209c300;
inline constexpr uint32_t kRegisterPlayerRecord = 0x82095f88;
inline constexpr uint32_t kRegisterControllerRecord = 0x820c17b0;
inline constexpr uint32_t kRegisterBallFields = 0x8209c2d0;
inline constexpr uint32_t kRegisterTeamRecord = 0x8209a3e0;
// Snapshots and play state.
inline constexpr uint32_t kRegisterRecordFields = 0x8209e5e8;
inline constexpr uint32_t kResetPlayState = 0x8209f898;
inline constexpr uint32_t kRegisterPlayStateFields = 0x8209efb0;
// Presentation.
inline constexpr uint32_t kRegisterSessionState = 0x820c7be8;

inline uint32_t Allocate(Guest& g, uint32_t size) { return CallGuest<uint32_t>(g, kAllocTracked, size); }

inline uint32_t GetSharedRecord64(Guest& g, int32_t entry) {
    return CallGuest<uint32_t>(g, kGetSharedRecord64, entry);
}
inline uint32_t GetSharedRecord28(Guest& g, int32_t entry) {
    return CallGuest<uint32_t>(g, kGetSharedRecord28, entry);
}
inline void ResetPlayerMatchRecord(Guest& g, uint32_t record) {
    CallGuest(g, kResetPlayerMatchRecord, record);
}
inline void RegisterRecord56Fields(Guest& g, uint32_t sink, uint32_t store) {
    CallGuest(g, kRegisterRecord56Fields, sink, store);
}
inline void RegisterRosterRecord(Guest& g, uint32_t store) { CallGuest(g, kRegisterRosterRecord, store); }

inline void InitTeam(Guest& g, uint32_t team, int32_t side, int32_t pad_count, uint32_t match) {
    CallGuest(g, kInitTeam, team, side, pad_count, match);
}
inline void SetOpposingTeam(Guest& g, uint32_t team, uint32_t other) {
    CallGuest(g, kSetOpposingTeam, team, other);
}
inline void GiveTeamPossession(Guest& g, uint32_t team) { CallGuest(g, kGiveTeamPossession, team); }
inline void SetTeamRosterEntry(Guest& g, uint32_t team, int32_t entry, uint32_t record64, uint32_t record28) {
    CallGuest(g, kSetTeamRosterEntry, team, entry, record64, record28);
}
inline void HandPadToTeamPlayer(Guest& g, uint32_t team, uint32_t player, int32_t pad) {
    CallGuest(g, kHandPadToTeamPlayer, team, player, pad);
}
inline void InitController(Guest& g, uint32_t controller, uint32_t slot) {
    CallGuest(g, kInitController, controller, slot);
}
inline void ResetController(Guest& g, uint32_t controller) { CallGuest(g, kResetController, controller); }
inline void SetControllerPosition(Guest& g, uint32_t controller, uint32_t position) {
    CallGuest(g, kSetControllerPosition, controller, position);
}
inline void UpdatePlayerController(Guest& g, uint32_t controller) {
    CallGuest(g, kUpdatePlayerController, controller);
}
inline void ResetBall(Guest& g, uint32_t ball) { CallGuest(g, kResetBall, ball); }
// Places the team's five players for a restart of `kind` around the spot.
inline void ComputeTeamPositions(Guest& g, uint32_t team, int32_t kind, uint32_t is_restart_side,
                                 uint32_t spot) {
    CallGuest(g, kComputeTeamPositions, team, kind, is_restart_side, spot);
}
// The Player holding the ball, or 0.
inline uint32_t GetBallHolder(Guest& g, uint32_t ball) {
    return CallGuest<uint32_t>(g, kGetBallHolder, ball);
}
inline void RegisterPlayerRecord(Guest& g, uint32_t player, uint32_t store) {
    CallGuest(g, kRegisterPlayerRecord, player, store);
}
inline void RegisterControllerRecord(Guest& g, uint32_t controller, uint32_t store) {
    CallGuest(g, kRegisterControllerRecord, controller, store);
}
inline void RegisterBallFields(Guest& g, uint32_t ball, uint32_t store) {
    CallGuest(g, kRegisterBallFields, ball, store);
}
inline void RegisterTeamRecord(Guest& g, uint32_t team, uint32_t store) {
    CallGuest(g, kRegisterTeamRecord, team, store);
}

// The field table and the word holding its row count are title data.
inline void RegisterRecordFields(Guest& g, uint32_t store, uint32_t record, uint32_t label, uint32_t table,
                                 uint32_t count_word, uint32_t declared_size) {
    CallGuest(g, kRegisterRecordFields, store, record, label, table, int32_t(Load32(count_word)),
              declared_size);
}
inline void ResetPlayState(Guest& g, uint32_t play_state) { CallGuest(g, kResetPlayState, play_state); }
inline void RegisterPlayStateFields(Guest& g, uint32_t play_state, uint32_t store) {
    CallGuest(g, kRegisterPlayStateFields, play_state, store);
}

inline void RegisterSessionState(Guest& g, uint32_t session, uint32_t store) {
    CallGuest(g, kRegisterSessionState, session, store);
}

}  // namespace title::match_calls
