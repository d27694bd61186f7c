#pragma once
// The presentation's own step of a match restart, which the application core
// runs before it restarts the match.

#include "generated/default/title_function.h"

namespace title {

void RestartMatchPresentation(Guest& g);

}  // namespace title
