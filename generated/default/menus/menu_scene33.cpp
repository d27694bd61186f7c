/*
 * Edits two levels held by the system services through two value controls. OnInit records both
 * starting levels and shows them; afterwards OnNotify and CommitLevels read the controls back
 * through ApplyLevel, which compares with both the playing and the starting level. The intro byte,
 * set by OnInit and the opening transition and cleared when that ends, keeps OnNotify from acting
 * too early. CommitLevels runs on destroy and writes the profile settings only after a real
 * difference.
 */
#include "generated/default/menus/menu_scene33.h"

#include <bit>
#include <optional>

#include "generated/default/core/float_convert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/menus/online_menus_texts.h"
#include "generated/default/scenes/press_handler.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

constexpr uint32_t kNotifyValueChanged = 11;

GuestPtr<MenuScene33Object> LevelScene(uint32_t object) { return GuestPtr<MenuScene33Object>(object); }

// The word holds the bits of a float, so they are reinterpreted and not converted: 0x3F800000
// becomes 1.0, where a numeric conversion would give 1065353216.
float ScaleAt(uint32_t address) { return std::bit_cast<float>(Load32(address)); }

// Differs also when either side is not a number.
bool LevelDiffers(float a, float b) { return !(a == b); }

// Controls hold whole numbers, so the scaled level is converted to an integer; a product beyond
// the 32-bit range is clamped and does not overflow.
int32_t ControlValueOf(float level) {
    return SaturateToInt32(double(level * ScaleAt(online_menus_data::kLevelControlScale)));
}

// The level a control shows, or nothing when it cannot be read: that level
// is then left as it is.
std::optional<float> ReadLevel(Guest& g, uint32_t control) {
    StackBuffer value(g, 4);
    // A control that was not bound and a negative result from the read both count as unreadable.
    if (!control || int32_t(xui::UiGetElementValue(control, value.address())) < 0) return std::nullopt;
    const float read = float(int32_t(Load32(value.address())));
    // The reverse of ControlValueOf, with a scale constant of its own; the two constants must be
    // changed together. Since the control holds an integer, a level read back may differ slightly
    // from the one that was set.
    return read * ScaleAt(online_menus_data::kLevelScale);
}

// Applies the control's level when it differs from the one playing; true
// when it differs from the level at the scene's start.
bool ApplyLevel(Guest& g, uint32_t index, uint32_t control, float start) {
    const std::optional<float> level = ReadLevel(g, control);
    if (!level) return false;
    // Two different comparisons. Say the level started at 0.5 and the control now reads 0.75:
    // OnNotify sets 0.75, and at commit the playing level already matches, so nothing is set
    // again. The result is still true because 0.75 differs from 0.5, which is how CommitLevels
    // learns of a change applied earlier.
    if (LevelDiffers(*level, GetServicesFloat(g, index))) SetServicesFloat(g, index, *level);
    return LevelDiffers(*level, start);
}

}  // namespace

uint32_t MenuScene33::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgTransitionStart:
            return OnTransitionStart(g, object, data, HandledWord(message));
        case xui::kMsgNotify:
            if (MessageWord(message, 0) == xui::kNotifyPress)
                return HandlePressByElementId(g, object, MessageWord(message, 1), MessageWord(message, 3),
                                              HandledWord(message));
            // Notifications other than presses go on with the whole data block, since OnNotify
            // checks the kind itself.
            return OnNotify(g, object, data);
        case xui::kMsgTransitionEnd:
            return OnTransitionEnd(g, object, data);
        case xui::kMsgDestroy:
            return CommitLevels(g, object);
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene33::ProcessMessage);

uint32_t MenuScene33::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene33Object> scene = LevelScene(object);
    // Must be set before the controls get their values below, so that a change notification caused
    // by that is ignored and not taken for the player's edit.
    scene->intro = 1;
    scene->spare = 0;
    const std::pair<uint32_t, uint32_t> children[] = {
        {scene.At(&MenuScene33Object::level1_control).address(),
         OnlineMenuTextAddress(OnlineMenuText::kLevel1ControlId)},
        {scene.At(&MenuScene33Object::level0_control).address(),
         OnlineMenuTextAddress(OnlineMenuText::kLevel0ControlId)},
    };
    BindChildrenAt(g, scene->head.element, children);
    // Both levels are read before the controls are touched, as they are the reference for deciding
    // whether to save.
    scene->start_level1 = GetServicesFloat(g, 1);
    scene->start_level0 = GetServicesFloat(g, 0);
    xui::UiSetElementValue(scene->level1_control, ControlValueOf(scene->start_level1));
    xui::UiSetElementValue(scene->level0_control, ControlValueOf(scene->start_level0));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene33::OnInit);

uint32_t MenuScene33::OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    // Direction 1 is the opening transition. The byte is set again here because OnTransitionEnd
    // clears it each time the scene has opened, and OnInit does not run for a later opening.
    if (data && Load32(data) == 1) LevelScene(object)->intro = 1;
    HandleTransitionStart(g, object, data, handled);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene33::OnTransitionStart);

uint32_t MenuScene33::OnTransitionEnd(Guest&, uint32_t object, uint32_t data) {
    const uint32_t direction = data ? Load32(data) : 0;
    // From here on, value changes count as edits.
    if (direction == 1) LevelScene(object)->intro = 0;
    if (direction == 2) xui::UiSetElementFlag(LevelScene(object)->head.element, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene33::OnTransitionEnd);

uint32_t MenuScene33::OnNotify(Guest& g, uint32_t object, uint32_t data) {
    GuestPtr<MenuScene33Object> scene = LevelScene(object);
    if (!data || Load32(data) != kNotifyValueChanged || scene->intro) return 0;
    // Both controls are read whichever one moved; the unmoved one normally matches the playing
    // level and sets nothing. The results are dropped because saving waits for CommitLevels.
    ApplyLevel(g, 1, scene->level1_control, scene->start_level1);
    ApplyLevel(g, 0, scene->level0_control, scene->start_level0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene33::OnNotify);

uint32_t MenuScene33::CommitLevels(Guest& g, uint32_t object) {
    GuestPtr<MenuScene33Object> scene = LevelScene(object);
    bool changed = ApplyLevel(g, 1, scene->level1_control, scene->start_level1);
    // The call stands to the left of the || on purpose: with changed first, a difference in level
    // 1 would skip the call and level 0 would not be applied.
    changed = ApplyLevel(g, 0, scene->level0_control, scene->start_level0) || changed;
    if (changed) WriteProfileSettingsForUser(g);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene33::CommitLevels);

KEL_SCENE_CLASS_BODY(MenuScene33, scenes_data::SceneVtable(31))

}  // namespace title
