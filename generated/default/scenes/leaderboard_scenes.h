#pragma once
// The online leaderboard screen: the list scene (four result lists, one per
// tab, and a pending-read indicator) owns the one read request and sends it
// to the leaderboard reader once it has stayed unchanged for a short delay;
// the tab scene moves between tabs and cycles the filter mode; the team
// browser picks the team of the fourth tab. Every re-arm restarts the delay,
// so quick key repeats send only the last request.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

struct LeaderboardReadRequest {
    be<int32_t> user_index;   // -1 none
    be<int32_t> view;         // 1, 2, 3, or 4 plus the team index; -1 none
    be<int32_t> value_count;  // 32-bit words in the value list
    be<uint32_t> values;      // owned copy, 0 when the count is 0
    be<int32_t> filter_mode;  // 3 until armed
};
static_assert(sizeof(LeaderboardReadRequest) == 20);

struct MenuScene18Object {
    SceneObject head;
    LeaderboardReadRequest request;
    be<uint32_t> pad28;
    be<double> armed_time;  // seconds, or the not-armed marker
    be<uint32_t> lists[4];  // the result list of tab 0 to 3
    be<uint32_t> fifth_child;
    be<uint32_t> pending_indicator;
};
static_assert(sizeof(MenuScene18Object) == 64);
static_assert(offsetof(MenuScene18Object, request) == 8 && offsetof(MenuScene18Object, armed_time) == 32 &&
              offsetof(MenuScene18Object, lists) == 40 &&
              offsetof(MenuScene18Object, pending_indicator) == 60);

struct MenuScene30Object {
    SceneObject head;
    be<uint32_t> tab_animation;
};
static_assert(sizeof(MenuScene30Object) == 12);

struct MenuScene29Object {
    SceneObject head;
    be<uint32_t> title_text;
    be<uint32_t> view_text;
    be<uint32_t> label1;
    be<uint32_t> label2;
    be<uint32_t> team_list;
};
static_assert(sizeof(MenuScene29Object) == 28);

struct MenuScene18 {
    KEL_SCENE_CLASS_MEMBERS(64);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data);
    static uint32_t OnTick(Guest& g, uint32_t object);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                            uint32_t handled);
};

struct MenuScene30 {
    KEL_SCENE_CLASS_MEMBERS(12);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnKeyDown(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    // Arms the read of tab 0 to 3; any other tab arms nothing.
    static void ArmForTab(Guest& g, int32_t tab);
};

struct MenuScene29 {
    KEL_SCENE_CLASS_MEMBERS(28);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnKeyDown(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static void Refresh(Guest& g, uint32_t object);
};

// The online manager's leaderboard reader, 0 when there is none.
uint32_t CurrentLeaderboardReader(Guest& g);

// Arms a new read on the live list scene (nothing without one); the value
// list is copied, so it may live on the caller's stack.
void ArmLeaderboardRead(Guest& g, int32_t user_index, int32_t view, int32_t value_count, uint32_t values,
                        int32_t filter_mode);
// Replaces the request's contents with a copy of the value list. A count the
// heap cannot hold leaves the request with count 0 and no list.
void SetLeaderboardReadRequest(Guest& g, uint32_t request, int32_t user_index, int32_t view,
                               int32_t value_count, uint32_t values, int32_t filter_mode);
// The tab strip's current tab, -1 without a tab scene.
int32_t GetLeaderboardTab(Guest& g);
int32_t GetLeaderboardTeam(Guest& g);

}  // namespace title
