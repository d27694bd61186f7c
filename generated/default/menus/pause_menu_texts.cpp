/*
 * Places the pause menu's identifiers, scene file names, message keys and one narrow report text
 * at the addresses that PauseMenuTextAddress computes. It holds data only; code elsewhere reaches
 * a text through its enum value.
 */
#include "generated/default/menus/pause_menu_texts.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using data_origin::C;
constexpr uint32_t P(PauseMenuText text) { return PauseMenuTextAddress(text); }

// kCount is 16, so the slots end 16 * 64 = 0x400 bytes into the block. The bound of 0x800 allows
// 32 texts, and a 33rd stops the build.
static_assert(P(PauseMenuText::kCount) <= pause_menu_data::kPauseMenuTexts + 0x800);

// A wide text may have 31 characters before its terminator fills the 64-byte slot. The identifiers
// have to equal the element names in the scene, so renaming a button means changing both.
const TitleDatum kPauseMenuTexts[] = {
    DatumWide("pause menu: button Q id", P(PauseMenuText::kButtonQ), u"PauseQuit", C),
    DatumWide("pause menu: button S id", P(PauseMenuText::kButtonS), u"PauseSubstitutions", C),
    DatumWide("pause menu: button A id", P(PauseMenuText::kButtonA), u"PauseAux", C),
    DatumWide("pause menu: button O id", P(PauseMenuText::kButtonO), u"PauseOnline", C),
    DatumWide("pause menu: button N id", P(PauseMenuText::kButtonN), u"PauseNavigate", C),
    DatumWide("pause menu: button P id", P(PauseMenuText::kButtonP), u"PauseMore", C),
    DatumWide("pause menu: button V id", P(PauseMenuText::kButtonV), u"PauseAchievements", C),
    DatumWide("pause menu: button R id", P(PauseMenuText::kButtonR), u"PauseResume", C),
    DatumWide("pause menu: hint id", P(PauseMenuText::kHintId), u"PauseHint", C),
    DatumWide("pause menu: substitution scene", P(PauseMenuText::kSubstitutionSceneFile), u"substitution.scn",
              C),
    DatumWide("pause menu: auxiliary scene", P(PauseMenuText::kAuxSceneFile), u"pauseaux.scn", C),
    DatumWide("pause menu: further pause scene", P(PauseMenuText::kPauseExtraSceneFile), u"pausemore.scn", C),
    DatumWide("pause menu: quit match key", P(PauseMenuText::kQuitMatchKey), u"PAUSE_QUIT_MATCH", C),
    DatumWide("pause menu: pending lineup key", P(PauseMenuText::kPendingLineupKey), u"PAUSE_PENDING_LINEUP",
              C),
    DatumWide("pause menu: online required key", P(PauseMenuText::kOnlineRequiredKey), u"PAUSE_ONLINE_NEEDED",
              C),
    DatumText("pause menu: no init data", P(PauseMenuText::kNoInitData), "pause menu: no init data", C),
};
TITLE_DATA_TABLE(kPauseMenuTexts);
}  // namespace

}  // namespace title
