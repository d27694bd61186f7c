/*
 * Keeps a mutex-guarded table from export names to host functions and calls through it for import
 * thunks. Registration fills the table, the first successful call caches the function in the
 * thunk, and later calls skip the table.
 */
#include "runtime/kernel/kernel_exports.h"

#include <map>
#include <mutex>

#include "runtime/kernel/kernel_log.h"

namespace tern::kernel {

namespace {
struct ExportTable {
    std::mutex mutex;
    std::map<std::string, PPCFunc*, std::less<>> functions;
};
ExportTable& Table() {
    static ExportTable* table = new ExportTable;  // exports register during static initialisation
    return *table;
}
}  // namespace

void RegisterExport(std::string_view name, PPCFunc* function) {
    ExportTable& t = Table();
    std::lock_guard lock(t.mutex);
    // A thunk that is already bound keeps the function it cached; a replacement reaches only
    // thunks bound later.
    t.functions.insert_or_assign(std::string(name), function);
}

PPCFunc* FindExport(std::string_view name) {
    ExportTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.functions.find(name);
    return it == t.functions.end() ? nullptr : it->second;
}

std::vector<std::string> ExportNames() {
    ExportTable& t = Table();
    std::lock_guard lock(t.mutex);
    std::vector<std::string> names;
    for (auto& [name, fn] : t.functions) names.push_back(name);
    return names;
}

void CallImport(ImportThunk& thunk, PPCContext& ctx, uint8_t* base) {
    PPCFunc* target = thunk.bound.load(std::memory_order_acquire);
    // A miss is not cached, so an export registered later is still found. Two threads may both
    // look up and store here.
    if (!target) {
        target = FindExport(thunk.name);
        if (target) thunk.bound.store(target, std::memory_order_release);
    }
    if (target) {
        target(ctx, base);
        return;
    }
    if (!thunk.reported_missing.exchange(true)) {
        KERNEL_LOG(err, "import {} has no runtime export; it answers {:08X}", thunk.name,
                   kStatusMissingExport);
    }
    ctx.r3.u64 = kStatusMissingExport;
}

}  // namespace tern::kernel
