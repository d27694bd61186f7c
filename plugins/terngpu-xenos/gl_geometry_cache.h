#pragma once
// The vertices and indices of recorded draws in GL buffers, kept while frames
// keep drawing them: data equal to what was sent before (a model drawn again
// in the next frame, only its matrix changed) is bound again, not converted
// and sent again. Vertices arrive big-endian as the title held them and are
// sent as four floats per element a shader can read.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "runtime/ui/guest_draw_list.h"

namespace tern::gpu {

// How a draw's vertices are read: the stride, and for each element a shader
// can read its attribute location, type and offset.
struct VertexLayout {
    struct Use {
        int location;
        uint32_t type, offset;
        bool operator==(const Use&) const = default;
    };
    uint32_t stride = 0;
    std::vector<Use> uses;
    bool operator==(const VertexLayout&) const = default;
};

// The layout of a draw's elements; no uses when nothing of it can be read.
VertexLayout LayoutOf(const ui::GuestDrawStep& step);
// Whether every index reads one of `vertex_count` vertices.
bool IndicesFit(std::span<const uint32_t> indices, size_t vertex_count);

class GLGeometryCache {
  public:
    struct Geometry {
        uint32_t vertex_array = 0, vertex_buffer = 0, index_buffer = 0;
        uint32_t vertex_count = 0, index_count = 0;
        // False: an index points past the vertices, and nothing was sent.
        bool indices_fit = true;
    };

    GLGeometryCache() = default;
    ~GLGeometryCache() = default;
    GLGeometryCache(const GLGeometryCache&) = delete;
    GLGeometryCache& operator=(const GLGeometryCache&) = delete;

    // The buffers holding these vertices (whole vertices of `layout.stride`
    // bytes) and indices (none: drawn in order), sent now if no kept ones hold
    // them. Leaves the geometry's vertex array bound. The indices are checked
    // as they are first sent; kept ones were checked then.
    const Geometry& Bind(const VertexLayout& layout, std::span<const uint8_t> vertex_bytes,
                         std::span<const uint32_t> indices);
    // A paint ends: what no paint drew for a while is let go.
    void EndPaint();
    void ReleaseGraphics();
    // Sends since the cache was made: what the benchmark counts.
    uint64_t sends() const { return sends_; }

  private:
    struct Entry {
        Geometry geometry;
        VertexLayout layout;
        std::vector<uint8_t> vertex_bytes;
        std::vector<uint32_t> indices;
        uint64_t last_used = 0;
    };
    void Send(Entry& entry);
    void Free(Entry& entry);

    std::unordered_multimap<uint64_t, Entry> entries_;  // by a hash of the layout and the data
    uint64_t paints_ = 0;
    uint64_t sends_ = 0;
};

}  // namespace tern::gpu
