#include "generated/default/menus/selection_scene_callbacks.h"

#include "generated/default/app/request_list.h"
#include "generated/default/app/title_app.h"
#include "generated/default/scenes/scenes_data.h"

namespace title {

// Least form until the selection scene lands: any active entry whose context
// is a selection scene object goes inactive, its list marked for purging.
void RemoveSelectionSceneAppCallbacks(Guest&) {
    constexpr uint32_t kSelectionSceneVtable = scenes_data::SceneVtable(4);
    for (uint32_t list = 0; list < kAppHandlerListCount; ++list) {
        GuestPtr<EventHandlerList> handlers = AppHandlerList(TheTitleApp(), list);
        for (uint32_t node = handlers->handlers.head; node != 0;
             node = GuestPtr<RequestListNode>(node)->next) {
            GuestPtr<EventHandlerRecord> record(GuestPtr<RequestListNode>(node)->value);
            if (!record || record->active == 0 || record->context == 0u) continue;
            if (Load32(record->context) != kSelectionSceneVtable) continue;
            record->active = 0;
            handlers->dirty = 1;
        }
    }
}
TITLE_FUNCTION_SYNTHETIC(RemoveSelectionSceneAppCallbacks);

}  // namespace title
