// Least forms of skeleton poses and animation players: enough for the
// presentation controllers to build, bind and release them without leaks.

#include "generated/default/models/pose_player_standins.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/title_data.h"

namespace title {

SkeletonPosePtr ConstructSkeletonPose(Guest& g, SkeletonPosePtr pose, uint32_t skeleton) {
    std::memset(GuestToHost(pose.address()), 0, sizeof(SkeletonPose));
    pose->vtable = kSkeletonPoseStandInVtable;
    MatrixInit(g, pose.At(&SkeletonPose::root), MatrixModeIdentity);
    pose->definition = skeleton;
    const int32_t bones = skeleton ? int32_t(uint32_t(SkeletonDefinitionPtr(skeleton)->boneCount)) : 0;
    if (bones > 0 && bones <= 0x03FFFFFF) {
        const uint32_t bytes = uint32_t(bones) * sizeof(Matrix44);
        const uint32_t matrices = AllocTracked(g, bytes);
        if (matrices) {
            std::memset(GuestToHost(matrices), 0, bytes);
            pose->worldMatrices = matrices;
            pose->boneCount = bones;
        }
    }
    return pose;
}
TITLE_FUNCTION(0x8211df18, ConstructSkeletonPose);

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

void SetAnimationClip(Guest&, AnimationPlayerPtr player, uint32_t clip) {
    player->clip = clip;
    player->time = 0.0f;
}
TITLE_FUNCTION(0x82119a70, SetAnimationClip);

namespace {

SkeletonPosePtr DeleteStandInPose(Guest& g, SkeletonPosePtr pose, uint32_t flags) {
    FreeTracked(g, pose->worldMatrices);
    pose->worldMatrices = 0u;
    if (flags & 1) FreeTracked(g, pose.address());
    return pose;
}
TITLE_FUNCTION_SYNTHETIC(DeleteStandInPose);

AnimationPlayerPtr DeleteStandInPlayer(Guest& g, AnimationPlayerPtr player, uint32_t flags) {
    if (flags & 1) FreeTracked(g, player.address());
    return player;
}
TITLE_FUNCTION_SYNTHETIC(DeleteStandInPlayer);

const TitleDatum kPosePlayerStandInData[] = {
    DatumU32("skeleton pose stand-in vtable: destroy", kSkeletonPoseStandInVtable,
             GuestAddressOf<&DeleteStandInPose>(), data_origin::C),
    DatumU32("animation player stand-in vtable: destroy", kAnimationPlayerStandInVtable,
             GuestAddressOf<&DeleteStandInPlayer>(), data_origin::C),
};
TITLE_DATA_TABLE(kPosePlayerStandInData);

}  // namespace

}  // namespace title
