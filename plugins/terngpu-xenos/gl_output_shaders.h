#pragma once
// The output stage's passes in GLSL: one triangle over the viewport, the
// mean of a picture drawn larger, and FXAA.

#include <cstdint>

namespace tern::gpu {

extern const char* const kWholeViewportVertexShader;
// Uniforms: picture (unit 0), factor, origin (the viewport's corner).
extern const char* const kAveragePixelShader;
// Uniforms: picture (unit 0), texel, steps, threshold, threshold_min, subpixel.
extern const char* const kFxaaPixelShader;

// A linked program of the two stages, 0 (logged) when either fails.
uint32_t CompileOutputProgram(const char* vertex_source, const char* pixel_source, const char* what);

}  // namespace tern::gpu
