/*
 * Supplies the identifiers, the caption key, the report texts and the two level scales that the
 * online and audio scenes look up by address. The text addresses come from the OnlineMenuText
 * values, and the scales lie ahead of the first text slot.
 */
#include "generated/default/menus/online_menus_texts.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using data_origin::C;
constexpr uint32_t T(OnlineMenuText text) { return OnlineMenuTextAddress(text); }

// The kCount address is the first byte after the last slot: 17 texts end at 0x40 + 17 * 64 = 0x480
// from the base. The 0x800 bytes allowed here have room for 31 texts, and one more stops the
// build.
static_assert(T(OnlineMenuText::kCount) <= online_menus_data::kOnlineMenusDataBase + 0x800);

const TitleDatum kOnlineMenuTexts[] = {
    DatumF32("online menus: level control scale", online_menus_data::kLevelControlScale, 100.0f, C),
    DatumF32("online menus: level scale", online_menus_data::kLevelScale, 0.01f, C),
    DatumWide("online menus: quit button id", T(OnlineMenuText::kQuitButtonId), u"QuitTitle", C),
    DatumWide("online menus: return button id", T(OnlineMenuText::kReturnButtonId), u"ReturnToMenu", C),
    DatumWide("online menus: marketplace button id", T(OnlineMenuText::kMarketplaceButtonId), u"Marketplace",
              C),
    DatumText("online menus: no init data", T(OnlineMenuText::kNoInitData), "quit scene: no init data", C),
    DatumWide("online menus: host A id", T(OnlineMenuText::kHostAId), u"HostA", C),
    DatumWide("online menus: join A id", T(OnlineMenuText::kJoinAId), u"JoinA", C),
    DatumWide("online menus: join B id", T(OnlineMenuText::kJoinBId), u"JoinB", C),
    DatumWide("online menus: host B id", T(OnlineMenuText::kHostBId), u"HostB", C),
    DatumWide("online menus: caption button id", T(OnlineMenuText::kCaptionButtonId), u"Caption", C),
    DatumWide("online menus: user button id", T(OnlineMenuText::kUserButtonId), u"ChooseUser", C),
    DatumWide("online menus: caption key", T(OnlineMenuText::kCaptionKey), u"ONLINE_CAPTION", C),
    DatumText("online menus: no selection record", T(OnlineMenuText::kNoSelectionRecord),
              "online menu: no selection record", C),
    DatumWide("online menus: prompt first child id", T(OnlineMenuText::kPromptFirstChildId), u"PromptText",
              C),
    DatumWide("online menus: prompt second child id", T(OnlineMenuText::kPromptSecondChildId), u"PromptIcon",
              C),
    DatumWide("online menus: prompt user button id", T(OnlineMenuText::kPromptUserButtonId), u"TakeControl",
              C),
    DatumWide("online menus: level 1 control id", T(OnlineMenuText::kLevel1ControlId), u"MusicLevel", C),
    DatumWide("online menus: level 0 control id", T(OnlineMenuText::kLevel0ControlId), u"EffectsLevel", C),
};
TITLE_DATA_TABLE(kOnlineMenuTexts);
}  // namespace

}  // namespace title
