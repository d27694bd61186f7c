#pragma once
// Particles drawn as models, and the scale-rotate-translate matrix that both
// the model and the quad paths place a particle with.

#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/effects/particle_pool.h"
#include "generated/default/title_function.h"

namespace title {

// out = S x R x middle x T (a row vector is scaled, turned by the three
// angles, transformed by middle, then moved); a null middle is the identity.
// Returns out.
MatrixPtr ComposeScaleRotateTranslate(Guest& g, MatrixPtr out, FloatPtr scale, FloatPtr angles,
                                      FloatPtr translation, MatrixPtr middle);

// Poses the particle's definition model at the particle and draws it. The
// definition's entry of the model table must not be null.
void DrawParticleModelOf(Guest& g, const Particle& p);
// The same for the pool's record at `index`.
void DrawParticleModel(Guest& g, int32_t index);

}  // namespace title
