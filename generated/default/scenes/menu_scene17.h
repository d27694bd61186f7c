#pragma once
// The score summary: both teams, a heading, the period and the two scores,
// with a continue button. Between periods continuing resumes the match; at
// the end it opens the follow-up scene, and in schedule mode the result goes
// into the schedule of the selected team. Online the scene continues by
// itself when its countdown ends.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

// The creation data, read during message 19.
struct SummaryRecord {
    be<int32_t> first_score;
    be<int32_t> second_score;
    be<int32_t> period;  // 0-3 a period; 4 and above extra period number period - 3
    uint8_t match_over;
    uint8_t padding[3];
};
static_assert(sizeof(SummaryRecord) == 16);

constexpr uint32_t kSummaryChildren = 11;
constexpr int32_t kScheduleAchievement = 5;

struct MenuScene17Object {
    SceneObject head;
    // First team, second team, period, first score A and B, second score A
    // and B, heading A and B, continue button, countdown element.
    be<uint32_t> children[kSummaryChildren];
    uint8_t match_over;
    uint8_t first_side_won;
    uint8_t local_side_won;  // a user played the winning side (schedule mode, match over)
    uint8_t online;
    be<int32_t> winning_score;
    be<int32_t> losing_score;
};
static_assert(sizeof(MenuScene17Object) == 64);
static_assert(offsetof(MenuScene17Object, match_over) == 52 &&
              offsetof(MenuScene17Object, winning_score) == 56);

struct MenuScene17 {
    KEL_SCENE_CLASS_MEMBERS(64);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t press_record,
                            uint32_t handled);
    static uint32_t OnElementEvent(Guest& g, uint32_t object, uint32_t element, uint32_t handled);
    static uint32_t OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnTransitionEnd(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t ClearWorkerFlags(Guest& g, uint32_t object);
};

}  // namespace title
