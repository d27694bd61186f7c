#pragma once
// The play-state summary's reads of the match, its event sink and the teams,
// each reached through its guest entry the way translated code calls it, so the
// owner's body (or a test's fake) in the function table serves the summary.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::summary_calls {

inline constexpr uint32_t kIsPlayStopped = 0x82090368;
inline constexpr uint32_t kQueryMatchEventSink = 0x82090388;
inline constexpr uint32_t kGetSideListCount = 0x82092b58;
inline constexpr uint32_t kGetTeamEntryWord = 0x82092b68;
inline constexpr uint32_t kGetTeamPlayerWord = 0x82092b80;
inline constexpr uint32_t kGetFirstSideLevel = 0x820925c0;
inline constexpr uint32_t kGetSecondSideLevel = 0x820925c8;
inline constexpr uint32_t kGetTeamPlayStateField = 0x8209aa40;

inline uint32_t IsPlayStopped(Guest& g, uint32_t match) {
    return CallGuest<uint32_t>(g, kIsPlayStopped, match) & 0xFF;
}
// The text of the event the match event sink holds.
inline uint32_t GetCurrentEventText(Guest& g) { return CallGuest<uint32_t>(g, kQueryMatchEventSink); }
inline int32_t GetSideListCount(Guest& g, uint32_t match, int32_t side) {
    return CallGuest<int32_t>(g, kGetSideListCount, match, side);
}
// Entry k of the side's entering list, and of its leaving list.
inline int32_t GetTeamEntryWord(Guest& g, uint32_t match, int32_t side, int32_t k) {
    return CallGuest<int32_t>(g, kGetTeamEntryWord, match, side, k);
}
inline int32_t GetTeamPlayerWord(Guest& g, uint32_t match, int32_t side, int32_t k) {
    return CallGuest<int32_t>(g, kGetTeamPlayerWord, match, side, k);
}
inline float GetFirstSideLevel(Guest& g, uint32_t match) {
    return CallGuest<float>(g, kGetFirstSideLevel, match);
}
inline float GetSecondSideLevel(Guest& g, uint32_t match) {
    return CallGuest<float>(g, kGetSecondSideLevel, match);
}
inline uint32_t GetTeamPlayStateField(Guest& g, uint32_t team) {
    return CallGuest<uint32_t>(g, kGetTeamPlayStateField, team) & 0xFF;
}

}  // namespace title::summary_calls
