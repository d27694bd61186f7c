#pragma once
// The console's in-process message call, as far as the title uses it: the
// mute-list query (application 0xFC, message 0x5800E) and the accepted-
// invitation read (message 0x58023, xapi_session_search.h). The mute list is a
// settable table of (controller slot, remote user id) pairs.

#include <cstdint>

namespace title::xapi {

constexpr uint32_t kMuteListApp = 0xFC;
constexpr uint32_t kMuteListQuery = 0x5800E;
constexpr uint32_t kErrorInvalidFunction = 1;

// Parameter block of the mute-list query: controller slot (u32) at +0, remote
// user id (u64, big-endian) at +8, result word (u32) at +16.
constexpr uint32_t kMuteQuerySlot = 0;
constexpr uint32_t kMuteQueryRemote = 8;
constexpr uint32_t kMuteQueryResult = 16;

void SetMuted(uint32_t slot, uint64_t remote, bool muted);
void ClearMuteList();
// Makes every mute-list query answer `code` (0: answer from the table).
void SetMuteQueryError(uint32_t code);

// Answers the mute-list query: sets the 32-bit flag at `muted_out` and the
// block's result word, and returns the result (0 success). Any other
// application or message answers kErrorInvalidFunction.
uint32_t XMsgInProcessCall(uint32_t app, uint32_t message, uint32_t block, uint32_t muted_out);

}  // namespace title::xapi
