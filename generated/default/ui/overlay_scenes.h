#pragma once
// The small scenes opened over the in-match overlay scene: the side scene of
// one side of the match, the overlay-side scene fed from a two-word source,
// and a user scene for one controller. Each is created from its file with an
// init record it reads when it starts, then navigated to from its parent and
// attached.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Init data of the side scene.
struct MatchSceneInit {
    uint8_t first;  // 1
    uint8_t padding[3];
    be<int32_t> value;
    be<int32_t> side;
    uint8_t owner;  // user index: 255 both players, 0 or 1 one of them
    uint8_t padding2[3];
};
static_assert(sizeof(MatchSceneInit) == 16 && offsetof(MatchSceneInit, owner) == 12);

constexpr uint32_t kUserSceneSlot = 1;
constexpr uint32_t kSideSceneSlot = 8;
constexpr uint32_t kOverlaySideSceneSlot = 10;
constexpr uint32_t kOverlaySlotCount = 10;
constexpr uint8_t kBothPlayersOwner = 255;

void LoadMatchOverlay(Guest& g, uint32_t manager, int32_t side, int32_t value);
// source: two words.
void LoadOverlayScene(Guest& g, uint32_t manager, uint32_t source, int32_t value);
// Once per slot (0..9) until the front-end scenes are loaded again; owner 0
// only fills the record. under: the scene opens over the user scene.
void LoadOverlaySceneForSlot(Guest& g, uint32_t manager, uint32_t source, int32_t slot, uint8_t owner,
                             uint8_t under);
void LoadUserScene(Guest& g, uint32_t manager, uint8_t user);

}  // namespace title
