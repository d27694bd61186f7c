#pragma once
// The schedule scene of side A's team: its 29 games in a list (MenuScene13),
// the scores of those played, the team's margin sum, the opponent of the
// selected game, and the way into a game.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

constexpr uint32_t kScheduleGames = kProgressOthers;  // 29
constexpr int32_t kNextGamePick = 99;                 // pickedGameIndex of the next game

struct MenuScene11Object {
    SceneObject head;
    be<uint32_t> team_title;
    be<uint32_t> opponent_title;
    be<uint32_t> game_list;  // the MenuScene13 element
    be<uint32_t> first_margin;
    be<uint32_t> second_margin;
    be<uint32_t> schedule;  // ScheduleRecord of side A's team, 0 when it has none
    uint8_t game_picked;    // a game was chosen in this scene
    uint8_t padding[7];
};
static_assert(sizeof(MenuScene11Object) == 40);
static_assert(offsetof(MenuScene11Object, schedule) == 28 && offsetof(MenuScene11Object, game_picked) == 32);

struct MenuScene11 {
    KEL_SCENE_CLASS_MEMBERS(40);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t press_record,
                            uint32_t handled);
    static uint32_t OnKey(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnTransitionStart(Guest& g, uint32_t object, uint32_t data);
    static uint32_t OnTransitionEnd(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
};

// The live schedule scene object, 0 when none.
uint32_t ScheduleSceneInstance();
// The schedule record of a team record (its first word indexes the
// manager's records), 0 when there is none.
uint32_t ScheduleOfTeam(GuestPtr<UiManager> manager, uint32_t team_record);
// The global team table's record of a team identifier, 0 outside 0-31 or empty.
uint32_t TeamRecordOfId(int32_t id);

}  // namespace title
