#pragma once
// The per-frame particle update on the main thread: retire expired particles,
// move the live ones, evaluate their fade and scale curves, orient and tint
// them, spawn on ground contact, rebuild the free list and publish the pool
// for the render thread.

#include "generated/default/title_function.h"

namespace title {

// now: this frame's clock reading in seconds; step: now minus the previous
// frame's reading.
void UpdateParticles(Guest& g, float now, float step);

}  // namespace title
