#pragma once
// A bitmap with summary levels above it (one bit per non-zero word of the
// level below), so the next or previous set bit from any index is found in a
// few word operations however far away it lies.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tern::memory {

class LevelBitmap {
  public:
    static constexpr size_t npos = ~size_t(0);

    explicit LevelBitmap(size_t bits);

    bool Test(size_t i) const { return (levels_[0][i >> 6] >> (i & 63)) & 1; }
    void Set(size_t i);
    void Clear(size_t i);
    // The smallest set index >= i, or npos.
    size_t Next(size_t i) const { return NextAt(0, i); }
    // The largest set index <= i, or npos.
    size_t Prev(size_t i) const { return PrevAt(0, i); }

  private:
    size_t NextAt(size_t level, size_t i) const;
    size_t PrevAt(size_t level, size_t i) const;

    std::vector<std::vector<uint64_t>> levels_;  // [0] holds the bits themselves
};

}  // namespace tern::memory
