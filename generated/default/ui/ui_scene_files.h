#pragma once
// Scene files and layer rendering: opening a scene from its file under the
// title's base path (with the narrow-display variant of its file on a display
// that is not widescreen), drawing the scenes under a layer scaled to the
// display, and the scene the scene code last declared current.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kSceneFileNameSize = 1024;  // wide characters, terminator included
constexpr uint32_t kSceneExtensionLimit = 10;  // characters of the replacement, terminator included
constexpr uint32_t kUiBackgroundColour = 0xFF202040;
constexpr uint32_t kUiRenderDataSize = 20;

// The framework's status of the scene creation; the handle goes to *out.
uint32_t BuildResourcePathAndOpen(Guest& g, uint32_t name, uint32_t out, uint32_t init);
void RenderUiFrame(Guest& g, uint32_t i);
void BuildUiRenderMessage(Guest& g, uint32_t message, uint32_t data, uint32_t context, uint32_t word2,
                          uint32_t word3);
uint32_t GetCurrentSceneHandle(Guest& g);
void SetCurrentSceneHandle(Guest& g, uint32_t element);

}  // namespace title
