/*
 * Gives a fallback entry to each import thunk address that has no hook of its own. The addresses
 * are evenly spaced, so an index stands for a thunk throughout: it selects the generated function,
 * its reported flag and its guest address. Registration happens while static objects are
 * constructed, and a call then returns a fixed status in r3.
 */
#include "generated/default/import_thunks.h"

#include <array>
#include <atomic>
#include <utility>

#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/title_function.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

// The thunks the system API layer registers itself (TITLE_IMPORT), for the host to replace.
constexpr uint32_t kHookedThunks[] = {xapi::kXamUserGetSigninStateThunk, xapi::kXamInputGetStateThunk,
                                      xapi::kXamInputGetKeystrokeExThunk};

constexpr bool IsHookedThunk(uint32_t address) {
    for (uint32_t hooked : kHookedThunks)
        if (hooked == address) return true;
    return false;
}
// A hooked address outside the thunk range would never match in the registration loop, so this is
// checked at compile time.
static_assert(IsImportThunkAddress(xapi::kXamUserGetSigninStateThunk) &&
              IsImportThunkAddress(xapi::kXamInputGetStateThunk) &&
              IsImportThunkAddress(xapi::kXamInputGetKeystrokeExThunk));

std::array<std::atomic<bool>, kImportThunkCount> g_reported{};

// One function is generated per index because a thunk receives only the context and memory base,
// which do not tell it which address was called.
template <uint32_t I>
void UnnamedThunk(PPCContext& ctx, uint8_t*) {
    constexpr uint32_t address = kImportThunkFirst + I * kImportThunkStride;
    // The exchange lets exactly one caller see false, so each thunk logs once even when several
    // threads call it together.
    if (!g_reported[I].exchange(true, std::memory_order_relaxed)) {
        TERN_LOG_WARN(
            "krnl",
            "import thunk {:08X} was called; the game image names its export, we do not: it answers {:08X}",
            address, kUnnamedThunkStatus);
    }
    ctx.r3.u64 = kUnnamedThunkStatus;
}

template <size_t... I>
constexpr std::array<PPCFunc*, kImportThunkCount> MakeUnnamedThunks(std::index_sequence<I...>) {
    return {&UnnamedThunk<uint32_t(I)>...};
}
constexpr auto kUnnamedThunks = MakeUnnamedThunks(std::make_index_sequence<kImportThunkCount>());

struct UnnamedThunkRegistrar {
    UnnamedThunkRegistrar() {
        for (uint32_t i = 0; i < kImportThunkCount; ++i) {
            uint32_t address = kImportThunkFirst + i * kImportThunkStride;
            // Hooked addresses are left out so that they do not get a second, competing entry.
            if (!IsHookedThunk(address)) RegisterEntry(address, kUnnamedThunks[i], "import thunk", nullptr);
        }
    }
};
KEL_ENTRY_INIT const UnnamedThunkRegistrar g_unnamed_thunks;

}  // namespace

// The table ends at the first entry whose guest address is 0; a null table counts as empty.
size_t CountImportThunkEntries(const PPCFuncMapping* table) {
    size_t count = 0;
    for (const PPCFuncMapping* e = table; e && e->guest; ++e)
        if (IsImportThunkAddress(e->guest)) ++count;
    return count;
}

}  // namespace title
