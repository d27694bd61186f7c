#pragma once
// One row of a list in another scene: three texts the list asks for, up to
// five option items of which the first N show, and a value control that
// follows a stored float. The owning scene fills it through the accessors.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"
#include "generated/default/ui/wide_text.h"

namespace title {

constexpr uint32_t kRowOptionItems = 5;
constexpr uint32_t kRowBadArgument = 0x80070057;
constexpr uint32_t kRowFailure = 0x80004005;

struct MenuScene16Object {
    SceneObject head;
    TextRecord first_text;   // text kind 0
    TextRecord second_text;  // text kind 1
    TextRecord third_text;   // text kind 2
    be<int32_t> enabled_count;
    be<uint32_t> option_items[kRowOptionItems];
    be<uint32_t> value_element;
    uint8_t bound;
    uint8_t padding[3];
    be<float> value;
    be<uint32_t> slot_word;
};
static_assert(sizeof(MenuScene16Object) == 84);
static_assert(offsetof(MenuScene16Object, enabled_count) == 44 &&
              offsetof(MenuScene16Object, option_items) == 48 &&
              offsetof(MenuScene16Object, value_element) == 68 && offsetof(MenuScene16Object, bound) == 72 &&
              offsetof(MenuScene16Object, value) == 76 && offsetof(MenuScene16Object, slot_word) == 80);

struct MenuScene16 {
    KEL_SCENE_CLASS_MEMBERS(84);
    static uint32_t OnInit(Guest& g, uint32_t object);
    static uint32_t OnUpdate(Guest& g, uint32_t object);
    static uint32_t OnGetText(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static void BindAndRefresh(Guest& g, uint32_t object);

    static void SetFirstText(Guest& g, uint32_t object, uint32_t text);
    static void SetSecondText(Guest& g, uint32_t object, uint32_t text);
    static void SetThirdText(Guest& g, uint32_t object, uint32_t text);
    static void SetEnabledCount(Guest& g, uint32_t object, int32_t count);
    static int32_t GetEnabledCount(Guest& g, uint32_t object);
    static void SetValue(Guest& g, uint32_t object, float value);
    static float GetValue(Guest& g, uint32_t object);
    static void SetSlotWord(Guest& g, uint32_t object, uint32_t word);
    static uint32_t GetSlotWord(Guest& g, uint32_t object);
};

}  // namespace title
