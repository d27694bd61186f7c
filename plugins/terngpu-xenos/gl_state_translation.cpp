// The title's device state set in GL: the translation of its codes, and
// the states a draw needs set before it, with only what changed set again.
#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_state_translation.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <initializer_list>

#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"

namespace tern::gpu {

using title::pgl::RenderState;

// A code past the eight entries compares as always, so an unexpected value lets the draw through
// instead of reading beyond the table.
uint32_t CompareOf(uint32_t code) {
    static constexpr GLenum kCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return code < 8 ? kCompare[code] : GL_ALWAYS;
}

// Codes 2 and 3 have no case, so they read as one, just like codes above 16. Codes 6 and 7
// together make the usual blend by source alpha.
uint32_t BlendOf(uint32_t code) {
    switch (code) {
        case 0:
            return GL_ZERO;
        case 1:
            return GL_ONE;
        case 4:
            return GL_SRC_COLOR;
        case 5:
            return GL_ONE_MINUS_SRC_COLOR;
        case 6:
            return GL_SRC_ALPHA;
        case 7:
            return GL_ONE_MINUS_SRC_ALPHA;
        case 8:
            return GL_DST_COLOR;
        case 9:
            return GL_ONE_MINUS_DST_COLOR;
        case 10:
            return GL_DST_ALPHA;
        case 11:
            return GL_ONE_MINUS_DST_ALPHA;
        case 12:
            return GL_CONSTANT_COLOR;
        case 13:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        case 14:
            return GL_CONSTANT_ALPHA;
        case 15:
            return GL_ONE_MINUS_CONSTANT_ALPHA;
        case 16:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

// On false, `mode` is left as it was, so the caller has to check the answer before drawing with
// it.
bool PrimitiveOf(uint32_t code, uint32_t& mode) {
    switch (code) {
        case 1:
            mode = GL_POINTS;
            return true;
        case 2:
            mode = GL_LINES;
            return true;
        case 3:
            mode = GL_LINE_STRIP;
            return true;
        case title::pgl::kPrimitiveTriangleList:
            mode = GL_TRIANGLES;
            return true;
        case title::pgl::kPrimitiveTriangleFan:
            mode = GL_TRIANGLE_FAN;
            return true;
        case title::pgl::kPrimitiveTriangleStrip:
            mode = GL_TRIANGLE_STRIP;
            return true;
        default:
            return false;
    }
}

// Codes from 2 up all clamp to the edge.
int32_t WrapOf(uint32_t code) {
    switch (code) {
        case 0:
            return GL_REPEAT;
        case 1:
            return GL_MIRRORED_REPEAT;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

// The table is indexed by the numeric value of RenderState, so its order must follow that enum;
// entries past the last one written are zero. The set flag is what tells a state set to 0 from one
// never set.
uint32_t StateOf(const ui::GuestDrawStep& step, RenderState state) {
    static constexpr uint32_t kResetValues[title::pgl::kRenderStateCount] = {
        0,  // cull none
        0, 1, 0, 0, 1, 0,
        1,  // depth writes on
        3,  // less or equal
        0, 0, 0,
        7,  // alpha test: always
    };
    const auto i = uint32_t(state);
    return step.render_state_set[i] ? step.render_states[i] : kResetValues[i];
}

// What is wrong with a blob for `vertex`, empty when it is in the form; the

void GLGuestDrawPainter::ApplyRenderStates(const ui::GuestDrawStep& step, const Bound& bound,
                                           Program& program) {
    // Only what differs from the draw before is set: on a software renderer
    // each change costs a validation of the whole pipeline.
    const ui::GuestDrawStep* last = applied_.step;
    // The GL viewport is worked out from these target values as well as from the step, so the same
    // guest viewport on another target, scale or origin still has to be set again.
    const bool same_target = last && applied_.framebuffer_height == bound.height &&
                             applied_.scale_x == bound.scale_x && applied_.scale_y == bound.scale_y &&
                             applied_.surface_height == bound.surface_height &&
                             applied_.flipped == bound.flipped && applied_.origin_x == bound.origin_x &&
                             applied_.origin_y == bound.origin_y;
    // Without an earlier step `same_target` is false and the test stops there, so `last` is never
    // followed when null. The colour surface's size is compared because a viewport of no size
    // stands for the whole surface.
    if (!same_target || last->viewport_x != step.viewport_x || last->viewport_y != step.viewport_y ||
        last->viewport_width != step.viewport_width || last->viewport_height != step.viewport_height ||
        last->color.width != step.color.width || last->color.height != step.color.height ||
        last->min_z != step.min_z || last->max_z != step.max_z) {
        // Viewport: the recorded one, in surface pixels with y down; none set is the whole surface.
        uint32_t vx = step.viewport_x, vy = step.viewport_y, vw = step.viewport_width,
                 vh = step.viewport_height;
        if (vw == 0 || vh == 0) vx = 0, vy = 0, vw = step.color.width, vh = step.color.height;
        // GL counts rows from the bottom unless the target is flipped: on a surface 720 high, a
        // viewport at y 100 and 200 high starts at 720 - 100 - 200 = 420, or at 100 when flipped.
        // The 64-bit signed sum lets a viewport reaching below the surface go negative instead of
        // wrapping.
        const float gl_y = bound.flipped ? float(vy) : float(int64_t(bound.surface_height) - vy - vh);
        // `clip_upper_left_` mirrors GL's clip origin, so the call is made only when the
        // orientation changes. RestoreState relies on it to know whether to put the origin back.
        if (clip_upper_left_ != bound.flipped) {
            glClipControl(bound.flipped ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
            clip_upper_left_ = bound.flipped;
        }
        // The origin is in target pixels and is added after scaling. Offsets and sizes are
        // rounded, not cut: x 101 at scale 1.5 is 151.5 and becomes 152.
        glViewport(bound.origin_x + GLint(std::lround(float(vx) * bound.scale_x)),
                   bound.origin_y + GLint(std::lround(gl_y * bound.scale_y)),
                   GLsizei(std::lround(float(vw) * bound.scale_x)),
                   GLsizei(std::lround(float(vh) * bound.scale_y)));
        glDepthRange(step.min_z, step.max_z);
    }
    // Nothing below touches these three, so setting them once, at the first draw, holds for the
    // draws compared with it.
    if (!last) {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // Compares what the states amount to, not whether they were set: a state set to its reset
    // value equals one never set. With no earlier step everything counts as changed.
    auto changed = [&](std::initializer_list<RenderState> states) {
        if (!last) return true;
        for (RenderState r : states) {
            if (StateOf(step, r) != StateOf(*last, r)) return true;
        }
        return false;
    };

    if (changed({RenderState::kCullMode})) {
        const uint32_t cull = StateOf(step, RenderState::kCullMode);
        // Back faces are the ones culled in both cases; the front winding decides which triangles
        // those are. Any other code turns culling off.
        if (cull == 2 || cull == 6) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // 2 culls what turns clockwise on the screen, 6 what turns the other way.
            glFrontFace(cull == 2 ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }

    // The factors are not set while blending is off. Turning it on later is itself a change, which
    // brings the draw back here to set them.
    if (changed({RenderState::kAlphaBlendEnable, RenderState::kSrcBlend, RenderState::kDestBlend,
                 RenderState::kSeparateAlphaBlendEnable, RenderState::kSrcBlendAlpha,
                 RenderState::kDestBlendAlpha})) {
        if (StateOf(step, RenderState::kAlphaBlendEnable)) {
            glEnable(GL_BLEND);
            const GLenum src = BlendOf(StateOf(step, RenderState::kSrcBlend));
            const GLenum dst = BlendOf(StateOf(step, RenderState::kDestBlend));
            // Without separate alpha factors, the colour factors apply to alpha too.
            if (StateOf(step, RenderState::kSeparateAlphaBlendEnable)) {
                glBlendFuncSeparate(src, dst, BlendOf(StateOf(step, RenderState::kSrcBlendAlpha)),
                                    BlendOf(StateOf(step, RenderState::kDestBlendAlpha)));
            } else {
                glBlendFunc(src, dst);
            }
            glBlendEquation(GL_FUNC_ADD);
        } else {
            glDisable(GL_BLEND);
        }
    }

    // Depth: tested only with a depth surface bound.
    if (!last || (last->depth.surface != 0) != (step.depth.surface != 0) ||
        changed({RenderState::kZFunc, RenderState::kZWriteEnable})) {
        // Only having a surface or not matters here: going from one depth surface to another with
        // the same states needs no call. Without one, writes are turned off along with the test.
        if (step.depth.surface) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareOf(StateOf(step, RenderState::kZFunc)));
            glDepthMask(StateOf(step, RenderState::kZWriteEnable) ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
    }

    // The alpha test's uniforms stay with the program between draws.
    const bool alpha_test = StateOf(step, RenderState::kAlphaTestEnable) != 0;
    // A disabled test is sent as 7, the always code, so one uniform carries both the switch and
    // the function. The mask keeps the code within 0..7.
    const GLint alpha_func = alpha_test ? GLint(StateOf(step, RenderState::kAlphaFunc) & 7) : 7;
    // The reference is a byte brought to 0..1: 128 becomes about 0.502.
    const float alpha_ref = float(StateOf(step, RenderState::kAlphaRef) & 0xFF) / 255.0f;
    // A negative location means the program has no such uniform. The value last sent is kept per
    // program, not in `applied_`, because GL keeps uniforms per program. `program` must already be
    // the one in use, since glUniform writes to the current program.
    if (program.alpha_func >= 0 && alpha_func != program.alpha_func_value) {
        glUniform1i(program.alpha_func, alpha_func);
        program.alpha_func_value = alpha_func;
    }
    if (program.alpha_ref >= 0 && alpha_ref != program.alpha_ref_value) {
        glUniform1f(program.alpha_ref, alpha_ref);
        program.alpha_ref_value = alpha_ref;
    }

    BindSamplers(step);
    if (program.size_divisor >= 0) {
        // Resolved textures are at the internal resolution, images at the title's.
        std::array<int, 16> divisors{};
        for (uint32_t i = 0; i < 16; ++i) {
            const ui::GuestSampler& s = step.samplers[i];
            // With `scale_` at 2, a texture found in `resolved_` gets 2; other textures and empty
            // samplers get 1.
            divisors[i] = s.texture && resolved_.count(s.texture_id) ? int(scale_) : 1;
        }
        // The sixteen divisors go as one array, so a change in one slot sends them all again.
        if (divisors != program.size_divisor_value) {
            glUniform1iv(program.size_divisor, 16, divisors.data());
            program.size_divisor_value = divisors;
        }
    }
    // The step is kept by pointer, not copied, so it must stay alive until the next draw has been
    // compared with it.
    applied_.step = &step;
    applied_.framebuffer_height = bound.height;
    applied_.scale_x = bound.scale_x, applied_.scale_y = bound.scale_y;
    applied_.surface_height = bound.surface_height;
    applied_.origin_x = bound.origin_x, applied_.origin_y = bound.origin_y;
    applied_.flipped = bound.flipped;
}

// Hands GL back with the output picture bound and plain state, so whatever paints next does not
// inherit the title's depth, culling, blending, program or bindings.
void GLGuestDrawPainter::RestoreState(const OutputPicture& picture) {
    bound_target_.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glViewport(picture.x, picture.y, GLsizei(picture.width), GLsizei(picture.height));
    glDepthRange(0.0, 1.0);
    if (clip_upper_left_) {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        clip_upper_left_ = false;
    }
    glDisable(GL_DEPTH_TEST);
    // Depth writes go back on even though the test is off, because the mask also governs glClear:
    // left off, a later depth clear would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, GLConstantBlocks::kVertexBinding, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, GLConstantBlocks::kPixelBinding, 0);
    // A bound sampler object overrides the texture's own filter and wrap settings, so one left
    // behind would change how later painters' textures are read.
    for (uint32_t i = 0; i < 16; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(i, 0);
    }
    // glBindTexture acts on the active unit, and the loop leaves unit 15 active.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace tern::gpu
