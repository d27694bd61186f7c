/*
 * Maps guest code addresses to host functions, both through a sorted table searched by address and
 * through a lookup table in guest memory that callers index directly. Installing a title's table
 * fills the lookup slots and then lays the registered overrides over them. A later override
 * updates the map and the live slot together, so both routes give the same function. The override
 * mutex guards the map and the record of where the slots live.
 */
#include "runtime/cpu/function_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "runtime/logging/logging.h"
#include "runtime/memory/guest_memory.h"

namespace tern::runtime {

namespace {
std::atomic<const PPCFuncMapping*> g_table{nullptr};
std::atomic<size_t> g_count{0};

// Host functions that replace table entries, and where the installed lookup
// table lives (so an override reaches callers that index it directly).
struct Overrides {
    std::mutex mutex;
    std::map<uint32_t, PPCFunc*> functions;
    // Lets FindFunction skip the mutex while no override exists.
    std::atomic<bool> any{false};
    const memory::Memory* memory = nullptr;  // the block the lookup table was installed in
    uint64_t memory_serial = 0;
    uint32_t lookup_base = 0;
    uint32_t code_base = 0;
    uint32_t code_size = 0;
};
Overrides& TheOverrides() {
    static Overrides* overrides = new Overrides;  // used during static destruction of tests
    return *overrides;
}

void UnresolvedCall(PPCContext& ctx, uint8_t*) {
    // A zero indirect_target means none was recorded, so the count register supplies the address
    // for the log.
    uint32_t target = ctx.indirect_target ? ctx.indirect_target : ctx.ctr.u32;
    LogFormat(RegisterLogCategory("cpu"), LogLevel::err, {},
              "indirect call to {:08X} has no translated function", target);
    ctx.r3.u64 = 0;
}

PPCFunc* FindInTable(uint32_t guest_address) {
    const PPCFuncMapping* table = g_table.load();
    size_t count = g_count.load();
    if (!table) return nullptr;
    // Finds the first entry not below the address. That may be a later function, hence the exact
    // comparison that follows: an address inside a function's body gives null.
    auto it = std::lower_bound(table, table + count, uint64_t(guest_address),
                               [](const PPCFuncMapping& m, uint64_t a) { return m.guest < a; });
    if (it == table + count || it->guest != guest_address) return nullptr;
    return it->host;
}

// Writes `host` into the lookup-table slot of `guest_address` when the memory
// block the table was installed in still exists. Caller holds the mutex.
void PatchLookupSlot(Overrides& o, uint32_t guest_address, PPCFunc* host) {
    if (!o.memory || !memory::Memory::IsAlive(o.memory, o.memory_serial)) return;
    uint64_t offset = uint64_t(guest_address) - o.code_base;
    // The first test catches addresses below the code, whose 64-bit offset has wrapped to a huge
    // value. The second keeps the write inside the committed table.
    if (guest_address < o.code_base || offset >= o.code_size + 0x10000ull) return;
    // Each 4-byte code slot has an 8-byte entry, so the offset doubles: an address 0x10 past
    // code_base is entry 4, at byte 0x20.
    std::memcpy(o.memory->Translate(uint32_t(o.lookup_base + offset * 2)), &host, sizeof(host));
}
}  // namespace

bool InstallFunctionTable(const PPCImageInfo& info, memory::Memory& memory) {
    const PPCFuncMapping* table = info.func_mappings;
    size_t count = 0;
    if (table) {
        for (; table[count].guest != 0 || table[count].host != nullptr; ++count) {
            // Equal neighbours are refused as well as descending ones, since the binary search
            // needs one entry per address. This happens before the stores, so a refused table
            // leaves the current one in use.
            if (count && table[count].guest <= table[count - 1].guest) return false;
        }
    }
    g_table.store(table);
    g_count.store(count);

    uint32_t lookup_base = info.image_base + info.image_size;
    uint32_t lookup_size = LookupTableSize(info);
    if (!memory.Commit(lookup_base, lookup_size)) return false;
    // Clears whatever the block held, so a slot without a function reads as zero rather than as a
    // stale pointer.
    std::memset(memory.Translate(lookup_base), 0, lookup_size);
    for (size_t i = 0; i < count; ++i) {
        uint64_t offset = table[i].guest - info.code_base;
        // Skipped entries have no slot, but FindFunction still finds them in the sorted table.
        if (table[i].guest < info.code_base || offset >= info.code_size + 0x10000) continue;
        PPCFunc* host = table[i].host;
        std::memcpy(memory.Translate(uint32_t(lookup_base + offset * 2)), &host, sizeof(host));
    }

    Overrides& o = TheOverrides();
    std::lock_guard lock(o.mutex);
    o.memory = &memory;
    o.memory_serial = memory.serial();
    o.lookup_base = lookup_base;
    o.code_base = info.code_base;
    o.code_size = info.code_size;
    // Must follow the loop over the table, whose entries would otherwise overwrite the overrides.
    for (auto& [address, host] : o.functions) {
        uint64_t offset = uint64_t(address) - info.code_base;
        if (address < info.code_base || offset >= info.code_size + 0x10000ull) continue;
        std::memcpy(memory.Translate(uint32_t(lookup_base + offset * 2)), &host, sizeof(host));
    }
    return true;
}

PPCFunc* FindFunction(uint32_t guest_address) {
    Overrides& o = TheOverrides();
    if (o.any.load(std::memory_order_acquire)) {
        std::lock_guard lock(o.mutex);
        auto it = o.functions.find(guest_address);
        if (it != o.functions.end()) return it->second;
    }
    return FindInTable(guest_address);
}

PPCFunc* ResolveIndirectFunction(uint32_t guest_address) {
    PPCFunc* f = FindFunction(guest_address);
    return f ? f : &UnresolvedCall;
}

PPCFunc* OverrideFunction(uint32_t guest_address, PPCFunc* host) {
    Overrides& o = TheOverrides();
    PPCFunc* registered = FindInTable(guest_address);
    std::lock_guard lock(o.mutex);
    auto it = o.functions.find(guest_address);
    // With overrides stacked on one address, the caller gets the latest one back, not the table's
    // function.
    PPCFunc* replaced = it != o.functions.end() ? it->second : registered;
    if (!replaced || !host) return nullptr;
    // Putting the table's own function back removes the override instead of storing one that
    // changes nothing.
    if (host == registered) {
        if (it != o.functions.end()) o.functions.erase(it);
    } else {
        o.functions[guest_address] = host;
    }
    o.any.store(!o.functions.empty(), std::memory_order_release);
    PatchLookupSlot(o, guest_address, host);
    return replaced;
}

}  // namespace tern::runtime
