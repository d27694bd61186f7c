// Least forms of skeleton poses and animation players: enough for the
// presentation controllers to build, bind and release them without leaks.

#include "generated/default/models/pose_player_standins.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/title_data.h"

namespace title {

// Clearing the whole object first leaves the step, the time and the clip at zero, so a new player
// has no clip bound. The pose and the weights are kept as bare addresses.
AnimationPlayerPtr ConstructAnimationPlayer(Guest&, AnimationPlayerPtr player, SkeletonPosePtr pose,
                                            uint32_t weights, uint8_t loop) {
    std::memset(GuestToHost(player.address()), 0, sizeof(AnimationPlayer));
    player->vtable = kAnimationPlayerStandInVtable;
    player->pose = pose.address();
    player->weights = weights;
    player->loop = loop;
    player->rate = 1.0f;
    return player;
}
TITLE_FUNCTION(0x82119a38, ConstructAnimationPlayer);

// Binding rewinds the time to 0, also when the same clip is bound again.
void SetAnimationClip(Guest&, AnimationPlayerPtr player, uint32_t clip) {
    player->clip = clip;
    player->time = 0.0f;
}
TITLE_FUNCTION(0x82119a70, SetAnimationClip);

namespace {

// Bit 0 of `flags` also frees the player's block; the pose, weights and clip it points to are left
// alone. After a free the returned pointer is just the old address.
AnimationPlayerPtr DeleteStandInPlayer(Guest& g, AnimationPlayerPtr player, uint32_t flags) {
    if (flags & 1) FreeTracked(g, player.address());
    return player;
}
TITLE_FUNCTION_SYNTHETIC(DeleteStandInPlayer);

// Slot 1: moves the player's time on by `step`.
void AdvanceStandInPlayer(Guest&, AnimationPlayerPtr player, float step) {
    // The step is added as given: the rate and the loop flag play no part, and the time does not
    // wrap.
    player->time = player->time + step;
}
TITLE_FUNCTION_SYNTHETIC(AdvanceStandInPlayer);

const TitleDatum kPosePlayerStandInData[] = {
    DatumU32("animation player stand-in vtable: destroy", kAnimationPlayerStandInVtable,
             GuestAddressOf<&DeleteStandInPlayer>(), data_origin::C),
    DatumU32("animation player stand-in vtable: advance", kAnimationPlayerStandInVtable + 4,
             GuestAddressOf<&AdvanceStandInPlayer>(), data_origin::C),
};
TITLE_DATA_TABLE(kPosePlayerStandInData);

}  // namespace

}  // namespace title
