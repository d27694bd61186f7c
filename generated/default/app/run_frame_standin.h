#pragma once
// Least form of the per-frame function, as far as the front end needs it: a
// waiting UI-mode request (request 211) is cleared and the set-up it deferred
// runs. The main loop's own per-frame function replaces it in place.

#include "generated/default/app/title_app.h"
#include "generated/default/title_function.h"

namespace title {

void RunFrame(Guest& g);

}  // namespace title
