/*
 * Normalizes paths, rewrites their prefixes through a table of aliases and keeps a small set of
 * archive slots, all in fixed guest memory. Aliases are normalized when they are added, but the
 * path being rewritten is compared as it stands, so a caller should pass it through NormalizePath
 * first if it may hold backslashes or capitals. The newest alias is tried first, and the result of
 * one rewrite is what the older aliases are matched against.
 */
#include "generated/default/core/path_alias.h"

#include <cstring>
#include <string>

#include "generated/default/core/assert.h"
#include "generated/default/core/core_data.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

GuestPtr<PathAliasEntry> AliasEntry(uint32_t index) {
    // The addition steps in whole entries of 516 bytes, so entry 2 starts at byte 1032.
    return GuestPtr<PathAliasEntry>(core_data::kPathAliasTable) + int32_t(index);
}

char NormalChar(char c) {
    if (c == '\\') return '/';
    if (c >= 'A' && c <= 'Z') return char(c + 0x20);
    return c;
}

// Writes the normal form of `source` into a field of `capacity` bytes, cut to
// capacity - 1 characters; returns the length written.
uint32_t NormalizeInto(char* field, uint32_t capacity, const char* source) {
    uint32_t n = 0;
    // Testing n + 1 keeps one byte for the terminator: a 256-byte field takes at most 255
    // characters. The capacity must be at least 1.
    for (; n + 1 < capacity && source[n] != 0; ++n) field[n] = NormalChar(source[n]);
    field[n] = 0;
    return n;
}

}  // namespace

// Nothing limits the copy, so destination must have room for the whole source and its terminator.
void NormalizePath(Guest&, GuestPtr<char> destination, GuestPtr<char> source) {
    char* d = destination.get();
    const char* s = source.get();
    for (uint32_t i = 0;; ++i) {
        char c = s[i];
        d[i] = NormalChar(c);
        if (c == 0) break;
    }
}
TITLE_FUNCTION(0x821191f8, NormalizePath);

void AddPathAlias(Guest& g, GuestPtr<char> alias, GuestPtr<char> target) {
    uint32_t count = Load32(core_data::kPathAliasCount);
    AssertMsg(g, count < kPathAliasCapacity, core_data::kAliasTableFullMessage);
    if (count >= kPathAliasCapacity) return;
    auto entry = AliasEntry(count);
    uint32_t length = NormalizeInto(entry->alias, kPathFieldSize, alias.get());
    NormalizeInto(entry->target, kPathFieldSize, target.get());
    // This is the length after cutting, so it matches the stored text. The count is raised last,
    // once the entry is complete.
    entry->alias_length = length;
    Store32(core_data::kPathAliasCount, count + 1);
}
TITLE_FUNCTION_SYNTHETIC(AddPathAlias);

uint32_t detail::ApplyPathAliasesChecked(GuestPtr<char> destination, GuestPtr<char> source, bool* overflow) {
    *overflow = false;
    std::string path = tern::memory::ReadGuestString(source.address(), kPathBufferSize);
    if (path.size() > kPathBufferSize - 1) {
        path.resize(kPathBufferSize - 1);
        *overflow = true;
    }
    uint32_t count = std::min(Load32(core_data::kPathAliasCount), kPathAliasCapacity);
    uint32_t matched = 0;
    // Runs from count - 1 down to 0, and not at all when count is 0.
    for (uint32_t i = count; i-- > 0;) {
        auto entry = AliasEntry(i);
        uint32_t length = std::min<uint32_t>(entry->alias_length, kPathFieldSize - 1);
        // A plain prefix test: alias "a:/" with target "b/" turns "a:/x" into "b/x". An alias of
        // length 0 matches any path and puts its target in front.
        if (std::strncmp(entry->alias, path.c_str(), length) != 0) continue;
        std::string target(entry->target, strnlen(entry->target, kPathFieldSize - 1));
        std::string rest = path.size() > length ? path.substr(length) : std::string();
        path = target + rest;
        if (path.size() > kPathBufferSize - 1) {
            path.resize(kPathBufferSize - 1);
            *overflow = true;
        }
        matched = 1;
    }
    // The path is written even when no alias matched. It was built in a local string, so
    // destination may be the same buffer as source.
    tern::memory::WriteGuestString(destination.address(), path, kPathBufferSize);
    return matched;
}

uint32_t ApplyPathAliases(Guest&, GuestPtr<char> destination, GuestPtr<char> source) {
    bool overflow = false;
    return detail::ApplyPathAliasesChecked(destination, source, &overflow);
}

uint32_t RegisterArchive(Guest&, uint32_t archive) {
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i) {
        uint32_t slot = core_data::kArchiveSlots + 4 * i;
        if (Load32(slot) == 0) {
            Store32(slot, archive);
            break;
        }
    }
    // The same value comes back whether or not a free slot was found, so it does not tell the
    // caller if the archive was stored.
    return archive;
}

void UnregisterArchive(Guest&, uint32_t archive) {
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i) {
        uint32_t slot = core_data::kArchiveSlots + 4 * i;
        if (Load32(slot) == archive) {
            // The gap stays where it is and is reused by a later RegisterArchive.
            Store32(slot, 0);
            return;
        }
    }
}

}  // namespace title
