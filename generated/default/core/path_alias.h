#pragma once
// Path normal form, the path alias table and the archive slots that LoadFile
// searches.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kPathAliasCapacity = 64;
constexpr uint32_t kPathFieldSize = 256;
constexpr uint32_t kPathBufferSize = 512;
constexpr uint32_t kArchiveSlotCount = 8;

struct PathAliasEntry {
    char alias[kPathFieldSize];
    be<uint32_t> alias_length;
    char target[kPathFieldSize];
};
static_assert(sizeof(PathAliasEntry) == 516);
static_assert(offsetof(PathAliasEntry, alias_length) == 256);
static_assert(offsetof(PathAliasEntry, target) == 260);

// Backslashes become slashes and A to Z lower case; destination may be source.
void NormalizePath(Guest& g, GuestPtr<char> destination, GuestPtr<char> source);
void AddPathAlias(Guest& g, GuestPtr<char> alias, GuestPtr<char> target);
// Rewrites `source` into `destination` (a 512-byte buffer); 1 when an alias matched.
uint32_t ApplyPathAliases(Guest& g, GuestPtr<char> destination, GuestPtr<char> source);

uint32_t RegisterArchive(Guest& g, uint32_t archive);
void UnregisterArchive(Guest& g, uint32_t archive);

namespace detail {
// As ApplyPathAliases; `overflow` is set when a rewrite had to be cut to fit.
uint32_t ApplyPathAliasesChecked(GuestPtr<char> destination, GuestPtr<char> source, bool* overflow);
}  // namespace detail

}  // namespace title
