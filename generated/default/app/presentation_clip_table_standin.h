#pragma once
// Stand-in for loading and freeing the animated presentation's shared clip
// table, until the animated presentation controller lands: both do nothing.
// The match entry reaches them through their entries.

#include "generated/default/title_function.h"

namespace title {

void LoadPresentationClipTable(Guest& g);
void FreePresentationClipTable(Guest& g);

}  // namespace title
