#pragma once
// The scene shown while progress is saved; only its save animation is here.

#include <cstdint>
#include <vector>

#include "generated/default/title_function.h"

namespace title {

// Plays the scene's fixed save animation on its element.
void MenuScene28PlayAnimation(Guest& g, uint32_t scene);

// The scene objects the animation was played on, oldest first (read by tests).
std::vector<uint32_t> MenuScene28AnimationCalls();
void ClearMenuScene28AnimationCalls();

}  // namespace title
