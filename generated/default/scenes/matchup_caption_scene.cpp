/*
 * Fills the matchup captions once, when the scene gets its init message: it binds the four caption
 * elements, takes both side teams from the UI manager and formats each short name into its
 * captions. Later changes of the teams do not reach the captions, since no other message is acted
 * on. The second scene here answers every message with 0.
 */
#include "generated/default/scenes/matchup_caption_scene.h"

#include "generated/default/app/roster_team.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {
constexpr int32_t kCaptionChars = 255;
}  // namespace

// The format must take the short name as its one argument. control_text selects the setter for a
// control instead of the one for a plain text element.
void SetTeamNameText(Guest& g, uint32_t element, uint32_t team, SceneText format, bool control_text) {
    if (team == 0) return;
    // The buffer is sized in bytes, 2 * 255 = 510, while FormatText gets the limit in characters.
    StackBuffer text(g, 2 * kCaptionChars);
    FormatText(g, text.address(), kCaptionChars, SceneTextAddress(format),
               GuestPtr<RosterTeam>(team).At(&RosterTeam::short_name).address());
    if (control_text)
        xui::UiSetControlText(element, text.address());
    else
        xui::UiSetText(element, text.address());
}

uint32_t MenuScene22::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    if (GuestPtr<xui::UiMessage>(message)->id == xui::kMsgInit) return OnInit(g, object);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene22::ProcessMessage);

uint32_t MenuScene22::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene22Object> scene(object);
    // Binding comes first because the fields it fills are the targets of the text calls below.
    BindChildren(g, scene->head.element,
                 {{scene.At(&MenuScene22Object::side0_first).address(), SceneText::kCaptionSide0FirstId},
                  {scene.At(&MenuScene22Object::side1_first).address(), SceneText::kCaptionSide1FirstId},
                  {scene.At(&MenuScene22Object::side0_second).address(), SceneText::kCaptionSide0SecondId},
                  {scene.At(&MenuScene22Object::side1_second).address(), SceneText::kCaptionSide1SecondId}});
    GuestPtr<UiManager> manager = GetUiManager(g);
    // Without a manager there are no teams to show, so the captions keep the text they had.
    if (!manager) return 0;
    const uint32_t side0 = SideTeamRecord(*manager, 0);
    const uint32_t side1 = SideTeamRecord(*manager, 1);
    SetTeamNameText(g, scene->side0_first, side0, SceneText::kTeamTitleFormat);
    SetTeamNameText(g, scene->side0_second, side0, SceneText::kCaptionSecondFormat);
    // The first captions use a different format for each side, while the second captions share
    // one.
    SetTeamNameText(g, scene->side1_first, side1, SceneText::kCaptionSide1Format);
    SetTeamNameText(g, scene->side1_second, side1, SceneText::kCaptionSecondFormat);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene22::OnInit);

uint32_t MenuScene23::ProcessMessage(Guest&, uint32_t, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(MenuScene23::ProcessMessage);

KEL_SCENE_CLASS_BODY(MenuScene22, scenes_data::SceneVtable(20))
KEL_SCENE_CLASS_BODY(MenuScene23, scenes_data::SceneVtable(21))

}  // namespace title
