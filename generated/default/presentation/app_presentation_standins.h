#pragma once
// Least form of the presentation's part of a match restart, which the
// application core calls: it does nothing. It is reached through its entry, so
// the real body replaces it in place.

#include "generated/default/title_function.h"

namespace title {

// The presentation's part of a match restart.
void RestartMatchPresentation(Guest& g);

}  // namespace title
