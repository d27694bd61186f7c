#pragma once
// The team selection's registrations in the application's four callback
// lists. They are kept apart from its key hook: the scene's own teardown or
// the match options scene's transition end, whichever comes first, removes
// them, and only once.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Removes the selection scene's application callbacks that are registered;
// nothing when none are.
void RemoveSelectionSceneAppCallbacks(Guest& g);

// The member-state, member-change and member-leave callbacks (lists 1 to 3)
// with `scene` as context.
void AddSelectionSessionCallbacks(Guest& g, uint32_t scene);
// The confirm-state callback (list 4).
void AddSelectionConfirmCallback(Guest& g, uint32_t scene);
// Removes them only while `scene` is the one they were registered for.
void RemoveSelectionSceneAppCallbacksOf(Guest& g, uint32_t scene);

}  // namespace title
