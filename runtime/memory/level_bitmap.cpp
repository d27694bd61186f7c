/*
 * Keeps a set of indices as stacked word arrays, where bit w of one level says that word w of the
 * level below is non-zero. Set stops climbing at a word that already held a bit, Clear at one that
 * still does; searches climb past empty words and then descend.
 */
#include "runtime/memory/level_bitmap.h"

namespace tern::memory {

LevelBitmap::LevelBitmap(size_t bits) {
    // 5000 bits give levels of 79, 2 and 1 words; zero bits still get one word.
    size_t words = (bits + 63) / 64;
    for (;;) {
        levels_.emplace_back(words ? words : 1, 0);
        if (words <= 1) break;
        words = (words + 63) / 64;
    }
}

void LevelBitmap::Set(size_t i) {
    for (auto& level : levels_) {
        uint64_t& word = level[i >> 6];
        const bool was_empty = word == 0;
        word |= uint64_t(1) << (i & 63);
        if (!was_empty) return;
        i >>= 6;
    }
}

void LevelBitmap::Clear(size_t i) {
    for (auto& level : levels_) {
        uint64_t& word = level[i >> 6];
        word &= ~(uint64_t(1) << (i & 63));
        if (word != 0) return;
        i >>= 6;
    }
}

size_t LevelBitmap::NextAt(size_t level, size_t i) const {
    const std::vector<uint64_t>& words = levels_[level];
    size_t w = i >> 6;
    if (w >= words.size()) return npos;
    const uint64_t here = words[w] & (~uint64_t(0) << (i & 63));
    if (here) return (w << 6) | size_t(std::countr_zero(here));
    if (level + 1 == levels_.size()) return npos;  // the top level is one word
    // The index found one level up is the number of a non-zero word here.
    w = NextAt(level + 1, w + 1);
    if (w == npos) return npos;
    return (w << 6) | size_t(std::countr_zero(words[w]));
}

size_t LevelBitmap::PrevAt(size_t level, size_t i) const {
    const std::vector<uint64_t>& words = levels_[level];
    size_t w = i >> 6;
    const unsigned shift = 63 - unsigned(i & 63);
    // Shifts out the bits above i: for i & 63 = 5 the shift is 58, leaving bits 0 to 5.
    const uint64_t here = (words[w] << shift) >> shift;
    if (here) return (w << 6) | size_t(63 - std::countl_zero(here));
    if (w == 0 || level + 1 == levels_.size()) return npos;
    w = PrevAt(level + 1, w - 1);
    if (w == npos) return npos;
    return (w << 6) | size_t(63 - std::countl_zero(words[w]));
}

}  // namespace tern::memory
