#pragma once
// Stand-in for binding the match's named render resources, until its owner
// lands: does nothing, so the render objects find their resources themselves.

#include "generated/default/title_function.h"

namespace title {

void BindRenderResources(Guest& g);

}  // namespace title
