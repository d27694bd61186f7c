/*
 * Binds host functions to three of the title's thunks and keeps what each thunk held before, so
 * that removal can put it back. A call on either input thunk goes through CallBridge, which
 * resolves the runtime's export once and runs it under HostInputMutex. The sign-in thunk is
 * answered here from the cvar alone. Installing and removing both walk kThunkBindings, where a
 * non-null saved pointer marks a thunk as bound.
 */
#include "src/live_menu.h"

#include <atomic>
#include <cstdio>

#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/kernel_exports.h"
#include "runtime/logging/logging.h"

TERN_DEFINE_bool(kel_disable_live_menu, true, "Kel Talvane",
                 "Force XamUserGetSigninState=0 (defense-in-depth for LIVE menu)");

std::mutex HostInputMutex;

namespace {

constexpr uint32_t kNotSignedIn = 0;
constexpr uint32_t kSignedInLocally = 1;

std::atomic<bool> g_live_hook_noted{false};

live_menu::detail::BridgeImport g_get_state_import{"__imp__XamInputGetState"};
live_menu::detail::BridgeImport g_get_keystroke_import{"__imp__XamInputGetKeystrokeEx"};

struct ThunkBinding {
    uint32_t address;
    PPCFunc* host;
    std::atomic<PPCFunc*>* replaced;
    const char* name;
};
std::atomic<PPCFunc*> g_replaced_get_state{nullptr};
std::atomic<PPCFunc*> g_replaced_get_keystroke{nullptr};
std::atomic<PPCFunc*> g_replaced_signin_state{nullptr};
const ThunkBinding kThunkBindings[] = {
    {title::xapi::kXamInputGetStateThunk, &XamInputGetStateBridge, &g_replaced_get_state, "XamInputGetState"},
    {title::xapi::kXamInputGetKeystrokeExThunk, &XamInputGetKeystrokeExBridge, &g_replaced_get_keystroke,
     "XamInputGetKeystrokeEx"},
    {title::xapi::kXamUserGetSigninStateThunk, &XamUserGetSigninStateHook, &g_replaced_signin_state,
     "XamUserGetSigninState"},
};

}  // namespace

PPCFunc* GetSdkInputImport(std::string_view name) {
    if (PPCFunc* function = tern::kernel::FindExport(name)) return function;
    TERN_LOG_ERROR("core", "Input: TernGlue export {} is missing", name);
    return nullptr;
}

namespace live_menu::detail {

void CallBridge(BridgeImport& import, PPCContext& ctx, uint8_t* base) {
    // call_once makes a second thread wait until the pointer is written. A failed lookup is final
    // too: its error line appears once per import, and later calls answer kDeviceNotConnected.
    std::call_once(import.resolved, [&import] { import.function = GetSdkInputImport(import.name); });
    if (!import.function) {
        ctx.r3.u64 = kDeviceNotConnected;
        return;
    }
    std::lock_guard lock(HostInputMutex);
    import.function(ctx, base);
}

}  // namespace live_menu::detail

void XamInputGetStateBridge(PPCContext& ctx, uint8_t* base) {
    live_menu::detail::CallBridge(g_get_state_import, ctx, base);
}

void XamInputGetKeystrokeExBridge(PPCContext& ctx, uint8_t* base) {
    live_menu::detail::CallBridge(g_get_keystroke_import, ctx, base);
}

void NoteLiveHook() {
    TERN_LOG_INFO("core", "kel_disable_live_menu hook fired: XamUserGetSigninState -> 0");
    // The folder is not made: without it there is simply no marker.
    if (std::FILE* marker = std::fopen(live_menu::kLiveHookMarker, "a")) {
        std::fputs("XamUserGetSigninState\n", marker);
        std::fclose(marker);
    }
}

void XamUserGetSigninStateHook(PPCContext& ctx, uint8_t*) {
    if (!FLAGS_kel_disable_live_menu_storage_().load(std::memory_order_relaxed)) {
        ctx.r3.u64 = kSignedInLocally;
        return;
    }
    // exchange returns the old value, so of several threads arriving together just one sees false
    // and writes the report.
    if (!g_live_hook_noted.exchange(true)) NoteLiveHook();
    ctx.r3.u64 = kNotSignedIn;
}

bool InstallLiveMenuHooks() {
    bool all = true;
    for (const ThunkBinding& binding : kThunkBindings) {
        // Skips a thunk that is already bound. Binding it again would save our own host function
        // as the one to restore.
        if (binding.replaced->load()) continue;
        PPCFunc* replaced = tern::runtime::OverrideFunction(binding.address, binding.host);
        if (!replaced) {
            TERN_LOG_ERROR("core", "Input: no {} thunk at {:08X} to bind", binding.name, binding.address);
            // One missing thunk does not keep the rest from being bound. Its saved pointer stays
            // null, so a later install tries it again.
            all = false;
            continue;
        }
        binding.replaced->store(replaced);
    }
    return all;
}

void RemoveLiveMenuHooks() {
    for (const ThunkBinding& binding : kThunkBindings) {
        // Clearing the pointer while reading it makes a second removal do nothing and lets a later
        // install bind again.
        PPCFunc* replaced = binding.replaced->exchange(nullptr);
        if (replaced) tern::runtime::OverrideFunction(binding.address, replaced);
    }
}
