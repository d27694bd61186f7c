#pragma once
// The constant files of a frame's draws as uniform buffers: every distinct
// block of values is laid out once in one buffer sent once a paint, and each
// draw binds its two ranges, so a draw whose constants did not change sends
// and binds nothing. Snapshots with equal values share a block too (a title
// often writes the same values again between draws): on a software
// rasteriser every change of a bound block costs a copy of its pixel state.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "runtime/ui/guest_draw_list.h"

namespace tern::gpu {

class GLConstantBlocks {
  public:
    // Registers of each stage's block, as the shader preambles declare them.
    static constexpr uint32_t kVertexRegisters = 256, kPixelRegisters = 128;
    // The uniform-buffer binding points of the two blocks.
    static constexpr uint32_t kVertexBinding = 0, kPixelBinding = 1;

    GLConstantBlocks() = default;
    ~GLConstantBlocks() = default;
    GLConstantBlocks(const GLConstantBlocks&) = delete;
    GLConstantBlocks& operator=(const GLConstantBlocks&) = delete;

    // Lays out and sends the constants of the list's draws.
    void Send(const ui::GuestDrawList& list);
    // Binds the blocks of one draw of that list.
    void Bind(const ui::GuestDrawStep& step);
    void ReleaseGraphics();

  private:
    // Where a snapshot's block starts in the buffer; a missing one reads as zeros.
    uint32_t Place(const ui::GuestConstants* constants, uint32_t registers);

    uint32_t buffer_ = 0;
    uint32_t alignment_ = 0;
    std::vector<uint8_t> bytes_;
    std::map<std::pair<const ui::GuestConstants*, uint32_t>, uint32_t> offsets_;
    // Where blocks start, by a hash of their bytes.
    std::unordered_multimap<uint64_t, uint32_t> by_content_;
    uint32_t bound_vertex_ = UINT32_MAX, bound_pixel_ = UINT32_MAX;
};

}  // namespace tern::gpu
