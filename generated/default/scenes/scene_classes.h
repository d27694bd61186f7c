#pragma once
// Every scene class, so that one include names them all.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/menus/menu_scene05.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/leaderboard_lists.h"
#include "generated/default/menus/menu_scene02.h"
#include "generated/default/menus/menu_scene07.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/menus/menu_scene10.h"
#include "generated/default/menus/menu_scene11.h"
#include "generated/default/menus/menu_scene12.h"
#include "generated/default/menus/menu_scene13.h"
#include "generated/default/menus/menu_scene16.h"
#include "generated/default/menus/menu_scene25.h"
#include "generated/default/menus/menu_scene26.h"
#include "generated/default/menus/menu_scene27.h"
#include "generated/default/menus/menu_scene33.h"
#include "generated/default/menus/menu_scene34.h"
#include "generated/default/menus/online_play_menus.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/leaderboard_scenes.h"
#include "generated/default/scenes/matchup_caption_scene.h"
#include "generated/default/scenes/menu_scene03.h"
#include "generated/default/scenes/menu_scene04.h"
#include "generated/default/scenes/menu_scene09.h"
#include "generated/default/scenes/menu_scene17.h"
#include "generated/default/scenes/menu_scene24.h"
#include "generated/default/scenes/menu_scene28.h"
#include "generated/default/scenes/menu_scene32.h"
#include "generated/default/scenes/two_destination_scene.h"

namespace title::scenes_data {

// A scene class's virtual table: MenuSceneNN at index NN - 2, HudScene at 33.
constexpr uint32_t kHudSceneVtableIndex = 33;

}  // namespace title::scenes_data
