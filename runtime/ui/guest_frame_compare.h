#pragma once
// Comparisons of what the title recorded, by value: whether painting a guest
// frame again would give the picture the painter already has (a still screen,
// a menu waiting for a key, hands over equal frames, one each vertical blank,
// and only the first needs rasterising), and whether two draws differ only in
// their vertices (so that a painter may draw them as one).

#include "runtime/ui/presenter.h"

namespace tern::ui {

// True when `frame` paints the same picture as `before` did: the same clear
// colour, size, UI lists and recorded draws (compared by value; shared parts
// that are the same object count as equal without a look inside), and no draw
// of it samples a texture that the frame resolves into after that draw, whose
// picture would change with every paint. `frame` and `before` may be one frame.
bool FrameRepeats(const GuestFrame& frame, const GuestFrame& before);

// True when two draws differ at most in their vertices and indices: the same
// target, primitive, render states, viewport, shaders, vertex layout,
// textures and constants.
bool SameDrawState(const GuestDrawStep& a, const GuestDrawStep& b);

}  // namespace tern::ui
