#pragma once
// The two-side selection scene's session callbacks in the application's four
// callback lists, removed by the scene that follows it.

#include "generated/default/title_function.h"

namespace title {

// Takes the selection scene's callbacks out of the application's callback
// lists; nothing when none is there.
void RemoveSelectionSceneAppCallbacks(Guest& g);

}  // namespace title
