#pragma once
// The team roster: one side's team with its names, two team values and ten
// player rows (list rows, menu_scene16.h). In the front end it registers the
// players' pictures; behind a held match it shows each player's status and
// first brings the roster order in line with the players on court.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

constexpr uint32_t kRosterRows = 10;

struct MenuScene07Object {
    SceneObject head;
    be<uint32_t> short_name_a;
    be<uint32_t> long_name_a;
    be<uint32_t> long_name_b;
    be<uint32_t> short_name_b;
    be<uint32_t> value_a;
    be<uint32_t> value_b;
    be<uint32_t> rows[kRosterRows];
    be<uint32_t> focused_slot;  // slot word of the row that last had the focus
    be<uint32_t> team;          // the UI manager's record, borrowed
    be<uint32_t> title;
};
static_assert(sizeof(MenuScene07Object) == 84);
static_assert(offsetof(MenuScene07Object, rows) == 32 && offsetof(MenuScene07Object, focused_slot) == 72 &&
              offsetof(MenuScene07Object, team) == 76 && offsetof(MenuScene07Object, title) == 80);

struct MenuScene07 {
    KEL_SCENE_CLASS_MEMBERS(84);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t RefreshTeamValues(Guest& g, uint32_t object);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t handled);
    static uint32_t OnNotify(Guest& g, uint32_t object, uint32_t data);
    static uint32_t RefreshRowStatus(Guest& g, uint32_t object);
    static uint32_t ReleaseTeamResources(Guest& g, uint32_t object);
    static void SyncLineup(Guest& g, uint32_t object, uint32_t side_flag);
};

}  // namespace title
