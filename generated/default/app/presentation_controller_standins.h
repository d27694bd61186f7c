#pragma once
// Least forms of the application core's presentation controller classes (the
// figure group and the side model's constructor), enough for the factory to
// build, link and destroy them until their own code lands. The side model's
// class table and operations are the presentation's
// (presentation/side_model_controller.h); the event controller has its own file.

#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

inline constexpr uint32_t kAnimatedPresentationControllerSize = 144;
inline constexpr uint32_t kEventPresentationControllerSize = 148;
inline constexpr uint32_t kModelPresentationControllerSize = 100;
inline constexpr uint32_t kAnimatedPresentationControllerVtable = 0x8200e9ec;
inline constexpr uint32_t kEventPresentationControllerVtable = 0x8200ea2c;
inline constexpr uint32_t kModelPresentationControllerVtable = 0x8200eaa0;

PresentationControllerPtr CreateAnimatedPresentationController(Guest& g, PresentationControllerPtr c);
PresentationControllerPtr ConstructModelPresentationController(Guest& g, PresentationControllerPtr c);

}  // namespace title
