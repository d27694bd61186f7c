/*
 * Decides by value whether a frame would paint as an earlier one did. FrameRepeats goes from the
 * frame's own fields through its UI lists to its recorded draws, with a small helper for each
 * structure on the way. Shared parts go through SameShared, where one pointer comparison can spare
 * the look at pixels or constants. SameDrawState is both the first half of comparing two draws and
 * a test of its own for callers. A field added to a compared structure must be added here too, or
 * a changed frame can pass for a repeat.
 */
#include "runtime/ui/guest_frame_compare.h"

#include <set>

namespace tern::ui {

namespace {

// Shared, immutable parts: the same object, or two with equal values.
template <class T, class Equal>
bool SameShared(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b, Equal equal) {
    // Two nulls are equal here; past this line a single null makes the parts differ.
    if (a == b) return true;
    return a && b && equal(*a, *b);
}

bool SameImage(const UiImage& a, const UiImage& b) {
    // The size counts too: 2x8 and 4x4 pixels have equally many bytes.
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

bool SameTypeface(const UiTypeface& a, const UiTypeface& b) {
    return a.name == b.name && a.file_bytes == b.file_bytes;
}

bool SameItem(const UiDrawItem& a, const UiDrawItem& b) {
    // Floats are compared exactly, so the slightest shift counts as a change. A NaN is unequal
    // even to itself, which only causes another paint.
    return a.kind == b.kind && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 &&
           a.argb == b.argb && a.texture == b.texture && a.text == b.text && a.text_size == b.text_size &&
           SameShared(a.image, b.image, SameImage) && SameShared(a.typeface, b.typeface, SameTypeface);
}

bool SameList(const UiDrawList& a, const UiDrawList& b) {
    // Equal counts first, as the loop indexes both lists by one i.
    if (a.background_argb != b.background_argb || a.items.size() != b.items.size()) return false;
    for (size_t i = 0; i < a.items.size(); ++i) {
        if (!SameItem(a.items[i], b.items[i])) return false;
    }
    return true;
}

// A shader's number is never reused, so it stands for its blob.
bool SameShader(const GuestShader& a, const GuestShader& b) { return a.id == b.id && a.vertex == b.vertex; }

bool SameSurface(const GuestSurface& a, const GuestSurface& b) {
    return a.surface == b.surface && a.width == b.width && a.height == b.height &&
           a.multisample == b.multisample;
}

bool SameSampler(const GuestSampler& a, const GuestSampler& b) {
    // A different filter, clamp or level count is enough to make samplers differ, as it can change
    // the picture drawn from the same pixels.
    return a.texture == b.texture && a.texture_id == b.texture_id && a.fetch == b.fetch &&
           a.levels == b.levels && SameShared(a.image, b.image, SameImage);
}

bool SameElement(const GuestVertexElement& a, const GuestVertexElement& b) {
    return a.stream == b.stream && a.offset == b.offset && a.type == b.type && a.usage == b.usage &&
           a.usage_index == b.usage_index;
}

bool SameConstants(const GuestConstants& a, const GuestConstants& b) { return a == b; }

// Cheap fields first: a frame that moved differs in them long before its vertices.
bool SameStep(const GuestDrawStep& a, const GuestDrawStep& b) {
    // Only the fields that matter to the kind are compared below, so leftovers in the others
    // cannot make two steps differ.
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case GuestDrawStep::Kind::kClear:
            return a.device == b.device && a.default_color == b.default_color &&
                   SameSurface(a.color, b.color) && SameSurface(a.depth, b.depth) &&
                   a.clear_flags == b.clear_flags && a.clear_color == b.clear_color &&
                   a.clear_depth == b.clear_depth && a.clear_stencil == b.clear_stencil &&
                   a.clear_rects == b.clear_rects;
        case GuestDrawStep::Kind::kResolve:
            return a.device == b.device && a.default_color == b.default_color &&
                   SameSurface(a.color, b.color) && SameSurface(a.depth, b.depth) &&
                   a.resolve_texture == b.resolve_texture && a.resolve_texture_id == b.resolve_texture_id;
        case GuestDrawStep::Kind::kDraw:
            return SameDrawState(a, b) && a.indices == b.indices && a.vertex_bytes == b.vertex_bytes;
    }
    // Reached only by a value outside the enumeration; unequal merely means painting again.
    return false;
}

bool SameDraws(const GuestDrawList& a, const GuestDrawList& b) {
    if (a.presented_texture != b.presented_texture || a.steps.size() != b.steps.size()) return false;
    for (size_t i = 0; i < a.steps.size(); ++i) {
        if (!SameStep(a.steps[i], b.steps[i])) return false;
    }
    return true;
}

// A draw that samples a texture the frame resolves into only later reads
// what the paint before left there: the picture feeds on itself.
bool ReadsItsOwnLaterResolve(const GuestDrawList& list) {
    // First pass: the textures the frame resolves into at any point, before or after the draws
    // that read them. Number 0 is left out.
    std::set<uint32_t> resolved_later;
    for (const GuestDrawStep& step : list.steps) {
        if (step.kind == GuestDrawStep::Kind::kResolve && step.resolve_texture_id)
            resolved_later.insert(step.resolve_texture_id);
    }
    if (resolved_later.empty()) return false;
    std::set<uint32_t> resolved_so_far;
    for (const GuestDrawStep& step : list.steps) {
        if (step.kind == GuestDrawStep::Kind::kResolve) {
            // Order matters in this pass: resolving 7 and then drawing with it is fine, drawing
            // with 7 and then resolving it returns true. Resolve, draw, resolve again does not,
            // since the draw reads what this frame put there.
            resolved_so_far.insert(step.resolve_texture_id);
            continue;
        }
        if (step.kind != GuestDrawStep::Kind::kDraw) continue;
        for (const GuestSampler& s : step.samplers) {
            if (s.texture && resolved_later.contains(s.texture_id) && !resolved_so_far.contains(s.texture_id))
                return true;
        }
    }
    return false;
}

}  // namespace

bool SameDrawState(const GuestDrawStep& a, const GuestDrawStep& b) {
    // render_state_set is compared along with the values, so a state set to 0 differs from one
    // never set.
    if (a.kind != b.kind || a.device != b.device || a.default_color != b.default_color ||
        !SameSurface(a.color, b.color) || !SameSurface(a.depth, b.depth) || a.primitive != b.primitive ||
        a.render_states != b.render_states || a.render_state_set != b.render_state_set ||
        a.viewport_x != b.viewport_x || a.viewport_y != b.viewport_y ||
        a.viewport_width != b.viewport_width || a.viewport_height != b.viewport_height ||
        a.min_z != b.min_z || a.max_z != b.max_z || !SameShader(a.vertex_shader, b.vertex_shader) ||
        !SameShader(a.pixel_shader, b.pixel_shader) || a.stride != b.stride ||
        a.elements.size() != b.elements.size())
        return false;
    // The counts were found equal above, so one index serves both; the sampler arrays have a fixed
    // length.
    for (size_t i = 0; i < a.elements.size(); ++i) {
        if (!SameElement(a.elements[i], b.elements[i])) return false;
    }
    for (size_t i = 0; i < a.samplers.size(); ++i) {
        if (!SameSampler(a.samplers[i], b.samplers[i])) return false;
    }
    return SameShared(a.vertex_constants, b.vertex_constants, SameConstants) &&
           SameShared(a.pixel_constants, b.pixel_constants, SameConstants);
}

bool FrameRepeats(const GuestFrame& frame, const GuestFrame& before) {
    // Comes before the identity test: a frame that feeds on its own last picture must be painted
    // again even when it is the same object.
    if (frame.draws && ReadsItsOwnLaterResolve(*frame.draws)) return false;
    if (&frame == &before) return true;
    if (frame.red != before.red || frame.green != before.green || frame.blue != before.blue ||
        frame.alpha != before.alpha || frame.width != before.width || frame.height != before.height ||
        frame.ui_lists.size() != before.ui_lists.size())
        return false;
    for (size_t i = 0; i < frame.ui_lists.size(); ++i) {
        if (!SameList(frame.ui_lists[i], before.ui_lists[i])) return false;
    }
    // Two frames without recorded draws match; one with and one without do not.
    return SameShared(frame.draws, before.draws, SameDraws);
}

}  // namespace tern::ui
