#pragma once
// A render effect for graphics tests: its Apply counts the binds, and its two
// buffer sources are whatever the test puts in its fields.

#include <cstdint>

#include "generated/default/keltalvane_pch.h"

namespace test {

struct GfxTestEffect {
    be<uint32_t> vtable;
    be<uint32_t> lastBoundFrame;
    be<uint32_t> applies;            // calls of slot 3
    be<uint32_t> interleavedSource;  // answered by slot 1 (an InterleavedMeshPart or 0)
    be<uint32_t> streamSource;       // answered by slot 2 (a StreamMeshPart or 0)
};

// Writes the effect's four-slot table at `table` (16 bytes of guest memory) and
// makes `effect` an effect over it with no sources.
void MakeGfxTestEffect(GuestPtr<GfxTestEffect> effect, uint32_t table);

}  // namespace test
