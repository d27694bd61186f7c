#pragma once
// The small entry two consoles' front-end scenes exchange over the peer
// channel, and its serialised form: the kind byte, then the payload the kind
// carries.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct PeerEntry {
    be<int32_t> sub_kind;
    uint8_t value;
    uint8_t unused[3];
    uint8_t kind;
    uint8_t padding[3];
};
static_assert(sizeof(PeerEntry) == 12);
static_assert(offsetof(PeerEntry, value) == 4 && offsetof(PeerEntry, kind) == 8);

// Serialised sizes: kind 0 carries the entry's first byte, kind 1 its first
// eight bytes, kind 2 nothing.
constexpr uint32_t kPeerEntryKind0Size = 2;
constexpr uint32_t kPeerEntryKind1Size = 9;
constexpr uint32_t kPeerEntryKind2Size = 1;

// The serialised size by the entry's kind; any other kind is reported and
// counts 1 byte.
uint32_t MapEntryKindCode(Guest& g, GuestPtr<PeerEntry> entry);
// Writes the entry's serialised form into `block` (MapEntryKindCode bytes).
void CopyEntryByKind(Guest& g, GuestPtr<PeerEntry> entry, uint32_t block);
// Reads a serialised form from `block` into the entry; gives the entry. The
// caller has checked that the block holds the whole form.
uint32_t CopyEntryText(Guest& g, GuestPtr<PeerEntry> entry, uint32_t block);

}  // namespace title
