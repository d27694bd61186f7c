// Keeps the vertices and indices of guest draws in GL buffers and finds them again by content.
// LayoutOf reduces a draw's elements to those a shader can read; Bind hashes that layout with the
// raw bytes, compares the candidates in full, and either reuses an entry or has Send convert and
// upload a new one. Entries hold a copy of their source data for that comparison. A paint counter
// stamps entries as they are bound, and EndPaint advances it and drops what has aged. Binding and
// freeing need the GL context current.
#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_geometry_cache.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "plugins/terngpu-xenos/hash_bytes.h"

namespace tern::gpu {

namespace {

// Geometry no paint drew for this many paints is let go: what moves each frame
// (particles) is sent anew anyway and would only pile up.
constexpr uint64_t kKeepPaints = 8;
// Beyond this many kept geometries the least recently drawn go first.
constexpr size_t kMaxEntries = 4096;

// Attribute locations, in the order the shader form's preamble declares them.
enum Location : int {
    kPosition,
    kNormal,
    kColor,
    kTexCoord0,
    // Eight texture coordinate sets take 3 to 10, so the tangent lands on 11. These numbers must
    // match the layout(location) lines of the vertex preamble, or attributes feed the wrong
    // inputs.
    kTangent = kTexCoord0 + 8,
    kBinormal,
    kBlendIndices,
    kBlendWeights,
    kLocations
};

// Element usage and index -> attribute location, or -1 for one no shader reads.
int LocationOf(const ui::GuestVertexElement& e) {
    switch (e.usage) {
        case title::pgl::kUsagePosition:
            return e.usage_index == 0 ? kPosition : -1;
        case title::pgl::kUsageNormal:
            return e.usage_index == 0 ? kNormal : -1;
        case title::pgl::kUsageColor:
            return e.usage_index == 0 ? kColor : -1;
        case title::pgl::kUsageTexCoord:
            // Set 3 goes to location 6; a set past 7 would run into the tangent's location.
            return e.usage_index < 8 ? int(kTexCoord0 + e.usage_index) : -1;
        case title::pgl::kUsageTangent:
            return e.usage_index == 0 ? kTangent : -1;
        case title::pgl::kUsageBinormal:
            return e.usage_index == 0 ? kBinormal : -1;
        case title::pgl::kUsageBlendIndices:
            return e.usage_index == 0 ? kBlendIndices : -1;
        case title::pgl::kUsageBlendWeight:
            return e.usage_index == 0 ? kBlendWeights : -1;
        default:
            return -1;
    }
}

// The cast keeps a first byte of 0x80 or more from being shifted into the sign bit of an int.
// Bytes 3F 80 00 00 give 0x3F800000, which BigEndianFloat copies bit for bit into 1.0.
uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

float BigEndianFloat(const uint8_t* p) {
    const uint32_t bits = BigEndian32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Bytes of an element type, 0 for one with no reading here.
uint32_t ElementSize(uint32_t type) {
    switch (type) {
        case title::pgl::kTypeFloat2:
            return 8;
        case title::pgl::kTypeFloat3:
            return 12;
        case title::pgl::kTypeFloat4:
            return 16;
        case title::pgl::kTypeColor:
        case title::pgl::kTypeUByte4:
            return 4;
        default:
            return 0;
    }
}

// One element of one vertex as four floats.
void DecodeElement(uint32_t type, const uint8_t* p, float out[4]) {
    // What a shorter type leaves out reads as 0, 0, 0, 1, so a Float3 position gets w = 1.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    switch (type) {
        case title::pgl::kTypeFloat2:
            for (int i = 0; i < 2; ++i) out[i] = BigEndianFloat(p + 4 * i);
            return;
        case title::pgl::kTypeFloat3:
            for (int i = 0; i < 3; ++i) out[i] = BigEndianFloat(p + 4 * i);
            return;
        case title::pgl::kTypeFloat4:
            for (int i = 0; i < 4; ++i) out[i] = BigEndianFloat(p + 4 * i);
            return;
        // The word holds alpha, red, green, blue from the top: 0x80FF0000 becomes 1, 0, 0 with
        // alpha 128 / 255, about 0.5.
        case title::pgl::kTypeColor: {
            const uint32_t argb = BigEndian32(p);
            out[0] = float((argb >> 16) & 0xFF) / 255.0f;
            out[1] = float((argb >> 8) & 0xFF) / 255.0f;
            out[2] = float(argb & 0xFF) / 255.0f;
            out[3] = float(argb >> 24) / 255.0f;
            return;
        }
        // Kept in byte order and not divided by 255, so whole numbers such as blend indices
        // survive: a byte of 3 becomes 3.0.
        case title::pgl::kTypeUByte4:
            for (int i = 0; i < 4; ++i) out[i] = float(p[i]);
            return;
        default:
            return;
    }
}

uint64_t HashOf(const VertexLayout& layout, std::span<const uint8_t> vertex_bytes,
                std::span<const uint32_t> indices) {
    // A Use is three 4-byte members without padding, so equal layouts have equal bytes to hash.
    uint64_t h = HashBytes(layout.stride, layout.uses.data(), layout.uses.size() * sizeof(VertexLayout::Use));
    // Sampled: a hit compares every byte anyway.
    h = HashSampledBytes(h, vertex_bytes.data(), vertex_bytes.size());
    return HashSampledBytes(h, indices.data(), indices.size_bytes());
}

}  // namespace

bool IndicesFit(std::span<const uint32_t> indices, size_t vertex_count) {
    return std::ranges::all_of(indices, [&](uint32_t index) { return index < vertex_count; });
}

VertexLayout LayoutOf(const ui::GuestDrawStep& step) {
    VertexLayout layout;
    layout.stride = step.stride;
    for (const ui::GuestVertexElement& e : step.elements) {
        const int location = LocationOf(e);
        const uint32_t size = ElementSize(e.type);
        // The sum is taken in 64 bits, since an offset near the top of 32 bits would wrap round
        // and seem to fit. A Float3 at offset 24 ends at 36 and is dropped from a 32-byte stride.
        // DecodeElement checks no bounds and relies on this.
        if (location < 0 || e.stream != 0 || size == 0 || uint64_t(e.offset) + size > step.stride) continue;
        layout.uses.push_back({location, e.type, e.offset});
    }
    return layout;
}

// The returned reference survives later inserts, as the multimap does not move its elements, but
// ends when EndPaint or ReleaseGraphics erases the entry. With indices that do not fit, no vertex
// array is bound, so look at indices_fit before drawing.
const GLGeometryCache::Geometry& GLGeometryCache::Bind(const VertexLayout& layout,
                                                       std::span<const uint8_t> vertex_bytes,
                                                       std::span<const uint32_t> indices) {
    const uint64_t hash = HashOf(layout, vertex_bytes, indices);
    auto [first, last] = entries_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        Entry& e = it->second;
        if (e.layout == layout && std::ranges::equal(e.vertex_bytes, vertex_bytes) &&
            std::ranges::equal(e.indices, indices)) {
            e.last_used = paints_;
            if (e.geometry.indices_fit) glBindVertexArray(e.geometry.vertex_array);
            return e.geometry;
        }
    }
    Entry& e = entries_.emplace(hash, Entry{})->second;
    e.layout = layout;
    e.vertex_bytes.assign(vertex_bytes.begin(), vertex_bytes.end());
    e.indices.assign(indices.begin(), indices.end());
    e.last_used = paints_;
    Send(e);
    return e.geometry;
}

void GLGeometryCache::Send(Entry& e) {
    const VertexLayout& layout = e.layout;
    // The stride must not be zero here. Bytes past the last whole vertex are not counted: 100
    // bytes at a stride of 32 make 3 vertices.
    const size_t count = e.vertex_bytes.size() / layout.stride;
    if (!IndicesFit(e.indices, count)) {
        // The entry stays in the map without GL names, so the same data is recognised at the next
        // draw instead of having its indices checked again.
        e.geometry.indices_fit = false;
        return;
    }
    ++sends_;
    // Four floats per element used, vertex after vertex.
    std::vector<float> host(count * layout.uses.size() * 4);
    float* out = host.data();
    for (size_t v = 0; v < count; ++v) {
        const uint8_t* vertex = e.vertex_bytes.data() + v * layout.stride;
        for (const VertexLayout::Use& u : layout.uses) {
            DecodeElement(u.type, vertex + u.offset, out);
            out += 4;
        }
    }
    Geometry& g = e.geometry;
    glGenVertexArrays(1, &g.vertex_array);
    glGenBuffers(1, &g.vertex_buffer);
    // Bound before the attribute and index buffer calls because it records them;
    // glVertexAttribPointer also notes the array buffer bound at that moment.
    glBindVertexArray(g.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(host.size() * sizeof(float)), host.data(), GL_STATIC_DRAW);
    // Each use takes 16 bytes: with three uses the stride is 48 and the attributes start at 0, 16
    // and 32.
    const GLsizei stride = GLsizei(layout.uses.size() * 4 * sizeof(float));
    for (size_t i = 0; i < layout.uses.size(); ++i) {
        glEnableVertexAttribArray(GLuint(layout.uses[i].location));
        glVertexAttribPointer(GLuint(layout.uses[i].location), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(i * 4 * sizeof(float)));
    }
    if (!e.indices.empty()) {
        glGenBuffers(1, &g.index_buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.index_buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(e.indices.size() * 4), e.indices.data(),
                     GL_STATIC_DRAW);
    }
    // The vertex array does not record this binding, but it does record the element array one,
    // which must therefore stay bound here.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    g.vertex_count = uint32_t(count);
    g.index_count = uint32_t(e.indices.size());
}

void GLGeometryCache::Free(Entry& e) {
    Geometry& g = e.geometry;
    if (g.vertex_array) glDeleteVertexArrays(1, &g.vertex_array);
    if (g.vertex_buffer) glDeleteBuffers(1, &g.vertex_buffer);
    if (g.index_buffer) glDeleteBuffers(1, &g.index_buffer);
    g = {};
}

void GLGeometryCache::EndPaint() {
    ++paints_;
    // Beyond the entry cap, the least recently drawn go as well.
    uint64_t oldest_kept = 0;
    if (entries_.size() > kMaxEntries) {
        std::vector<uint64_t> ages;
        for (const auto& [hash, e] : entries_) ages.push_back(e.last_used);
        // With 4100 entries this puts the fifth smallest stamp at index 4, and the entries below
        // it, at most four, go. Those sharing that stamp stay, so the map can remain over the cap.
        std::nth_element(ages.begin(), ages.begin() + ptrdiff_t(ages.size() - kMaxEntries), ages.end());
        oldest_kept = ages[ages.size() - kMaxEntries];
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        // An entry last bound in paint 10 goes when the counter reaches 19, after eight paints
        // without it.
        if (paints_ - e.last_used > kKeepPaints || e.last_used < oldest_kept) {
            Free(e);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void GLGeometryCache::ReleaseGraphics() {
    // The destructor frees no GL names, so this has to run while the context is still current.
    for (auto& [hash, e] : entries_) Free(e);
    entries_.clear();
}

}  // namespace tern::gpu
