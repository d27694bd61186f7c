/*
 * Collects title functions as they register and turns them, on first use, into an address-sorted
 * table closed by a zero entry. Registration appends to a pending list; the first lookup copies
 * and sorts that list, and the function table is derived from the sorted copy. Both results are
 * then kept for the life of the program, so an entry registered after that first lookup appears in
 * neither.
 */
#include "generated/default/function_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "generated/default/title_function.h"

namespace title {

namespace {
struct PendingEntry {
    uint32_t address;
    PPCFunc* host;
    const char* name;
};

// The static is created by the first call, so static initialisers of different source files can
// register in any order.
std::vector<PendingEntry>& Pending() {
    static std::vector<PendingEntry> entries;
    return entries;
}

uint32_t g_next_synthetic = tern::memory::kSyntheticCodeBase;

// The registered entries by address, names kept: what a crash report names.
std::vector<PendingEntry>& Sorted() {
    static std::vector<PendingEntry> entries = [] {
        auto sorted = Pending();
        std::sort(sorted.begin(), sorted.end(),
                  [](const PendingEntry& a, const PendingEntry& b) { return a.address < b.address; });
        return sorted;
    }();
    return entries;
}

std::vector<PPCFuncMapping>& Built() {
    static std::vector<PPCFuncMapping> table = [] {
        const auto& entries = Sorted();
        std::vector<PPCFuncMapping> out;
        for (size_t i = 0; i < entries.size(); ++i) {
            // Sorting puts equal addresses side by side, so comparing neighbours finds every
            // duplicate.
            if (i && entries[i].address == entries[i - 1].address) {
                std::fprintf(stderr, "title functions %s and %s share guest address %08X\n",
                             entries[i - 1].name, entries[i].name, entries[i].address);
                std::abort();
            }
            out.push_back({entries[i].address, entries[i].host});
        }
        out.push_back({0, nullptr});
        return out;
    }();
    return table;
}
}  // namespace

void RegisterEntry(uint32_t address, PPCFunc* host, const char* name, uint32_t* address_out) {
    // Address 0 asks for a synthetic one: the base, then base + 4, base + 8, in order of
    // registration.
    if (address == 0) {
        address = g_next_synthetic;
        g_next_synthetic += 4;
        if (g_next_synthetic >= tern::memory::kSyntheticCodeEnd) {
            std::fprintf(stderr, "title functions: synthetic address range exhausted\n");
            std::abort();
        }
    }
    if (address % 4 != 0) {
        std::fprintf(stderr, "title function %s at %08X is not on a 4-byte boundary\n", name, address);
        std::abort();
    }
    Pending().push_back({address, host, name});
    if (address_out) *address_out = address;
}

const PPCFuncMapping* FunctionTable() { return Built().data(); }
size_t FunctionTableSize() { return Built().size() - 1; }

const char* TitleFunctionName(uint32_t address) {
    // Built with the function table, before any guest code runs: nothing allocates here.
    const auto& entries = Sorted();
    auto it = std::lower_bound(entries.begin(), entries.end(), address,
                               [](const PendingEntry& e, uint32_t a) { return e.address < a; });
    // lower_bound stops at the first entry not below the address, which may be a higher one, hence
    // the equality test.
    return it != entries.end() && it->address == address ? it->name : nullptr;
}

}  // namespace title
