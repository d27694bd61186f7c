#pragma once
// The title image's import thunks: 198 guest addresses, 16 bytes apart, each an
// entry of the function table. Three of them are the system API layer's
// TITLE_IMPORT entries that the host replaces (pad state, keystrokes, sign-in
// state); the image names the exports of the other 195, which our stand-in
// image does not carry, so each of those answers "not implemented".

#include <cstddef>
#include <cstdint>

#include "runtime/cpu/image_info.h"

namespace title {

constexpr uint32_t kImportThunkFirst = 0x8228F290;
constexpr uint32_t kImportThunkStride = 16;
constexpr uint32_t kImportThunkCount = 198;
constexpr uint32_t kImportThunkLast = kImportThunkFirst + (kImportThunkCount - 1) * kImportThunkStride;
static_assert(kImportThunkLast == 0x8228FEE0);

constexpr bool IsImportThunkAddress(uint32_t address) {
    return address >= kImportThunkFirst && address <= kImportThunkLast &&
           (address - kImportThunkFirst) % kImportThunkStride == 0;
}

// What an import thunk without an export name answers in r3.
constexpr uint64_t kUnnamedThunkStatus = 0xC0000002;  // not implemented

// The entries of a zero-terminated function table that lie at import thunks.
size_t CountImportThunkEntries(const PPCFuncMapping* table);

}  // namespace title
