#pragma once
// The leaderboard result lists: list elements whose items the framework asks
// for one by one, answered from the leaderboard reader's rows, with
// placeholder texts for rows not read yet. MenuScene31 shows the score (the
// rating above its low 8 bits, which name the row's team) and the team's
// text; MenuScene19 shows the whole rating. Both announce their items again
// whenever the reader's row count changes.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"
#include "generated/default/ui/wide_text.h"

namespace title {

constexpr uint32_t kLeaderboardListBadArgument = 0x80070057;
constexpr uint32_t kLeaderboardListBadColumn = 0x80004005;

// The object of both list classes.
struct LeaderboardListObject {
    SceneObject head;
    TextRecord texts[3];          // written by no handler
    be<int32_t> row_count_shown;  // -1 until the first announcement
};
static_assert(sizeof(LeaderboardListObject) == 48);
static_assert(offsetof(LeaderboardListObject, row_count_shown) == 44);

struct MenuScene31 {
    KEL_SCENE_CLASS_MEMBERS(48);
    static uint32_t OnTick(Guest& g, uint32_t object);
    // Message 2012 of count kind 0, both lists.
    static uint32_t OnGetItemCount(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnGetItemText(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnGetItemTeamText(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
};

struct MenuScene19 {
    KEL_SCENE_CLASS_MEMBERS(48);
    static uint32_t OnTick(Guest& g, uint32_t object);
    static uint32_t OnGetItemText(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
};

}  // namespace title
