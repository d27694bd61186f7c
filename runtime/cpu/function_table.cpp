#include "runtime/cpu/function_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/logging/logging.h"
#include "runtime/memory/guest_memory.h"

namespace tern::runtime {

namespace {
std::atomic<const PPCFuncMapping*> g_table{nullptr};
std::atomic<size_t> g_count{0};

void UnresolvedCall(PPCContext& ctx, uint8_t*) {
    uint32_t target = ctx.indirect_target ? ctx.indirect_target : ctx.ctr.u32;
    LogFormat(RegisterLogCategory("cpu"), LogLevel::err, {},
              "indirect call to {:08X} has no translated function", target);
    ctx.r3.u64 = 0;
}
}  // namespace

bool InstallFunctionTable(const PPCImageInfo& info, memory::Memory& memory) {
    const PPCFuncMapping* table = info.func_mappings;
    size_t count = 0;
    if (table) {
        for (; table[count].guest != 0 || table[count].host != nullptr; ++count) {
            if (count && table[count].guest <= table[count - 1].guest) return false;
        }
    }
    g_table.store(table);
    g_count.store(count);

    uint32_t lookup_base = info.image_base + info.image_size;
    uint32_t lookup_size = LookupTableSize(info);
    if (!memory.Commit(lookup_base, lookup_size)) return false;
    std::memset(memory.Translate(lookup_base), 0, lookup_size);
    for (size_t i = 0; i < count; ++i) {
        uint64_t offset = table[i].guest - info.code_base;
        if (table[i].guest < info.code_base || offset >= info.code_size + 0x10000) continue;
        PPCFunc* host = table[i].host;
        std::memcpy(memory.Translate(uint32_t(lookup_base + offset * 2)), &host, sizeof(host));
    }
    return true;
}

PPCFunc* FindFunction(uint32_t guest_address) {
    const PPCFuncMapping* table = g_table.load();
    size_t count = g_count.load();
    if (!table) return nullptr;
    auto it = std::lower_bound(table, table + count, uint64_t(guest_address),
                               [](const PPCFuncMapping& m, uint64_t a) { return m.guest < a; });
    if (it == table + count || it->guest != guest_address) return nullptr;
    return it->host;
}

PPCFunc* ResolveIndirectFunction(uint32_t guest_address) {
    PPCFunc* f = FindFunction(guest_address);
    return f ? f : &UnresolvedCall;
}

}  // namespace tern::runtime
