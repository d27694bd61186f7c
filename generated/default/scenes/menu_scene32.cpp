/*
 * Plays a presentation cue when the scene opens and picks another when it is destroyed.
 * ProcessMessage sends the initial message to OnInit and the destroy message to PlayModeCue, and
 * both use PlayPresentationCue to find a cue by name in the sound cue table. Presses and
 * transitions go to handlers shared with other scenes. No state is kept in the scene object.
 */
#include "generated/default/scenes/menu_scene32.h"

#include "generated/default/app/title_audio.h"
#include "generated/default/presentation/cue_choosers.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/scenes/press_handler.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_streams.h"

namespace title {

namespace {

// Starts the cue of that name in the presentation cue group; a cue the group
// lacks is passed over.
void PlayPresentationCue(Guest& g, SceneText cue) {
    // The stop comes before the look-ups, so running sounds end even when the table is absent or
    // the group has no cue of that name.
    CallGuest(g, GuestAddressOf<&StopAllSounds>(), 0u);
    const NamedTablePtr registry(GetSoundCueTable(g));
    if (!registry) return;
    // The group index is read from guest memory at each call, so a change of cue bank takes effect
    // at the next cue.
    const int32_t group = int32_t(Load32(feed_data::kSecondaryCueBankIndex));
    const int32_t child = CallGuest<int32_t>(g, GuestAddressOf<&FindEntryChildByName>(), registry.address(),
                                             uint32_t(group), SceneTextAddress(cue));
    // A negative index means the name was not found; index 0 is a valid entry.
    if (child >= 0)
        CallGuest(g, GuestAddressOf<&AddNamedTableEntry>(), registry.address(), uint32_t(group),
                  uint32_t(child), 0u);
}

}  // namespace

uint32_t MenuScene32::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != 1) return 0;
            // This handler returns 0 and does not set the handled word, so a press passes through
            // the scene unchanged.
            return HandlePressByElementId(g, object, MessageWord(message, 1), MessageWord(message, 3),
                                          HandledWord(message));
        case xui::kMsgDestroy:
            return PlayModeCue(g, object);
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, MessageData(message), HandledWord(message));
        case xui::kMsgTransitionEnd:
            EndLeavingTransition(object, MessageData(message));
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene32::ProcessMessage);

uint32_t MenuScene32::OnInit(Guest& g, uint32_t) {
    PlayPresentationCue(g, SceneText::kFirstCue);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene32::OnInit);

uint32_t MenuScene32::PlayModeCue(Guest& g, uint32_t) {
    const int32_t mode = AppRunMode();
    // Mode 0 plays the second cue by name, modes 1 and 2 leave the choice to FireLevelStateCue,
    // and another mode plays nothing here. The call to StopAllSounds in PlayPresentationCue is
    // made on the mode 0 path only.
    if (mode == 0)
        PlayPresentationCue(g, SceneText::kSecondCue);
    else if (mode == 1 || mode == 2)
        CallGuest(g, GuestAddressOf<&FireLevelStateCue>());
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene32::PlayModeCue);

KEL_SCENE_CLASS_BODY(MenuScene32, scenes_data::SceneVtable(30))

}  // namespace title
