/*
 * Shows a banner for the team picked in the UI manager. All the work happens in OnInit: it binds
 * three text children, finds the team through PickedTeam, then writes a localized line containing
 * the long name and two short-name texts. Later messages only run the shared transition handling,
 * and no state besides the child handles is kept.
 */
#include "generated/default/menus/menu_scene34.h"

#include "generated/default/app/roster_team.h"
#include "generated/default/scenes/localized_text.h"
#include "generated/default/scenes/matchup_caption_scene.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {

constexpr int32_t kBannerChars = 255;

// The team at the picked index of the global team table, 0 for an index
// outside it or an empty entry.
uint32_t PickedTeam(GuestPtr<UiManager> manager) {
    // A null manager yields 0 here, so a nonzero team also proves to the caller that the manager
    // exists.
    if (!manager) return 0;
    const int32_t index = SelectedItemIndex(*manager);
    // The sign is tested first, so the cast to unsigned only sees values of 0 or more; an index
    // equal to kRosterTeamCount is already outside.
    if (index < 0 || uint32_t(index) >= kRosterTeamCount) return 0;
    // Entries are 4-byte addresses: index 3 is read 12 bytes into the table.
    return Load32(kGroupRecordTable + 4 * uint32_t(index));
}

}  // namespace

uint32_t MenuScene34::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, MessageData(message), HandledWord(message));
        case xui::kMsgTransitionEnd:
            EndLeavingTransition(object, MessageData(message));
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene34::ProcessMessage);

uint32_t MenuScene34::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene34Object> scene(object);
    // The handles must be bound before any text is set, since the calls below read them from the
    // object.
    BindChildren(g, scene->head.element,
                 {{scene.At(&MenuScene34Object::banner_line).address(), SceneText::kBannerLineId},
                  {scene.At(&MenuScene34Object::short_name_1).address(), SceneText::kBannerShortName1Id},
                  {scene.At(&MenuScene34Object::short_name_2).address(), SceneText::kBannerShortName2Id}});
    GuestPtr<UiManager> manager = GetUiManager(g);
    const uint32_t team = PickedTeam(manager);
    // With no team the children stay bound but get no text, and init still returns 0 as usual.
    if (team == 0) return 0;
    // The localized banner text is never a format: the long name is formatted
    // alone and put where the text's conversion stands.
    StackBuffer name(g, 2 * kBannerChars);
    // The name is passed as an argument, so a percent sign in it is not read as a conversion.
    FormatText(g, name.address(), kBannerChars, SceneTextAddress(SceneText::kBannerArgumentFormat),
               GuestPtr<RosterTeam>(team).At(&RosterTeam::name).address());
    StackBuffer line(g, 2 * kBannerChars);
    // The manager needs no check of its own at this point, because PickedTeam returned a team.
    SpliceLocalizedText(line.address(), kBannerChars,
                        LookupLocalizedString(g, manager, SceneTextAddress(SceneText::kBannerKey)),
                        name.address());
    xui::UiSetControlText(scene->banner_line, line.address());
    // Both short-name texts come from the same team and differ in their format alone.
    SetTeamNameText(g, scene->short_name_1, team, SceneText::kBannerShortName1Format);
    SetTeamNameText(g, scene->short_name_2, team, SceneText::kBannerShortName2Format);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene34::OnInit);

KEL_SCENE_CLASS_BODY(MenuScene34, scenes_data::SceneVtable(32))

}  // namespace title
