#pragma once
// A 64-bit hash of bytes, continuing from `h`. Every frame's vertices and
// constants pass through it, so four independent lanes take 32 bytes a round
// instead of one chain taking 8. Not for anything a collision could harm:
// callers compare the bytes of what they find.

#include <cstddef>
#include <cstdint>

namespace tern::gpu {

uint64_t HashBytes(uint64_t h, const void* data, size_t size);
// A hash of the size and of some 8-byte words spread evenly over the bytes
// (all of them when there are few): for keys whose bytes the caller compares
// whole anyway, so that finding them again costs one comparison, not a hash
// and a comparison.
uint64_t HashSampledBytes(uint64_t h, const void* data, size_t size);

}  // namespace tern::gpu
