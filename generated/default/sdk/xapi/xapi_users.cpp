/*
 * Answers the title's questions about its user slots from two sources: the sign-in state kept by
 * the configuration layer, and the profiles stored here. The profile queries check their arguments
 * first, then the sign-in state, and then copy from the profile to guest memory while holding the
 * mutex. Start-up fills slot 0, and a settable handler stands in for the sign-in screen.
 */
#include "generated/default/sdk/xapi/xapi_users.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>

#include "generated/default/import_thunk.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_ptr.h"

TERN_DEFINE_string_LC(kel_local_player, "", "Users",
                      "Name of the local player signed in on the first controller at start "
                      "(empty: the system user's name)",
                      ::tern::cvar::Lifecycle::kStartup);

namespace title::xapi {

namespace {

// Guards the profiles and the handler below; the sign-in state lives elsewhere and is read before
// this lock is taken.
std::mutex g_users_mutex;
std::array<UserSlotProfile, kUserSlots> g_profiles;
SigninUIHandler g_signin_ui;

// The system's own answer to the sign-in state query: this stand-in keeps the
// users' sign-in state, so it serves the export the query's thunk reaches.
void XamUserGetSigninStateExport(PPCContext& ctx, uint8_t*) { ctx.r3.u64 = GetSigninState(ctx.r3.u32); }
KERNEL_EXPORT(XamUserGetSigninState, &XamUserGetSigninStateExport);

// The name of the account running the program, or "Player".
std::string SystemUserName() {
    // An unset or empty USER falls through to the password database, whose entry may be missing or
    // nameless. The result is copied into a string, as a later getpwuid call can overwrite its
    // storage.
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    return "Player";
}

}  // namespace

void SignInLocalPlayer() {
    std::string name = FLAGS_kel_local_player_storage_();
    if (name.empty()) name = SystemUserName();
    UserSlotProfile profile;
    profile.user_id = kLocalPlayerId;
    profile.name = name;
    // The profile goes in before the state, so that a query which sees slot 0 signed in also finds
    // its id and name.
    SetUserSlotProfile(0, profile);
    SetSigninState(0, kSignedInLocally);
    TERN_LOG_INFO("xapi", "local player \"{}\" signed in on controller 0", name);
}

uint32_t UserGetSigninState(Guest& g, uint32_t user) {
    // Only this query goes through the thunk; the others below call GetSigninState directly and do
    // not see a replacement bound there.
    return CallGuest<uint32_t>(g, kXamUserGetSigninStateThunk, user);
}
TITLE_IMPORT(kXamUserGetSigninStateThunk, XamUserGetSigninState);

void SetUserSlotProfile(uint32_t user, const UserSlotProfile& profile) {
    if (user >= kUserSlots) return;
    std::lock_guard lock(g_users_mutex);
    g_profiles[user] = profile;
}

void ResetUserSlots() {
    // Sign-in states are untouched here: a slot that was signed in stays so, with an empty
    // profile.
    std::lock_guard lock(g_users_mutex);
    g_profiles.fill({});
    g_signin_ui = nullptr;
}

uint32_t UserGetSigninInfo(uint32_t user, uint32_t /*flags*/, uint32_t info) {
    if (user >= kUserSlots || info == 0) return kErrorInvalidParameter;
    uint32_t state = GetSigninState(user);
    if (state == kNotSignedIn) return kErrorNoSuchUser;
    std::lock_guard lock(g_users_mutex);
    const UserSlotProfile& p = g_profiles[user];
    Store64(info + 0, p.user_id);
    Store32(info + 8, p.info_flags);
    Store32(info + 12, state);
    Store32(info + 16, 0);
    Store32(info + 20, p.sponsor);
    // Fills all 16 bytes: a 20-byte name gives its first 15 and a zero, a shorter one is padded
    // with zeros.
    for (uint32_t i = 0; i < kSigninNameBytes; ++i) {
        Store8(info + 24 + i, i + 1 < kSigninNameBytes && i < p.name.size() ? uint8_t(p.name[i]) : 0);
    }
    return kErrorSuccess;
}

uint32_t UserGetXuid(uint32_t user, uint32_t out) {
    if (user >= kUserSlots || out == 0) return kErrorInvalidParameter;
    if (GetSigninState(user) == kNotSignedIn) return kErrorNoSuchUser;
    std::lock_guard lock(g_users_mutex);
    const UserSlotProfile& p = g_profiles[user];
    // A profile may be set to refuse; its code is returned and the word at `out` stays unwritten.
    if (p.online_id_code != kErrorSuccess) return p.online_id_code;
    Store64(out, p.online_id);
    return kErrorSuccess;
}

uint32_t UserGetName(uint32_t user, uint32_t buffer, uint32_t size) {
    LogSystemCall("XamUserGetName(" + std::to_string(user) + ", " + std::to_string(size) + ")");
    if (user >= kUserSlots || buffer == 0 || size == 0) return kErrorInvalidParameter;
    if (GetSigninState(user) == kNotSignedIn) return kErrorNoSuchUser;
    std::lock_guard lock(g_users_mutex);
    const std::string& name = g_profiles[user].name;
    // Writes the whole buffer: with a size of 4, "Player" arrives as "Pla" and a zero.
    for (uint32_t i = 0; i < size; ++i)
        Store8(buffer + i, i + 1 < size && i < name.size() ? uint8_t(name[i]) : 0);
    return kErrorSuccess;
}

uint32_t UserCheckPrivilege(uint32_t user, uint32_t /*privilege*/, uint32_t out) {
    if (user >= kUserSlots || out == 0) return kErrorInvalidParameter;
    if (GetSigninState(user) == kNotSignedIn) return kErrorNotLoggedOn;
    std::lock_guard lock(g_users_mutex);
    const UserSlotProfile& p = g_profiles[user];
    if (p.privilege_code != kErrorSuccess) return p.privilege_code;
    Store32(out, p.privilege_granted ? 1 : 0);
    return kErrorSuccess;
}

void SetSigninUIHandler(SigninUIHandler handler) {
    std::lock_guard lock(g_users_mutex);
    g_signin_ui = std::move(handler);
}

uint32_t ShowSigninUI(uint32_t panes, uint32_t flags) {
    LogSystemCall("XamShowSigninUI(" + std::to_string(panes) + ", " + std::to_string(flags) + ")");
    SigninUIHandler handler;
    {
        // The handler is copied and then run without the lock, because it may call back into
        // functions here that take the same non-recursive mutex.
        std::lock_guard lock(g_users_mutex);
        handler = g_signin_ui;
    }
    if (handler) return handler(panes, flags);
    ShowUnavailableScreen("Signing in is not available: one local profile plays.");
    return kErrorNotSupported;
}

}  // namespace title::xapi
