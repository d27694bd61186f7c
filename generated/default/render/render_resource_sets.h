#pragma once
// The render resource sets a match needs: shared textures and one draw
// description bound into every material of one model, and lists of models
// dressed with their draw description and texture variants. Every model is
// optional: the run looks them up with the calling thread's quiet-lookup flag
// set, and skips what is missing.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Runs the shared binding and the four definition groups with the quiet flag
// set, then clears the flag.
void LoadRenderResourceSets(Guest& g);
void BindSharedModelTextures(Guest& g);
void LoadTimedDefinitionGroup1(Guest& g);
void LoadTimedDefinitionGroup2(Guest& g);
// Ends with the presence check of the numbered name models.
void LoadTimedDefinitionGroup3(Guest& g);
void LoadTimedDefinitionGroup4(Guest& g);

}  // namespace title
