/*
 * Keeps one process-wide list of the constants that the title's tables register, and copies them
 * into guest memory. Registrars fill the list, lookups walk it in registration order, and
 * WriteTitleData commits the memory before it stores each value.
 */
#include "generated/default/title_data.h"

#include <vector>

#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {
// Built on first use, so tables in other files can register during static initialisation in
// whichever order they run.
std::vector<const TitleDatum*>& Registry() {
    static std::vector<const TitleDatum*> all;
    return all;
}
}  // namespace

void RegisterTitleData(std::span<const TitleDatum> table) {
    // Only the pointer is kept, so the table must outlive the registry.
    for (const TitleDatum& d : table) Registry().push_back(&d);
}

// A later registration may move the vector's storage and leave this span dangling.
std::span<const TitleDatum* const> AllTitleData() { return Registry(); }

// The first match wins when a role is registered twice; null means none.
const TitleDatum* FindTitleDatum(std::string_view role) {
    for (const TitleDatum* d : Registry()) {
        if (d->role == role) return d;
    }
    return nullptr;
}

uint32_t TitleDatumSize(const TitleDatum& datum) {
    switch (datum.kind) {
        case DataKind::F32:
        case DataKind::U32:
            return 4;
        case DataKind::F64:
            return 8;
        case DataKind::Text:
            return uint32_t(datum.text.size() + 1);
        case DataKind::WideText:
            // Two bytes a unit plus the terminator: three characters take 2 * (3 + 1) = 8.
            return uint32_t(2 * (datum.wide.size() + 1));
    }
    return 0;
}

size_t WriteTitleData(tern::memory::Memory& memory, TitleDataScope scope) {
    using tern::memory::kTitleDataBase;
    using tern::memory::kTitleDataSize;
    memory.Commit(kTitleDataBase, kTitleDataSize);
    size_t written = 0;
    for (const TitleDatum* d : Registry()) {
        if (d->address == 0) continue;
        bool own = d->address >= kTitleDataBase && d->address - kTitleDataBase < kTitleDataSize;
        if (scope == TitleDataScope::OwnRegion && !own) continue;
        // Under scope All the address may lie outside the region committed above.
        memory.Commit(d->address, TitleDatumSize(*d));
        switch (d->kind) {
            case DataKind::F32:
                StoreF32(d->address, d->f32);
                break;
            case DataKind::F64:
                StoreF64(d->address, d->f64);
                break;
            case DataKind::U32:
                Store32(d->address, d->u32);
                break;
            case DataKind::Text:
                tern::memory::WriteGuestString(d->address, d->text, d->text.size() + 1);
                break;
            case DataKind::WideText:
                tern::memory::WriteGuestWide(d->address, d->wide, d->wide.size() + 1);
                break;
        }
        ++written;
    }
    return written;
}

}  // namespace title
