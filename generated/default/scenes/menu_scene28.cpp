/*
 * Binds the scene's one child element on the initial message and offers a function that plays the
 * loading animation. The two parts run on different threads: messages reach ProcessMessage, while
 * the save thread calls MenuScene28PlayAnimation with the scene object's address and needs the
 * front-end lock for it.
 */
#include "generated/default/scenes/menu_scene28.h"

#include <cstring>

#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/named_elements.h"

namespace title {

uint32_t MenuScene28::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    if (GuestPtr<xui::UiMessage>(message)->id == xui::kMsgInit) return OnInit(g, object);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene28::ProcessMessage);

uint32_t MenuScene28::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene28Object> scene(object);
    BindChildren(g, scene->head.element,
                 {{scene.At(&MenuScene28Object::child).address(), SceneText::kLoadingChildId}});
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene28::OnInit);

void MenuScene28PlayAnimation(Guest& g, uint32_t scene) {
    // Nests in the guard the save thread holds around the scene look-up.
    ScopedFrontEndLock guard(g);
    // Without the lock the animation is skipped, and the caller is not told. The scene object is
    // read after this test, so its element is fetched under the lock.
    if (!guard.held()) return;
    PlayNamedAnimation(g, GuestPtr<SceneObject>(scene)->element,
                       SceneTextAddress(SceneText::kLoadingAnimation), 0);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene28PlayAnimation);

KEL_SCENE_CLASS_BODY(MenuScene28, scenes_data::SceneVtable(26))

}  // namespace title
