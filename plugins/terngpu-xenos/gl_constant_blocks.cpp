// Packs the shader constants of a frame's draws into one uniform buffer and binds each draw's two
// ranges from it. Send lets Place lay out the blocks in a CPU copy and uploads that; Bind asks
// Place for the same keys and gets the recorded offsets back. Send must come first, with a list
// that holds the step, because a block first placed during Bind is not in the uploaded store.
#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_constant_blocks.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "plugins/terngpu-xenos/hash_bytes.h"

namespace tern::gpu {

// Snapshots are keyed by address, so they must stay alive and unchanged until the next Send clears
// the map.
uint32_t GLConstantBlocks::Place(const ui::GuestConstants* constants, uint32_t registers) {
    auto [at, made] = offsets_.try_emplace({constants, registers}, 0);
    if (!made) return at->second;
    const size_t end = bytes_.size();
    // Rounds up to the alignment: with 256, an end of 300 gives 512.
    const size_t offset = (end + alignment_ - 1) / alignment_ * alignment_;
    const size_t size = size_t(registers) * 16;
    bytes_.resize(offset + size, 0);
    if (constants) {
        // A snapshot shorter than the block leaves zeros in the tail, and a null one gives a block
        // of zeros.
        const size_t copied = std::min<size_t>(constants->size(), registers) * 16;
        if (copied) std::memcpy(bytes_.data() + offset, constants->front().data(), copied);
    }
    // An earlier block with the same bytes serves this snapshot too.
    const uint64_t hash = HashBytes(size, bytes_.data() + offset, size);
    auto [first, last] = by_content_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const uint32_t earlier = it->second;
        // Different blocks can share a hash, so the bytes decide.
        if (earlier + size <= offset &&
            std::memcmp(bytes_.data() + earlier, bytes_.data() + offset, size) == 0) {
            // Drops the new copy together with its padding.
            bytes_.resize(end);
            at->second = earlier;
            return earlier;
        }
    }
    by_content_.emplace(hash, uint32_t(offset));
    at->second = uint32_t(offset);
    return at->second;
}

void GLConstantBlocks::Send(const ui::GuestDrawList& list) {
    if (!buffer_) {
        glGenBuffers(1, &buffer_);
        GLint alignment = 16;
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
        alignment_ = uint32_t(std::max(alignment, 16));
    }
    bytes_.clear();
    offsets_.clear();
    by_content_.clear();
    for (const ui::GuestDrawStep& step : list.steps) {
        if (step.kind != ui::GuestDrawStep::Kind::kDraw) continue;
        Place(step.vertex_constants.get(), kVertexRegisters);
        Place(step.pixel_constants.get(), kPixelRegisters);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
    // A new store each paint: the one the last paint's draws read is left to them.
    glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(bytes_.size()), bytes_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // No block starts at this offset, so the next Bind sets both ranges again.
    bound_vertex_ = bound_pixel_ = UINT32_MAX;
}

void GLConstantBlocks::Bind(const ui::GuestDrawStep& step) {
    const uint32_t vertex = Place(step.vertex_constants.get(), kVertexRegisters);
    const uint32_t pixel = Place(step.pixel_constants.get(), kPixelRegisters);
    if (vertex != bound_vertex_) {
        glBindBufferRange(GL_UNIFORM_BUFFER, kVertexBinding, buffer_, vertex, kVertexRegisters * 16);
        bound_vertex_ = vertex;
    }
    if (pixel != bound_pixel_) {
        glBindBufferRange(GL_UNIFORM_BUFFER, kPixelBinding, buffer_, pixel, kPixelRegisters * 16);
        bound_pixel_ = pixel;
    }
}

void GLConstantBlocks::ReleaseGraphics() {
    if (buffer_) glDeleteBuffers(1, &buffer_);
    // Zero makes the next Send create a buffer and query the alignment again.
    buffer_ = 0;
    bytes_.clear();
    offsets_.clear();
    by_content_.clear();
    bound_vertex_ = bound_pixel_ = UINT32_MAX;
}

}  // namespace tern::gpu
