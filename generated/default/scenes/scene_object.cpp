/*
 * Creates, destroys and dispatches to scene objects by calling guest entries, so each class
 * supplies only its size, constructor, destructor and table. The out word is cleared first and
 * filled last, so a failed creation leaves it 0.
 */
#include "generated/default/scenes/scene_object.h"

#include "generated/default/core/alloc.h"

namespace title {

uint32_t CreateSceneInstance(Guest& g, uint32_t element, uint32_t out, uint32_t size, uint32_t constructor) {
    Store32(out, 0);
    uint32_t object = CallGuest<uint32_t>(g, GuestAddressOf<&AllocTracked>(), size);
    if (object) object = CallGuest<uint32_t>(g, constructor, object);
    if (!object) return kSceneOutOfMemory;
    // This must follow the constructor, whose zero fill would wipe the element.
    Store32(object + offsetof(SceneObject, element), element);
    Store32(out, object);
    return 0;
}

uint32_t DestroySceneInstance(Guest& g, uint32_t object, uint32_t destructor) {
    if (!object) return 0;
    CallGuest(g, destructor, object);
    CallGuest(g, GuestAddressOf<&FreeTracked>(), object);
    return 0;
}

uint32_t DispatchToSceneObject(Guest& g, uint32_t, uint32_t message, uint32_t object) {
    return CallVirtual<uint32_t>(g, object, 0, message);
}
TITLE_FUNCTION_SYNTHETIC(DispatchToSceneObject);

}  // namespace title
