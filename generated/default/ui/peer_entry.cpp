/*
 * Converts a peer entry to and from its serialised form, a kind byte followed by leading bytes of
 * the entry. Both directions take the length from the same size lookup, so they agree for each
 * kind.
 */
#include "generated/default/ui/peer_entry.h"

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

// Lies in the match options scene's block, the first user of the entries.
constexpr uint32_t kUnknownPeerEntryKindMessage = 0x8477CF00;

const TitleDatum kPeerEntryData[] = {
    DatumText("peer entry: unknown kind message", kUnknownPeerEntryKindMessage, "Unknown peer entry kind %d",
              data_origin::C),
};
TITLE_DATA_TABLE(kPeerEntryData);

}  // namespace

uint32_t MapEntryKindCode(Guest& g, GuestPtr<PeerEntry> entry) {
    switch (entry->kind) {
        case 0:
            return kPeerEntryKind0Size;
        case 1:
            return kPeerEntryKind1Size;
        case 2:
            return kPeerEntryKind2Size;
        default:
            AssertMsgValue(g, 0, kUnknownPeerEntryKindMessage, uint32_t(entry->kind));
            return 1;
    }
}
TITLE_FUNCTION_SYNTHETIC(MapEntryKindCode);

void CopyEntryByKind(Guest& g, GuestPtr<PeerEntry> entry, uint32_t block) {
    const uint32_t size = MapEntryKindCode(g, entry);
    Store8(block, entry->kind);
    // The size includes the kind byte: kind 1 has size 9 and copies 8 bytes, while kind 2 has size
    // 1 and copies none.
    if (size > 1) std::memcpy(GuestToHost(block + 1), GuestToHost(entry.address()), size - 1);
}
TITLE_FUNCTION_SYNTHETIC(CopyEntryByKind);

uint32_t CopyEntryText(Guest& g, GuestPtr<PeerEntry> entry, uint32_t block) {
    // The kind goes in first because the size lookup reads it from the entry.
    entry->kind = Load8(block);
    const uint32_t size = MapEntryKindCode(g, entry);
    if (size > 1) std::memcpy(GuestToHost(entry.address()), GuestToHost(block + 1), size - 1);
    return entry.address();
}
TITLE_FUNCTION_SYNTHETIC(CopyEntryText);

}  // namespace title
