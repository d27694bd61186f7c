#include "generated/default/scenes/minimal_scene_classes.h"

#include <cstring>

#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_data.h"

namespace title {

KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene02, scenes_data::SceneVtable(0))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene03, scenes_data::SceneVtable(1))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene04, scenes_data::SceneVtable(2))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene05, scenes_data::SceneVtable(3))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene06, scenes_data::SceneVtable(4))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene11, scenes_data::SceneVtable(9))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene12, scenes_data::SceneVtable(10))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene13, scenes_data::SceneVtable(11))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene14, scenes_data::SceneVtable(12))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene15, scenes_data::SceneVtable(13))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene17, scenes_data::SceneVtable(15))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene18, scenes_data::SceneVtable(16))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene19, scenes_data::SceneVtable(17))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene25, scenes_data::SceneVtable(23))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene26, scenes_data::SceneVtable(24))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene27, scenes_data::SceneVtable(25))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene29, scenes_data::SceneVtable(27))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene30, scenes_data::SceneVtable(28))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene31, scenes_data::SceneVtable(29))
KEL_MINIMAL_SCENE_CLASS_BODY(MenuScene33, scenes_data::SceneVtable(31))

}  // namespace title
