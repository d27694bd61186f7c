#pragma once
// The host functions bound to three of the title's system-call thunks: the two
// input bridges, which forward to the runtime's own input calls one at a time,
// and the sign-in state hook, which makes the title see nobody signed in while
// kel_disable_live_menu is on.

#include <cstdint>
#include <mutex>
#include <string_view>

#include "runtime/cpu/ppc_context.h"
#include "runtime/cvar/cvar.h"

TERN_DECLARE_bool(kel_disable_live_menu);

// Serialises the bridges' calls into the runtime with the host overlay's
// gamepad poll (which only tries it) and its changes of the UI input blocker.
extern std::mutex HostInputMutex;

// The runtime's export of that name, or null after one error line.
PPCFunc* GetSdkInputImport(std::string_view name);

void XamInputGetStateBridge(PPCContext& ctx, uint8_t* base);
void XamInputGetKeystrokeExBridge(PPCContext& ctx, uint8_t* base);
// Answers r3 = 0 (nobody signed in) while kel_disable_live_menu is on, else 1
// (signed in locally), for any user index.
void XamUserGetSigninStateHook(PPCContext& ctx, uint8_t* base);
// The hook's report the first time it answers 0: a log line and, when its
// folder exists, a marker line.
void NoteLiveHook();

// Binds the bridges and the hook to the title's thunks in the function table;
// false (with an error line) for a thunk that is not there.
bool InstallLiveMenuHooks();
// Puts back what the thunks had before.
void RemoveLiveMenuHooks();

namespace live_menu {
// The marker file of the hook, relative to the current folder.
inline constexpr const char* kLiveHookMarker = "private/native-user-xenos/live-menu-hook-fired.txt";
// The platform's answer for a device that is not connected.
inline constexpr uint32_t kDeviceNotConnected = 1167;

namespace detail {
// One bridge's export: looked up at the first call, never again.
struct BridgeImport {
    explicit BridgeImport(const char* export_name) : name(export_name) {}
    const char* name;
    std::once_flag resolved;
    PPCFunc* function = nullptr;
};
// What every bridge does with its export.
void CallBridge(BridgeImport& import, PPCContext& ctx, uint8_t* base);
}  // namespace detail
}  // namespace live_menu
