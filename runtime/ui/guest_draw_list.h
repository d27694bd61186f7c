#pragma once
// What the title's graphics library recorded between two Presents, as plain
// data for the GPU plugin: clears, draws with the device state in force at
// each, and resolves, in call order. Everything taken from guest memory was
// copied at the call (vertices, indices, constants, clear rectangles, shader
// blobs, texture pixels), so a list can be kept and drawn on any thread.
// States, formats and element types keep the console GPU's codes: the plugin
// that rasterises them is the one that speaks them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/shared_array.h"
#include "runtime/ui/ui_draw_list.h"

namespace tern::ui {

// A shader blob as the title handed it over, with the library's number for
// the shader (never reused), so a refusal is told once per shader.
struct GuestShader {
    uint32_t id = 0;
    bool vertex = true;
    std::shared_ptr<const std::string> blob;
    std::string file;  // the game file of the blob (empty when unknown), for the log
};

// A colour or depth-stencil surface; 0 is none.
struct GuestSurface {
    uint32_t surface = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t multisample = 0;  // the library's type: 0 one sample, 1 two, 2 four
};

struct GuestSampler {
    uint32_t texture = 0;                  // 0: nothing bound at this stage
    uint32_t texture_id = 0;               // the library's number for it, never reused
    std::shared_ptr<const UiImage> image;  // its first level; null when it has no such reading
    std::array<uint32_t, 7> fetch{};       // clamp u, v, w, mag, min, mip filter, max anisotropy
    // Levels of the texture as the title made it; 0 where not known (frames
    // recorded before this was kept), taken as more than one.
    uint32_t levels = 0;
};

struct GuestVertexElement {
    uint32_t stream = 0;
    uint32_t offset = 0;
    uint32_t type = 0;
    uint32_t usage = 0;
    uint32_t usage_index = 0;
};

// Registers of a constant file, four floats each; shared between draws that
// saw the same values.
using GuestConstants = std::vector<std::array<float, 4>>;

struct GuestDrawStep {
    enum class Kind { kClear, kDraw, kResolve };
    Kind kind = Kind::kDraw;
    uint32_t device = 0;
    GuestSurface color;  // render target 0
    GuestSurface depth;
    // The device's own colour surface (the one the back buffer is).
    uint32_t default_color = 0;

    // Clears: flags (targets in bits 0-3, 0x10 depth, 0x20 stencil), values
    // and rectangles {x0, y0, x1, y1} in target pixels (none: all of it).
    uint32_t clear_flags = 0;
    uint32_t clear_color = 0;  // A8R8G8B8
    float clear_depth = 1.0f;
    uint32_t clear_stencil = 0;
    std::vector<std::array<int32_t, 4>> clear_rects;

    // Resolves: the texture the colour target was copied into, and its number.
    uint32_t resolve_texture = 0;
    uint32_t resolve_texture_id = 0;

    // Draws.
    uint32_t primitive = 0;
    std::array<uint32_t, 13> render_states{};
    std::array<bool, 13> render_state_set{};
    uint32_t viewport_x = 0, viewport_y = 0, viewport_width = 0, viewport_height = 0;
    float min_z = 0.0f, max_z = 1.0f;
    GuestShader vertex_shader;
    GuestShader pixel_shader;
    std::vector<GuestVertexElement> elements;
    // Shared with the library's log of the draw: copied from guest memory once.
    SharedArray<uint8_t> vertex_bytes;  // big-endian, as the guest held them
    uint32_t stride = 0;
    SharedArray<uint32_t> indices;  // into vertex_bytes; empty: vertices in order
    std::shared_ptr<const GuestConstants> vertex_constants;
    std::shared_ptr<const GuestConstants> pixel_constants;
    std::array<GuestSampler, 16> samplers{};
};

struct GuestDrawList {
    std::vector<GuestDrawStep> steps;
    // The texture the Present showed (0: none).
    uint32_t presented_texture = 0;
};

}  // namespace tern::ui
