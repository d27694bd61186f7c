/*
 * Builds, for each device, a list of draw, clear and resolve steps that can be shown once the
 * frame is presented. Each capture function opens a step with BeginCapturedStep, fills it from the
 * device's current state, and closes it with EndCapturedStep, which adds its size to the frame's
 * byte total. TakeFrameDraws hands the finished list over and clears the device's list and total,
 * so the next captured step starts a new frame. Its step count is kept to size the following list.
 */
#include "generated/default/sdk/gfx/pgl_frame_capture.h"

#include <algorithm>
#include <map>

#include "generated/default/keltalvane_pch.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_texture_image.h"
#include "runtime/cvar/runtime_flags.h"
#include "runtime/logging/logging.h"

namespace title::pgl {

namespace {

constexpr const char* kCaptureLog = "gpu";
// Clear rectangles a clear keeps at most.
constexpr uint32_t kMaxClearRects = 256;

// The handle is looked up before its guest block is read, so 0 or an address that is not a live
// surface gives an empty description and is never dereferenced.
tern::ui::GuestSurface CapturedSurface(uint32_t surface) {
    if (!surface || !TheRecorder().FindObject(surface, ObjectKind::kSurface)) return {};
    GuestPtr<SurfaceBlock> s(surface);
    return {surface, s->width, s->height, s->multisample};
}

// Steps of each device's frame before, by device (under the recorder's lock).
std::map<uint32_t, size_t>& LastFrameSteps() {
    static std::map<uint32_t, size_t> steps;
    return steps;
}

// An estimate for the frame limit: 4 bytes per index and 16 per rectangle (four 32-bit values).
// Vertex bytes count in full although they are shared with the log; constants, shader blobs and
// texture images are not counted.
size_t CapturedStepBytes(const tern::ui::GuestDrawStep& s) {
    return sizeof(s) + s.vertex_bytes.size() + 4 * s.indices.size() + 16 * s.clear_rects.size();
}

// Starts a step of the device's frame, or null when frames go nowhere, are
// not to be painted, or the frame is full.
tern::ui::GuestDrawStep* BeginCapturedStep(DeviceState& d, tern::ui::GuestDrawStep::Kind kind) {
    if (!FramesAreSent() || !FLAGS_paint_title_draws_storage_().load()) return nullptr;
    if (!d.frame_draws) {
        d.frame_draws = std::make_shared<tern::ui::GuestDrawList>();
        // Steps are large: growing the list step by step would move them all again and again.
        const size_t last = LastFrameSteps()[d.device];
        // An eighth of headroom over the previous frame: 800 steps then reserve 900 now. A device
        // without an earlier frame reserves 0.
        d.frame_draws->steps.reserve(last + last / 8);
        d.frame_draw_bytes = 0;
    }
    // The total is compared before the step is added, so the step that crosses the limit is still
    // kept and only later ones are refused.
    if (d.frame_draw_bytes > kFrameDrawByteLimit) return nullptr;
    // The pointer returned refers into the vector, so it holds only until the next step is added.
    // Finish one step before beginning another.
    tern::ui::GuestDrawStep& s = d.frame_draws->steps.emplace_back();
    s.kind = kind;
    s.device = d.device;
    s.color = CapturedSurface(d.render_targets[0]);
    s.depth = CapturedSurface(d.depth_stencil);
    s.default_color = d.default_color_surface;
    return &s;
}

// Call only after BeginCapturedStep returned a step and its contents are filled in: the size is
// taken from the last step in the list. The warning appears once per frame, because past the limit
// no further step begins and this is not reached again until TakeFrameDraws resets the total.
void EndCapturedStep(DeviceState& d) {
    d.frame_draw_bytes += CapturedStepBytes(d.frame_draws->steps.back());
    if (d.frame_draw_bytes > kFrameDrawByteLimit) {
        TERN_LOG_WARN(kCaptureLog,
                      "device {:08X}: more than {} MiB drawn without a Present; the rest of the frame "
                      "is not shown",
                      d.device, kFrameDrawByteLimit >> 20);
    }
}

// An unknown handle still yields a shader with its stage set, but with id, blob and file left at
// their defaults.
tern::ui::GuestShader CapturedShader(uint32_t shader, bool vertex) {
    tern::ui::GuestShader out;
    out.vertex = vertex;
    const LiveObject* o =
        TheRecorder().FindObject(shader, vertex ? ObjectKind::kVertexShader : ObjectKind::kPixelShader);
    if (o) {
        out.id = o->id;
        out.blob = o->blob;
        out.file = o->file;
    }
    return out;
}

template <size_t N>
std::shared_ptr<const tern::ui::GuestConstants> ConstantSnapshot(
    std::shared_ptr<const tern::ui::GuestConstants>& kept, const std::array<std::array<float, 4>, N>& file) {
    // Draws share one snapshot for as long as `kept` is set. Whatever changes the register file
    // must reset that pointer, or later draws would carry the old constants.
    if (!kept) kept = std::make_shared<const tern::ui::GuestConstants>(file.begin(), file.end());
    return kept;
}

}  // namespace

void CaptureClear(DeviceState& d, uint32_t flags, uint32_t color, float depth, uint32_t stencil,
                  uint32_t rect_count, uint32_t rects) {
    tern::ui::GuestDrawStep* s = BeginCapturedStep(d, tern::ui::GuestDrawStep::Kind::kClear);
    if (!s) return;
    s->clear_flags = flags;
    s->clear_color = color;
    s->clear_depth = depth;
    s->clear_stencil = stencil;
    if (rects) {
        // {x0, y0, x1, y1} signed words each.
        for (uint32_t i = 0; i < std::min(rect_count, kMaxClearRects); ++i) {
            // Rectangles are 16 bytes apart: the third (i = 2) starts at rects + 32 and its y1 is
            // at rects + 44.
            const uint32_t at = rects + 16 * i;
            s->clear_rects.push_back({int32_t(Load32(at)), int32_t(Load32(at + 4)), int32_t(Load32(at + 8)),
                                      int32_t(Load32(at + 12))});
        }
    }
    EndCapturedStep(d);
}

void CaptureDraw(DeviceState& d, const Command& draw) {
    // Tested before a step is begun, so a flagged draw leaves nothing half filled in the list.
    if (draw.flags & (kFlagBadObject | kFlagBadArgument)) return;
    tern::ui::GuestDrawStep* s = BeginCapturedStep(d, tern::ui::GuestDrawStep::Kind::kDraw);
    if (!s) return;
    s->primitive = draw.args.empty() ? 0 : draw.args[0];
    s->render_states = d.render_states;
    s->render_state_set = d.render_state_set;
    s->viewport_x = d.viewport.x;
    s->viewport_y = d.viewport.y;
    s->viewport_width = d.viewport.width;
    s->viewport_height = d.viewport.height;
    s->min_z = d.viewport.min_z;
    s->max_z = d.viewport.max_z;
    s->vertex_shader = CapturedShader(d.vertex_shader, true);
    s->pixel_shader = CapturedShader(d.pixel_shader, false);
    for (const ElementInfo& e : draw.elements) {
        s->elements.push_back({e.stream, e.offset, e.type, e.usage, e.usage_index});
    }
    // Shared with the log's command, not copied again.
    s->vertex_bytes = draw.vertex_bytes;
    s->stride = draw.stride;
    s->indices = draw.indices;
    s->vertex_constants = ConstantSnapshot(d.vs_snapshot, d.vs_constants);
    s->pixel_constants = ConstantSnapshot(d.ps_snapshot, d.ps_constants);
    for (uint32_t i = 0; i < kTextureStages; ++i) {
        const StageState& stage = d.stages[i];
        // Unbound stages keep their default sampler, so the index in `samplers` remains the stage
        // number.
        if (!stage.texture) continue;
        s->samplers[i].texture = stage.texture;
        if (const LiveObject* o = TheRecorder().FindObject(stage.texture, ObjectKind::kTexture)) {
            s->samplers[i].texture_id = o->id;
            s->samplers[i].levels = uint32_t(GuestPtr<TextureBlock>(stage.texture)->levels);
        }
        s->samplers[i].image = TextureImageHeld(stage.texture);
        for (uint32_t f = 0; f < kFetchFieldCount; ++f) s->samplers[i].fetch[f] = stage.fetch[f];
    }
    EndCapturedStep(d);
}

void CaptureResolve(DeviceState& d, uint32_t destination) {
    tern::ui::GuestDrawStep* s = BeginCapturedStep(d, tern::ui::GuestDrawStep::Kind::kResolve);
    if (!s) return;
    s->resolve_texture = destination;
    if (const LiveObject* o = TheRecorder().FindObject(destination, ObjectKind::kTexture))
        s->resolve_texture_id = o->id;
    EndCapturedStep(d);
}

// Returns null if no step was captured since the last call; the remembered count is then 0. The
// device gives up its reference here, so later captures go to a new list and leave the returned
// one unchanged.
std::shared_ptr<const tern::ui::GuestDrawList> TakeFrameDraws(DeviceState& d, uint32_t presented_texture) {
    std::shared_ptr<tern::ui::GuestDrawList> frame = std::move(d.frame_draws);
    d.frame_draws.reset();
    d.frame_draw_bytes = 0;
    LastFrameSteps()[d.device] = frame ? frame->steps.size() : 0;
    if (frame) frame->presented_texture = presented_texture;
    return frame;
}

}  // namespace title::pgl
