#pragma once
// The form a shader blob takes here: one header line naming the stage, then
// GLSL (version 3.30) for that stage. The window's rasteriser puts in front
// of it what every shader can read:
//   both stages: `c`, the stage's constant registers (vec4 c[256] for the
//                vertex stage, vec4 c[128] for the pixel stage);
//   vertex:      the vertex's elements as `in_position` (vec4), `in_normal`,
//                `in_tangent`, `in_binormal` (vec3), `in_color` (vec4, from
//                an A8R8G8B8 word), `in_texcoord0` .. `in_texcoord7` (vec2),
//                `in_blend_indices` (vec4 of the raw bytes) and
//                `in_blend_weights` (vec4); an element a declaration lacks
//                reads (0, 0, 0, 1);
//   pixel:       `s`, the sixteen texture stages (sampler2D s[16]), and
//                `out_color`, what the pixel becomes.
// The vertex stage writes gl_Position in clip space (x and y in -w..w with +y
// up, z in -w..w) and passes what it likes to the pixel stage by name.
// A blob without the header (the console's compiled shaders, for one) is
// refused: its draws are skipped.

namespace title::pgl {

inline constexpr const char* kVertexShaderHeader = "pgl-shader vertex";
inline constexpr const char* kPixelShaderHeader = "pgl-shader pixel";

}  // namespace title::pgl
