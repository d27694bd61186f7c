/*
 * Folds bytes into a running 64-bit hash, by 32-byte rounds, then 8-byte words, then a tail. The
 * sampled form picks words from a large block and passes them to the full one.
 */
#include "plugins/terngpu-xenos/hash_bytes.h"

#include <cstring>

namespace tern::gpu {

uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    auto mix = [](uint64_t acc, uint64_t v) {
        acc ^= v + 0x9E3779B97F4A7C15ull + (acc << 6) + (acc >> 2);
        return acc * 0xFF51AFD7ED558CCDull;
    };
    size_t i = 0;
    if (size >= 32) {
        // Each lane starts from a different seed, so equal words in different lanes do not give
        // equal lanes.
        uint64_t lanes[4] = {h, h ^ 0xC2B2AE3D27D4EB4Full, h ^ 0x165667B19E3779F9ull,
                             h ^ 0x27D4EB2F165667C5ull};
        for (; i + 32 <= size; i += 32) {
            for (int k = 0; k < 4; ++k) {
                uint64_t v;
                std::memcpy(&v, p + i + 8 * k, 8);
                lanes[k] = mix(lanes[k], v);
            }
        }
        h = mix(mix(mix(lanes[0], lanes[1]), lanes[2]), lanes[3]);
    }
    for (; i + 8 <= size; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = mix(h, v);
    }
    uint64_t tail = 0;
    if (size > i) std::memcpy(&tail, p + i, size - i);
    // Mixing in the size tells apart inputs that differ only in trailing zero bytes.
    return mix(h, tail ^ size);
}

uint64_t HashSampledBytes(uint64_t h, const void* data, size_t size) {
    constexpr size_t kWords = 64;
    if (size <= kWords * 8 * 2) return HashBytes(h, data, size);
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t words[kWords + 1];
    // For 8192 bytes the step is 127: words start at 0, 127 and so on to 8001, and the last eight
    // bytes are added.
    const size_t step = (size - 8) / kWords;
    for (size_t k = 0; k < kWords; ++k) std::memcpy(&words[k], p + k * step, 8);
    std::memcpy(&words[kWords], p + size - 8, 8);
    return HashBytes(h ^ size, words, sizeof words);
}

}  // namespace tern::gpu
