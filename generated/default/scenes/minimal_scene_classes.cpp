#include "generated/default/scenes/minimal_scene_classes.h"

#include <cstring>

#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_data.h"

namespace title {

KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene02, scenes_data::SceneVtable(0))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene04, scenes_data::SceneVtable(2))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene05, scenes_data::SceneVtable(3))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene06, scenes_data::SceneVtable(4))

}  // namespace title
