#pragma once
// The front end's presentation object, whose construction starts the front
// end: the UI framework, the scene classes, the typefaces, the front-end
// resource and the loading and base scenes.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// A render object and the presentation controller of the same name.
struct PresentationPair {
    be<uint32_t> vtable;
    be<uint32_t> render_object;
    be<uint32_t> controller;
};
static_assert(sizeof(PresentationPair) == 12);

constexpr int32_t kFrontEndRenderLayer = 7;
constexpr uint32_t kLoadingSceneLayer = 2;
constexpr uint32_t kBaseSceneLayer = 0;
constexpr uint32_t kFrontEndFontSlot = 0;
constexpr uint32_t kAnyUser = 0xFF;
constexpr uint32_t kTypefaceLanguage = 1;  // the language whose one font file serves both typefaces

// Runs every step whatever the earlier ones gave; a failed step is logged by
// name and leaves its handle or registration missing. Returns the object.
// The application's start-up reaches it through its entry on a fresh object.
uint32_t StartFrontEnd(Guest& g, uint32_t object);
// Slot 0 of the table: the destructor, then FreeTracked when bit 0 of flags is set.
uint32_t DeletePresentationPair(Guest& g, uint32_t object, uint32_t flags);

}  // namespace title
