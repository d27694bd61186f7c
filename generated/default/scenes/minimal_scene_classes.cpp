#include "generated/default/scenes/minimal_scene_classes.h"

#include <cstring>

#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_data.h"

namespace title {


}  // namespace title
