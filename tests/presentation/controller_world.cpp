/*
 * Sets up guest memory for controller tests and builds small skeletons, clips and clip tables in
 * it. The constructor publishes the render manager and a ready match through guest globals, and
 * reroutes pose evaluation to a fake that counts its calls and stamps the count into the world
 * matrices. A test can then tell from a matrix which evaluation wrote it. The buffer helpers look
 * at the render table's current write bank, so their answers change when that bank does.
 */
#include "tests/presentation/controller_world.h"

#include "generated/default/app/pointer_array.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/render_manager_data.h"
#include "tests/support/function_patch.h"

namespace test {

int g_pose_evaluations = 0;

namespace {

void FakeUpdateSkeletonPose(Guest&, title::SkeletonPosePtr pose, uint8_t) {
    ++g_pose_evaluations;
    // A pose without world matrices is still counted but gets no stamp. Otherwise the second
    // evaluation writes 2.0 into the first element of each bone's matrix and leaves the other
    // elements alone.
    const uint32_t worlds = pose->worldMatrices;
    for (int32_t i = 0; worlds && i < int32_t(pose->boneCount); ++i)
        ::StoreF32(worlds + uint32_t(i) * uint32_t(sizeof(title::Matrix44)), float(g_pose_evaluations));
}
TITLE_FUNCTION_SYNTHETIC(FakeUpdateSkeletonPose);

}  // namespace

ControllerWorld::ControllerWorld() {
    // The counter is a global that outlives a test, so it is reset here to make the first
    // evaluation stamp 1.
    g_pose_evaluations = 0;
    ::Store32(title::render_manager_data::kRenderManagerGlobal, manager.address());
    PatchFunction(base(), GuestAddressOf<&title::UpdateSkeletonPose>(),
                  &title::TranslatedEntry<&FakeUpdateSkeletonPose>);
    SetGate(1);
    match = New<title::Match>();
    play_state = New<title::PlayState>();
    // The match gets its play state and ready mark before its address is published.
    match->play_state = play_state.address();
    match->ready = 1;
    ::Store32(title::kTitleAppMatch, match.address());
    ClearReports();
}

void ControllerWorld::SetGate(int32_t value) {
    ::Store32(title::camera_data::kMatchPresentationGate, uint32_t(value));
}

uint32_t ControllerWorld::Buffer(uint32_t handle) const {
    // The low 16 bits of a handle are the slot index: 0x00030005 reads slot 5.
    return table->buffers[uint32_t(table->write_bank)][handle & 0xFFFF];
}

bool ControllerWorld::Written(uint32_t handle) const {
    return table->written[uint32_t(table->write_bank)][handle & 0xFFFF] != 0;
}

void ControllerWorld::Fill(uint32_t handle, uint8_t byte, uint32_t size) {
    // No bounds check is made, so size must stay within the slot. The written mark is not touched.
    std::memset(::GuestToHost(Buffer(handle)), byte, size);
}

uint32_t ControllerWorld::Skeleton(int32_t bones) {
    auto skeleton = New<title::SkeletonDefinition>();
    skeleton->boneCount = uint32_t(bones);
    auto rest = New<title::Matrix44>();
    // Steps of 5 reach elements 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix.
    for (uint32_t i = 0; i < 16; i += 5) rest->m[i] = 1.0f;
    // Room for at least one bone, so that an empty skeleton doesn't ask for zero bytes.
    const uint32_t defs = Alloc(sizeof(title::BoneDefinition) * uint32_t(bones > 0 ? bones : 1));
    for (int32_t i = 0; i < bones; ++i) {
        GuestPtr<title::BoneDefinition> bone(defs + sizeof(title::BoneDefinition) * uint32_t(i));
        // The root gets parent -1, and bone 3 gets parent 2. The bones share one rest matrix, so
        // changing it changes them all.
        bone->parent = i - 1;
        bone->rest = rest.address();
        bone->matrixKind = 4;
    }
    skeleton->bones = defs;
    return skeleton.address();
}

uint32_t ControllerWorld::Clip(float length, const char* name) {
    auto clip = New<title::AnimationClip>();
    auto channel = New<title::AnimationChannel>();
    channel->kind = title::kChannelTransform;
    channel->length = length;
    clip->name = GuestText(name);
    clip->channelCount = 1;
    // The single channel stands in for an array of one, which is why the channel count must stay
    // 1.
    clip->channels = channel.address();
    return clip.address();
}

uint32_t ControllerWorld::ClipTable(const std::vector<uint32_t>& clips) {
    auto array = New<title::PointerArray>();
    // The array is sized first, then filled by index, so a clip's position in the vector is its
    // index in the table.
    title::InitPointerArray(guest(), array, int32_t(clips.size()));
    for (size_t i = 0; i < clips.size(); ++i) title::SetPointerArrayAt(guest(), array, int32_t(i), clips[i]);
    return array.address();
}

}  // namespace test
