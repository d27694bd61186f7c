// The title's draws sent to GL: runs of draws that differ only in their
// vertices joined into one, their geometry bound, and the draws counted.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <span>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"
#include "plugins/terngpu-xenos/gl_state_translation.h"
#include "runtime/ui/guest_frame_compare.h"

namespace tern::gpu {

using title::pgl::RenderState;

namespace {

// Shared by the two checks that reject such a draw: the one on each draw of a joined batch, and
// the one on the geometry as it is bound.
constexpr const char* kIndicesPastVertices = "a draw whose indices point past its vertices is skipped";

}  // namespace

// DrawBatch takes primitive, shaders, layout, constants and render states from the front step
// alone, so a step may join only if all of those match the first one's.
bool GLGuestDrawPainter::CanDrawTogether(const ui::GuestDrawStep& first, const ui::GuestDrawStep& next) {
    // Lists only: strips and fans do not join end to end.
    const bool list_kind =
        first.primitive == 1 || first.primitive == 2 || first.primitive == title::pgl::kPrimitiveTriangleList;
    // A joined batch goes out in one call, indexed or not: in a mix, the vertices of a draw
    // without indices would never be referred to. The stride divides byte counts later, so zero is
    // refused.
    return next.kind == ui::GuestDrawStep::Kind::kDraw && list_kind && first.stride != 0 &&
           first.indices.empty() == next.indices.empty() && ui::SameDrawState(first, next);
}

void GLGuestDrawPainter::DrawBatch(std::span<const ui::GuestDrawStep> batch, const Bound& bound) {
    const ui::GuestDrawStep& step = batch.front();
    GLenum mode = GL_TRIANGLES;
    if (!PrimitiveOf(step.primitive, mode)) {
        WarnOnce("draws of primitive kind " + std::to_string(step.primitive) + " are skipped");
        return;
    }
    // An alpha test that passes everything needs no test in the shader.
    const bool alpha_tested = StateOf(step, RenderState::kAlphaTestEnable) != 0 &&
                              (StateOf(step, RenderState::kAlphaFunc) & 7) != 7;
    Program* program = ProgramFor(step.vertex_shader, step.pixel_shader, alpha_tested);
    if (!program) return;
    const VertexLayout layout = LayoutOf(step);
    if (layout.stride == 0 || layout.uses.empty()) return;
    // The batch's vertices one draw after the other, and its indices moved to match.
    auto usable = [&](const ui::GuestDrawStep& s) {
        // Less than one whole vertex leaves nothing to draw, so the step is dropped without a
        // warning.
        if (s.vertex_bytes.size() < s.stride) return false;
        if (!IndicesFit(s.indices, s.vertex_bytes.size() / s.stride)) {
            WarnOnce(kIndicesPastVertices);
            return false;
        }
        return true;
    };
    std::span<const uint8_t> vertex_bytes;
    std::span<const uint32_t> indices;
    if (batch.size() == 1) {
        // Its indices are checked once, as its geometry is first sent.
        if (step.vertex_bytes.size() < step.stride) return;
        // A partial vertex at the end is cut off: 100 bytes at a stride of 24 give 4 vertices, 96
        // bytes. The span points into the step's own memory, so a lone draw is not copied.
        vertex_bytes =
            std::span(step.vertex_bytes).first(step.vertex_bytes.size() / step.stride * step.stride);
        indices = step.indices;
    } else {
        // Cleared rather than made anew, so the memory of earlier batches is used again.
        batch_vertices_.clear();
        batch_indices_.clear();
        uint32_t base = 0;
        for (const ui::GuestDrawStep& s : batch) {
            if (!usable(s)) continue;
            // Counted here because the joined arrays no longer show where one draw ends; a lone
            // draw is counted below, once its indices are known to fit.
            CountDraw(s, mode);
            const size_t count = s.vertex_bytes.size() / s.stride;
            batch_vertices_.insert(batch_vertices_.end(), s.vertex_bytes.begin(),
                                   s.vertex_bytes.begin() + ptrdiff_t(count * s.stride));
            // Each draw's indices count from its own first vertex. After a draw of 4 vertices,
            // index 2 of the next becomes 6.
            for (uint32_t index : s.indices) batch_indices_.push_back(base + index);
            base += uint32_t(count);
        }
        // Empty when no draw of the batch was usable.
        if (batch_vertices_.empty()) return;
        vertex_bytes = batch_vertices_;
        indices = batch_indices_;
    }
    if (applied_.program != program->name) {
        glUseProgram(program->name);
        applied_.program = program->name;
    }
    constants_.Bind(step);
    ApplyRenderStates(step, bound, *program);
    const GLGeometryCache::Geometry& geometry = geometry_.Bind(layout, vertex_bytes, indices);
    if (!geometry.indices_fit) {
        WarnOnce(kIndicesPastVertices);
        return;
    }
    if (batch.size() == 1) CountDraw(step, mode);
    if (geometry.index_count == 0) {
        glDrawArrays(mode, 0, GLsizei(geometry.vertex_count));
    } else {
        // The null pointer is an offset of zero into the bound element buffer.
        glDrawElements(mode, GLsizei(geometry.index_count), GL_UNSIGNED_INT, nullptr);
    }
}

void GLGuestDrawPainter::CountDraw(const ui::GuestDrawStep& step, uint32_t mode) {
    // A list of 36 indices adds 12 triangles, a strip or fan of 5 adds 3; points and lines add to
    // the draws only.
    const size_t n = step.indices.empty() ? step.vertex_bytes.size() / step.stride : step.indices.size();
    ++counted_draws_;
    if (mode == GL_TRIANGLES)
        counted_triangles_ += n / 3;
    else if ((mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN) && n >= 3)
        counted_triangles_ += n - 2;
}

}  // namespace tern::gpu
