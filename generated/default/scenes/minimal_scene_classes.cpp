#include "generated/default/scenes/minimal_scene_classes.h"

#include <cstring>

#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_data.h"

namespace title {

KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene04, scenes_data::SceneVtable(2))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene05, scenes_data::SceneVtable(3))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene06, scenes_data::SceneVtable(4))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene18, scenes_data::SceneVtable(16))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene19, scenes_data::SceneVtable(17))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene29, scenes_data::SceneVtable(27))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene30, scenes_data::SceneVtable(28))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene31, scenes_data::SceneVtable(29))

}  // namespace title
