#pragma once
// The render thread's draw of the timed effect objects' visuals.

#include "generated/default/title_function.h"

namespace title {

// Draws the visuals of the live timed effect objects (none yet).
void DrawTimedObjects(Guest& g);

}  // namespace title
