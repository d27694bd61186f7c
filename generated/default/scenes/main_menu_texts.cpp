/*
 * Supplies the starting values of the main menu's title data: the online hub's init word and one
 * text per slot. The menu compares a pressed element's identifier with the button texts and passes
 * the file names and keys on by address, so a changed button text must match the identifier in the
 * scene file.
 */
#include "generated/default/scenes/main_menu_texts.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using data_origin::C;
// The enum position picks the slot: kButtonC is 2, so it lies at 0x40 + 2 * 64 = 0xC0 from the
// block's base. Reordering the enum moves the texts with it, since the table below goes through T
// as well.
constexpr uint32_t T(MainMenuText text) { return MainMenuTextAddress(text); }

// The 18 slots end at 0x40 + 18 * 64 = 0x4C0, which leaves room for more texts before the 0x800
// bound.
static_assert(T(MainMenuText::kCount) <= main_menu_data::kMainMenuDataBase + 0x800);

const TitleDatum kMainMenuTexts[] = {
    DatumU32("main menu: online hub init value", main_menu_data::kOnlineHubInitValue, 1, C),
    DatumWide("main menu: button A id", T(MainMenuText::kButtonA), u"PlayVersus", C),
    DatumWide("main menu: button B id", T(MainMenuText::kButtonB), u"PlaySeason", C),
    DatumWide("main menu: button C id", T(MainMenuText::kButtonC), u"Quit", C),
    DatumWide("main menu: button D id", T(MainMenuText::kButtonD), u"QuitAlt", C),
    DatumWide("main menu: button E id", T(MainMenuText::kButtonE), u"Online", C),
    DatumWide("main menu: button F id", T(MainMenuText::kButtonF), u"Achievements", C),
    DatumWide("main menu: button G id", T(MainMenuText::kButtonG), u"Extras", C),
    DatumWide("main menu: button H id", T(MainMenuText::kButtonH), u"Inert", C),
    DatumWide("main menu: button I id", T(MainMenuText::kButtonI), u"OnlineHub", C),
    DatumWide("main menu: selection scene", T(MainMenuText::kSelectionSceneFile), u"selection.scn", C),
    DatumWide("main menu: online scene", T(MainMenuText::kOnlineSceneFile), u"online.scn", C),
    DatumWide("main menu: extras scene", T(MainMenuText::kExtrasSceneFile), u"extras.scn", C),
    DatumWide("main menu: online hub scene", T(MainMenuText::kOnlineHubSceneFile), u"onlinehub.scn", C),
    DatumWide("main menu: quit key", T(MainMenuText::kQuitKey), u"MENU_QUIT", C),
    DatumWide("main menu: online required key", T(MainMenuText::kOnlineRequiredKey), u"MENU_ONLINE_NEEDED",
              C),
    DatumWide("main menu: online required key 2", T(MainMenuText::kOnlineRequiredKey2),
              u"MENU_ONLINE_NEEDED_2", C),
    DatumWide("main menu: privilege key", T(MainMenuText::kPrivilegeKey), u"MENU_NO_PRIVILEGE", C),
    DatumText("main menu: bad pending kind", T(MainMenuText::kBadPendingKind), "main menu: pending kind %d",
              C),
};
TITLE_DATA_TABLE(kMainMenuTexts);
}  // namespace

}  // namespace title
