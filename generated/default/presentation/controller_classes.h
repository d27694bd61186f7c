#pragma once
// The presentation controller classes the factory builds by name, each with a
// header of its own, and their constructors.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/ball_controller.h"
#include "generated/default/presentation/clip_figure_controller.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/figure_controller.h"
#include "generated/default/presentation/overlay_controller.h"
#include "generated/default/presentation/play_state_display.h"
#include "generated/default/presentation/presentation_state.h"
#include "generated/default/presentation/side_figure_controller.h"
#include "generated/default/presentation/side_model_controller.h"

namespace title {

// Entries of the clip tables the constructors bind.
inline constexpr int32_t kFigureStartClip = 145;

GuestPtr<FigureController> ConstructFigureController(Guest& g, GuestPtr<FigureController> c, uint32_t owner);

// Finds the class registered under `name`, builds it and links it first in the
// controller list. Null for an unknown name or a failed allocation.
PresentationControllerPtr CreatePresentationControllerByName(Guest& g, GuestPtr<char> name, uint32_t owner);

}  // namespace title
