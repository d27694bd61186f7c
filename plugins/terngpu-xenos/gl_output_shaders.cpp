// Holds the GLSL source of the output passes and builds a linked program from one vertex and one
// pixel source. The vertex shader needs no vertex buffer: numbers 0, 1 and 2 give corners (-1,-1),
// (3,-1) and (-1,3), so the triangle overhangs the viewport and uv runs 0..1 inside it. The
// averaging shader finds its pixels from gl_FragCoord, less the origin; the FXAA shader reads
// through uv and needs no origin. Building stores nothing here: the caller owns the returned
// program. The define comes before the GL headers because glext.h declares its functions only when
// it is set.
#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_output_shaders.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "runtime/ui/ui_log.h"

namespace tern::gpu {

// One triangle over the whole viewport, its texture coordinates 0..1 across it.
const char* const kWholeViewportVertexShader = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each window pixel the mean of the factor x factor picture pixels it covers.
const char* const kAveragePixelShader = R"(#version 330 core
uniform sampler2D picture;
uniform int factor;
uniform ivec2 origin;
in vec2 uv;
out vec4 out_color;
void main() {
    ivec2 base = (ivec2(gl_FragCoord.xy) - origin) * factor;
    vec4 sum = vec4(0.0);
    for (int y = 0; y < factor; ++y)
        for (int x = 0; x < factor; ++x) sum += texelFetch(picture, base + ivec2(x, y), 0);
    out_color = sum / float(factor * factor);
}
)";

// Fast approximate anti-aliasing: where the local contrast of luma is high,
// finds which way the edge runs, walks along it both ways to its ends, and
// moves the pixel's sample across the edge by how near it is to the nearer
// end (a long flat edge blends least at its middle); thin features get a
// share of their neighbours' mean as well. A flat area is left as it is.
const char* const kFxaaPixelShader = R"(#version 330 core
uniform sampler2D picture;
uniform vec2 texel;
uniform int steps;
uniform float threshold;
uniform float threshold_min;
uniform float subpixel;
in vec2 uv;
out vec4 out_color;

float LumaOf(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float LumaAt(vec2 p) { return LumaOf(textureLod(picture, p, 0.0).rgb); }

void main() {
    vec4 centre = textureLod(picture, uv, 0.0);
    float m = LumaOf(centre.rgb);
    float n = LumaAt(uv + vec2(0.0, texel.y)), s = LumaAt(uv - vec2(0.0, texel.y));
    float e = LumaAt(uv + vec2(texel.x, 0.0)), w = LumaAt(uv - vec2(texel.x, 0.0));
    float highest = max(m, max(max(n, s), max(e, w)));
    float lowest = min(m, min(min(n, s), min(e, w)));
    float contrast = highest - lowest;
    if (contrast < max(threshold_min, highest * threshold)) {
        out_color = centre;
        return;
    }
    float ne = LumaAt(uv + texel), sw = LumaAt(uv - texel);
    float nw = LumaAt(uv + vec2(-texel.x, texel.y)), se = LumaAt(uv + vec2(texel.x, -texel.y));

    // Second differences across rows and across columns: the larger says the
    // edge runs along the rows (horizontal) or the columns.
    float across_rows = abs(nw + sw - 2.0 * w) + 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e);
    float across_columns = abs(nw + ne - 2.0 * n) + 2.0 * abs(w + e - 2.0 * m) + abs(sw + se - 2.0 * s);
    bool horizontal = across_rows >= across_columns;

    float neighbours = (2.0 * (n + s + e + w) + (ne + nw + se + sw)) / 12.0;
    float thin = smoothstep(0.0, 1.0, clamp(abs(neighbours - m) / contrast, 0.0, 1.0));
    float thin_blend = thin * thin * subpixel;

    // The side of the edge is the neighbour with the steeper step from here.
    float before = horizontal ? s : w, after = horizontal ? n : e;
    float step_before = abs(before - m), step_after = abs(after - m);
    float across = horizontal ? texel.y : texel.x;
    float edge_luma, edge_step;
    if (step_before >= step_after) {
        across = -across;
        edge_luma = 0.5 * (before + m);
        edge_step = step_before;
    } else {
        edge_luma = 0.5 * (after + m);
        edge_step = step_after;
    }
    vec2 along = horizontal ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 on_edge = uv + (horizontal ? vec2(0.0, 0.5 * across) : vec2(0.5 * across, 0.0));
    float limit = 0.25 * edge_step;

    // Walks both ways until the luma along the edge leaves its middle value.
    vec2 back = on_edge - along, ahead = on_edge + along;
    float back_delta = LumaAt(back) - edge_luma, ahead_delta = LumaAt(ahead) - edge_luma;
    bool back_done = abs(back_delta) >= limit, ahead_done = abs(ahead_delta) >= limit;
    for (int i = 1; i < steps && !(back_done && ahead_done); ++i) {
        float stride = i < 3 ? 1.0 : (i < 6 ? 1.5 : (i < 9 ? 2.0 : 4.0));
        if (!back_done) {
            back -= along * stride;
            back_delta = LumaAt(back) - edge_luma;
            back_done = abs(back_delta) >= limit;
        }
        if (!ahead_done) {
            ahead += along * stride;
            ahead_delta = LumaAt(ahead) - edge_luma;
            ahead_done = abs(ahead_delta) >= limit;
        }
    }
    float to_back = horizontal ? uv.x - back.x : uv.y - back.y;
    float to_ahead = horizontal ? ahead.x - uv.x : ahead.y - uv.y;
    bool back_nearer = to_back < to_ahead;
    float nearest = min(to_back, to_ahead);
    float length = to_back + to_ahead;
    // Blended only at the end where the edge steps toward this pixel's side.
    bool centre_below = m < edge_luma;
    bool blends = ((back_nearer ? back_delta : ahead_delta) < 0.0) != centre_below;
    float edge_blend = blends ? 0.5 - nearest / length : 0.0;
    float offset = max(edge_blend, thin_blend);
    vec2 moved = uv + (horizontal ? vec2(0.0, offset * across) : vec2(offset * across, 0.0));
    out_color = vec4(textureLod(picture, moved, 0.0).rgb, centre.a);
}
)";

// Compiles both stages, links them if both succeeded, and drops the shader objects on every path.
// It needs a current GL context. The caller owns a non-zero result and must delete it with
// glDeleteProgram; on failure nothing made here is left behind. The text in what only names the
// pass in the log.
uint32_t CompileOutputProgram(const char* vertex_source, const char* pixel_source, const char* what) {
    // Gives a shader name, or 0 once a failed shader has been logged and deleted. GL never hands
    // out 0 as a shader name, so the code below can use it as the failure mark.
    auto compile = [&](GLenum kind, const char* source) -> GLuint {
        GLuint shader = glCreateShader(kind);
        // The null length array tells GL that the source ends at its terminating zero, as the
        // string literals here do.
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        // Compile errors are not returned by glCompileShader; they have to be asked for through
        // the status.
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Zero-filled, with the last byte kept out of the size given to GL, so the text is
            // terminated however long the driver's message is; a longer one is cut.
            char log[1024] = {};
            glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
            TERN_CORE_LOG(err, "GPU: the output's {} pass does not compile: {}", what, log);
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    };
    // Both stages are compiled before either result is looked at, so one run logs the errors of
    // both.
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source);
    const GLuint ps = compile(GL_FRAGMENT_SHADER, pixel_source);
    GLuint program = 0;
    // With either stage missing no program is made, and the initial 0 is what the caller gets.
    if (vs && ps) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, ps);
        // Two stages that compile alone can still fail here, for instance when the pixel stage
        // reads an input that the vertex stage does not write.
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            TERN_CORE_LOG(err, "GPU: the output's {} pass does not link", what);
            glDeleteProgram(program);
            // The deleted name must not reach the caller, who takes a non-zero value for a usable
            // program.
            program = 0;
        }
    }
    // A shader attached to a program is only marked for deletion and lives until the program goes,
    // so this does not harm a linked result. When one stage failed, it frees the other at once.
    if (vs) glDeleteShader(vs);
    if (ps) glDeleteShader(ps);
    return program;
}

}  // namespace tern::gpu
