#pragma once
// The player figure, class 3 of the render-object factory, as far as the
// player slots need it today: the object with its model base and its render
// slot, and the numbered scene-asset loader. Its drawing and its assets come
// with the render subsystem's model loaders.

#include <cstdint>

#include "generated/default/render/objects/model_render_object.h"

namespace title {

inline constexpr uint32_t kPlayerFigureVtable = 0x82010a0c;
inline constexpr uint32_t kPlayerFigureSlotSize = 8364;

struct PlayerFigureObject {
    ModelRenderObject base;
    uint8_t members[224];
};
static_assert(sizeof(PlayerFigureObject) == 288);

using PlayerFigureObjectPtr = GuestPtr<PlayerFigureObject>;

PlayerFigureObjectPtr ConstructPlayerFigureObject(Guest& g, PlayerFigureObjectPtr object);
PlayerFigureObjectPtr DeletePlayerFigureObject(Guest& g, PlayerFigureObjectPtr object, uint32_t flags);
// (Re)loads the numbered scene assets of the object for `index`; loads
// nothing yet.
void LoadSceneAssetsNumbered(Guest& g, uint32_t object, int32_t index, uint32_t a, uint32_t b);

}  // namespace title
