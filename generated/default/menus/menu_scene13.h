#pragma once
// The schedule scene's game list: 29 rows whose texts it hands the framework
// on request, row highlights and a row-position text. It reads the schedule
// through the live schedule scene.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

constexpr uint32_t kRowTextChars = 55;
constexpr uint32_t kScheduleListBadArgument = 0x80070057;
constexpr uint32_t kScheduleListFailure = 0x80004005;

struct MenuScene13Object {
    SceneObject head;
    be<uint16_t> row_text[kRowTextChars];  // the row-position text
    uint8_t padding0[2];
    be<int32_t> row_number;  // 1 to 10
    uint8_t padding1[8];
};
static_assert(sizeof(MenuScene13Object) == 132);
static_assert(offsetof(MenuScene13Object, row_number) == 120);

struct MenuScene13 {
    KEL_SCENE_CLASS_MEMBERS(132);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnNotify(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static void SetRowNumber(Guest& g, uint32_t object, int32_t n);
    static uint32_t GetRowText(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t GetRowFigure(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
};

// The live game list object, 0 when none.
uint32_t ScheduleListInstance();

}  // namespace title
