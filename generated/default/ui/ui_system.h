#pragma once
// The front-end UI system over the UI framework: start-up and teardown, the
// draw context, the four layers scenes are shown under, and the small
// operations on layers, typefaces and skins. All of them but
// IsUiSystemInitialised run under the front-end lock.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kUiLayerCount = 4;

// The framework status of the first failing step, else that of the last layer creation.
uint32_t InitUiSystem(Guest& g);
// Destroys the layers, runs `callback` (a guest function of no arguments),
// then ends the framework and destroys the lock. Does nothing unless the
// system started.
void ShutdownUiSystem(Guest& g, uint32_t callback);
uint32_t IsUiSystemInitialised(Guest& g);

// Layer handle i (0 to 3), 0 when none.
uint32_t UiLayerEntry(uint32_t i);
uint32_t UiDrawContextHandle();

void ResetUiLayer(Guest& g, uint32_t i);
uint32_t ShowSceneInLayer(Guest& g, uint32_t scene, uint32_t i, uint32_t user);
void NotifyUiLayer(Guest& g, uint32_t element, uint32_t value, uint32_t i);
void RegisterUiTypeface(Guest& g, uint32_t name, uint32_t locator);
uint32_t LoadUiSkin(Guest& g, uint32_t locator);

}  // namespace title
