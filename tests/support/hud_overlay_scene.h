#pragma once
// The in-match overlay's scene file as a test writes it: every one of the
// overlay's bound children, generated from its identifier table, flat under a
// HudScene root. Panels carry a timeline with their show and resume frames;
// team texts and pictures are plain texts, and every other child is a range
// control, the element kind that takes a control text.

#include <cstdint>
#include <string>

namespace test {

// The child's identifier (0 to 233) or one of the overlay's texts, as UTF-8.
std::string HudChildId(uint32_t child);
std::string HudOverlaySceneFile();

}  // namespace test
