#pragma once
// The console's user queries for the four controller slots: sign-in
// information, the online user id, the privilege check and the sign-in
// screen. A slot's sign-in state is the one of xapi_config.h; the profile
// behind it (ids, name, flags, privilege answers) is settable, by the runtime
// from its settings and by tests from their cases.

#include <cstdint>
#include <functional>
#include <string>

#include "generated/default/title_function.h"

namespace title::xapi {

// The 40-byte sign-in information record the title reads (big-endian):
// +0 u64 user id, +8 u32 info flags, +12 u32 sign-in state, +16 u32 unused,
// +20 u32 sponsor index, +24 16 bytes of NUL-terminated name.
constexpr uint32_t kSigninInfoSize = 40;
constexpr uint32_t kSigninNameBytes = 16;
constexpr uint32_t kSigninInfoFlagsOffset = 8;
// The info-flags bit of a guest player (a profile's `info_flags` sets it).
constexpr uint32_t kSigninInfoGuestFlag = 2;

// Answers of the privilege check besides success.
constexpr uint32_t kErrorNotLoggedOn = 1245;
// What the sign-in screen answers while nobody can show it.
constexpr uint32_t kErrorNotSupported = 50;

struct UserSlotProfile {
    uint64_t user_id = 0;
    uint64_t online_id = 0;
    std::string name;  // at most 15 bytes reach the title
    uint32_t info_flags = 0;
    uint32_t sponsor = 0;
    // The privilege check's answer and, on success, whether it is granted.
    uint32_t privilege_code = 0;
    bool privilege_granted = false;
    // The online id query's answer while signed in.
    uint32_t online_id_code = 0;
};
void SetUserSlotProfile(uint32_t user, const UserSlotProfile& profile);

// The console starts with a local profile signed in: this signs one local
// player in on controller 0, named by the flag kel_local_player (empty: the
// system user's name). The title process's start calls it.
constexpr uint64_t kLocalPlayerId = 0x0009000000000001ull;
void SignInLocalPlayer();
// Empty profiles in every slot and no sign-in screen handler.
void ResetUserSlots();

// The title's sign-in state query goes through its import thunk, so whatever
// the function table binds there answers (the host puts its sign-in hook
// there); by default the system's answer, the slot's state of xapi_config.h.
constexpr uint32_t kXamUserGetSigninStateThunk = 0x8228F310;
uint32_t UserGetSigninState(Guest& g, uint32_t user);

// Fills the record at `info` for the user: 0, 87 (no such slot or no record)
// or 1317 (nobody signed in there; the record is left alone).
uint32_t UserGetSigninInfo(uint32_t user, uint32_t flags, uint32_t info);
// Stores the 64-bit online id at `out`: the profile's answer, 87 or 1317.
uint32_t UserGetXuid(uint32_t user, uint32_t out);
// Copies the user's name (logged, xapi_system_screens.h), NUL-terminated and cut to `size` bytes, to
// `buffer`: 0, 87 (no such slot, no buffer or a size of 0) or 1317.
uint32_t UserGetName(uint32_t user, uint32_t buffer, uint32_t size);
// Stores 1 (granted) or 0 at the 32-bit word `out`: the profile's answer, 87,
// or 1245 when nobody is signed in.
uint32_t UserCheckPrivilege(uint32_t user, uint32_t privilege, uint32_t out);

// Opens the sign-in screen (logged with its arguments, xapi_system_screens.h): the handler's answer (0 = it
// opened), or kErrorNotSupported while no handler is set.
using SigninUIHandler = std::function<uint32_t(uint32_t panes, uint32_t flags)>;
void SetSigninUIHandler(SigninUIHandler handler);
uint32_t ShowSigninUI(uint32_t panes, uint32_t flags);

}  // namespace title::xapi
