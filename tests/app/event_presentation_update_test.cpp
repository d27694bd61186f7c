// The event presentation's per-frame update against hand-written buffers:
// render data by kind, the scene view, the object table and the bounds that
// keep every copy inside its slot.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "generated/default/app/event_presentation_controller.h"
#include "generated/default/app/event_render_data.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/render_manager_data.h"
#include "tests/support/render_fixture.h"

namespace {

using namespace title;
namespace rd = title::event_render_data;

// The names in event_render_data are guest addresses. Loading through them makes the tests compare
// with the values the update itself reads.
float F(uint32_t constant) { return LoadF32(constant); }

// Calls the update on a controller whose objects, poses and render slots are filled by hand, then
// reads the write bank's buffers to see what was copied where.
class EventPresentationUpdateTest : public test::RenderFixture {
  protected:
    EventPresentationUpdateTest() {
        Store32(render_manager_data::kRenderManagerGlobal, manager.address());
        manager->frame_data_handle = AllocateRenderSlot(guest(), table, 156);
        controller = New<EventPresentationController>();
        // The object table needs 32 entries and 32 handles of 4 bytes each, plus one word at +256:
        // 260 bytes.
        controller->base.slot = AllocateRenderSlot(guest(), table, 260);
        // This word is the match mode, and 1 is the value in which animation players advance.
        Store32(kTitleApp + 0x9c, 1);
    }

    // A pose of `n` bones whose matrix floats count up from `base`.
    SkeletonPosePtr Pose(int32_t n, float base = 1.0f) {
        const auto pose = New<SkeletonPose>();
        pose->vtable = kSkeletonPoseVtable;
        pose->boneCount = n;
        // A pose without bones still gets room for one matrix, so its pointer is never to an empty
        // block.
        pose->worldMatrices = Alloc(64 * uint32_t(std::max(n, 1)));
        // Sixteen floats per bone, all different: with base 1, bone 0 holds 1 to 16 and bone 1
        // starts at 17. A copy from the wrong bone cannot match.
        for (int32_t i = 0; i < 16 * n; ++i) StoreF32(pose->worldMatrices + 4 * uint32_t(i), base + float(i));
        return pose;
    }
    EventObjectPtr Object(int32_t slot, int32_t kind, uint32_t size, SkeletonPosePtr pose,
                          int32_t index = 0) {
        const auto o = New<EventObject>();
        o->kind = kind;
        o->index = index;
        o->visible = 1;
        o->pose = pose.address();
        // Size 0 leaves the object without a render slot, as the camera tests need.
        if (size) o->slot = AllocateRenderSlot(guest(), table, size);
        controller->objects[slot] = o.address();
        return o;
    }
    // The low byte of a handle is the slot's index in the table. The address belongs to the bank
    // being written at the time of the call.
    uint32_t Buffer(uint32_t handle) { return table->buffers[table->write_bank][handle & 0xFF]; }
    void Fill(uint32_t handle, uint8_t byte) {
        // Covers the full size of the slot, so bytes the update leaves alone can be recognised
        // afterwards.
        std::memset(GuestToHost(Buffer(handle)), byte, table->sizes[handle & 0xFF]);
    }
    void Update(float t = 0.5f) { UpdateEventPresentationController(guest(), controller, 7.0f, t); }
    bool SameBytes(uint32_t a, uint32_t b, uint32_t n) {
        return std::memcmp(GuestToHost(a), GuestToHost(b), n) == 0;
    }
    bool Unlocked(uint32_t handle) { return (table->states[handle & 0xFF] & kRenderSlotWriteLocked) == 0; }

    EventPresentationControllerPtr controller;
};

TEST_F(EventPresentationUpdateTest, FixedFieldsAndBoneMatricesByKind) {
    struct Case {
        int32_t kind;
        uint32_t size;
        bool flag;
        std::vector<float> head;  // +0..+16
        // Byte offset at which the bone matrices begin: 28 for kind 1, 20 for the other kinds
        // listed.
        uint32_t matrices;
    };
    const float z = F(rd::kZero), u = F(rd::kOne), a = F(rd::kFlaggedAlpha);
    // The fifth float is what the flag changes for kinds 1, 2 and 4. For kind 5 it is the object's
    // value40, hence 3.25.
    const Case cases[] = {
        {1, 8364, false, {z, z, z, u, z}, 28},
        {1, 8364, true, {z, z, z, u, a}, 28},
        {2, 8364, false, {z, z, z, u, F(rd::kKind2Plain)}, 20},
        {2, 8364, true, {z, z, z, u, F(rd::kKind2Flagged)}, 20},
        {4, 2076, false, {z, z, z, u, z}, 20},
        {4, 2076, true, {z, z, z, u, a}, 20},
        {5, 6932, true, {z, z, F(rd::kColour4), u, 3.25f}, 20},
    };
    for (const Case& c : cases) {
        controller->objects[1] = 0;
        const SkeletonPosePtr pose = Pose(3);
        const EventObjectPtr o = Object(1, c.kind, c.size, pose);
        o->flag = c.flag;
        o->value40 = 3.25f;
        Fill(o->slot, 0xEE);
        Update();
        const uint32_t d = Buffer(o->slot);
        for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(LoadF32(d + 4 * i), c.head[i]) << c.kind << " field " << i;
        EXPECT_TRUE(SameBytes(d + c.matrices, pose->worldMatrices, 3 * 64)) << c.kind;
        // The copy must stop after three matrices. For kind 1 they fill bytes 28 to 219, and the
        // word at 220 still holds the filler.
        EXPECT_EQ(Load32(d + c.matrices + 3 * 64), 0xEEEEEEEEu) << c.kind;
        if (c.kind == 1) {
            // Kind 1 has further fields around the matrices: a zero word at +20, a byte set to 1
            // at +24, and a zero in the last word of the 8364-byte slot.
            EXPECT_EQ(Load32(d + 20), 0u);
            EXPECT_EQ(Load8(d + 24), 1u);
            EXPECT_EQ(Load32(d + 8360), 0u);
        }
        if (c.kind == 2) {
            EXPECT_EQ(Load8(d + rd::kKind2Marker), 1u);
        }
        EXPECT_TRUE(Unlocked(o->slot));
    }
    EXPECT_EQ(ReportCount(), 0u);
}

// The matrices run from byte 20 to 7699 and take in the marker's position. The marker must be
// written before the copy, or it would damage a bone matrix.
TEST_F(EventPresentationUpdateTest, AKind2PoseOf120BonesCoversTheMarkerByte) {
    const SkeletonPosePtr pose = Pose(120);
    const EventObjectPtr o = Object(1, 2, 8364, pose);
    Update();
    EXPECT_TRUE(SameBytes(Buffer(o->slot) + 20, pose->worldMatrices, 120 * 64));
}

TEST_F(EventPresentationUpdateTest, Kind5ObjectsTakeColoursInSlotOrderEveryFrame) {
    // One row per object in slot order, holding the first four floats of its data. The sixth row
    // repeats the fifth.
    const std::vector<std::vector<uint32_t>> rows = {
        {rd::kZero, rd::kZero, rd::kColour4, rd::kOne},    {rd::kColour3, rd::kZero, rd::kColour6, rd::kOne},
        {rd::kColour2, rd::kZero, rd::kColour5, rd::kOne}, {rd::kColour1, rd::kZero, rd::kColour5, rd::kOne},
        {rd::kColour0, rd::kZero, rd::kColour6, rd::kOne}, {rd::kColour0, rd::kZero, rd::kColour6, rd::kOne},
    };
    // The gaps are deliberate: the colour follows an object's rank among the kind 5 objects, so
    // slot 9 takes the third row.
    const int32_t slots[] = {3, 7, 9, 12, 20, 25};
    std::vector<EventObjectPtr> objects;
    for (int32_t s : slots) objects.push_back(Object(s, 5, 6932, Pose(1)));
    // The second frame must give the same colours, which fails if the running count is not
    // restarted with each update.
    for (int frame = 0; frame < 2; ++frame) {
        ClearReports();
        Update();
        for (size_t i = 0; i < objects.size(); ++i)
            for (uint32_t k = 0; k < 4; ++k)
                EXPECT_EQ(LoadF32(Buffer(objects[i]->slot) + 4 * k), F(rows[i][k])) << "object " << i;
        // Only the sixth has no colour of its own; it takes the table's last.
        EXPECT_EQ(ReportCount(), 1u);
    }
}

TEST_F(EventPresentationUpdateTest, SkinnedDataHoldsCountWorldWeightsAndBones) {
    const float k = F(rd::kSceneScale);
    // All three kinds share one layout: bone count at 0, world matrix at 4, up to 32 weights at
    // 68, and bone matrices at 196.
    for (const int32_t kind : {6, 8, 7}) {
        for (const bool flag : {false, true}) {
            controller->objects[1] = 0;
            const SkeletonPosePtr pose = Pose(2);
            // 964 bytes is the 196-byte head plus 12 matrices of 64 bytes.
            const EventObjectPtr o = Object(1, kind, 964, pose);
            o->flag = flag;
            o->value40 = 0.0f;             // about y
            o->value44 = float(M_PI / 2);  // about z
            o->values[0] = 4.0f;
            o->values[1] = 5.0f;
            o->values[2] = 6.0f;
            const WeightTablePtr weights = New<WeightTable>();
            ConstructWeightTable(guest(), weights, 3);
            for (int32_t i = 0; i < 3; ++i) SetWeightTableWeight(guest(), weights, i, 0.25f * float(i + 1));
            o->weights = weights.address();
            Update();
            const uint32_t d = Buffer(o->slot);
            // The flag replaces the x scale alone. Since scaling comes after the turn, it shows up
            // in the row of the y axis, which now points along negative x.
            const float sx = flag ? F(rd::kFlaggedScale) : k;
            // A quarter turn about z takes x to y; the scale follows, then the translation.
            const float world[16] = {0, k, 0, 0, -sx, 0, 0, 0, 0, 0, k, 0, 4, 5, 6, 1};
            EXPECT_EQ(int32_t(Load32(d)), 2) << kind;
            // Compared with a tolerance, because the cosine of a float quarter turn is not exactly
            // zero.
            for (uint32_t i = 0; i < 16; ++i)
                EXPECT_NEAR(LoadF32(d + 4 + 4 * i), world[i], 1e-6f) << kind << " " << i;
            // The weights are copied unchanged, so they can be compared exactly.
            for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(LoadF32(d + 68 + 4 * i), 0.25f * float(i + 1));
            EXPECT_TRUE(SameBytes(d + 196, pose->worldMatrices, 2 * 64));
        }
    }
}

TEST_F(EventPresentationUpdateTest, CopiesStayInsideTheirLimitsAndSlots) {
    // 40 weights: 32 written, the bone matrices at +196 untouched.
    const WeightTablePtr weights = New<WeightTable>();
    // Forty weights would end at byte 228, 32 bytes into the bone matrices, so the copy has to
    // stop after 32.
    ConstructWeightTable(guest(), weights, 40);
    for (int32_t i = 0; i < 40; ++i) SetWeightTableWeight(guest(), weights, i, float(i + 1));
    // With no bones to copy, the bytes from 196 on can change only if the weights overrun.
    const EventObjectPtr many = Object(1, 6, 964, Pose(0));
    many->weights = weights.address();
    // 170 bones in a 10436-byte slot: 160 matrices.
    const SkeletonPosePtr big = Pose(170);
    // The slot has room for (10436 - 196) / 64 = 160 matrices, fewer than the pose has.
    const EventObjectPtr large = Object(2, 8, 10436, big);
    // 13 bones of kind 7: locked and unlocked, nothing written.
    const EventObjectPtr seven = Object(3, 7, 964, Pose(13));
    // A skeleton slot sized smaller than the pose's bones.
    const SkeletonPosePtr grown = Pose(30);
    // Here the slot size is the limit: 12 of the 30 matrices fit into 964 bytes.
    const EventObjectPtr small = Object(4, 6, 964, grown);
    for (const EventObjectPtr& o : {many, large, seven, small}) Fill(o->slot, 0xCD);

    Update();
    const uint32_t d = Buffer(many->slot);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(LoadF32(d + 68 + 4 * i), float(i + 1));
    EXPECT_EQ(Load32(d + 196), 0xCDCDCDCDu);
    EXPECT_TRUE(SameBytes(Buffer(large->slot) + 196, big->worldMatrices, 160 * 64));
    // The stored count is the pose's own, not the number of matrices copied.
    EXPECT_EQ(int32_t(Load32(Buffer(large->slot))), 170);
    const std::vector<uint8_t> untouched(964, 0xCD);
    EXPECT_EQ(std::memcmp(GuestToHost(Buffer(seven->slot)), untouched.data(), 964), 0);
    EXPECT_TRUE(SameBytes(Buffer(small->slot) + 196, grown->worldMatrices, 12 * 64));
    // The lock must be released on all these paths, including the one that writes nothing.
    for (const EventObjectPtr& o : {many, large, seven, small}) EXPECT_TRUE(Unlocked(o->slot));
    EXPECT_EQ(ReportCount(), 1u);  // the 170-bone pose
}

TEST_F(EventPresentationUpdateTest, ViewWithoutACameraChangesOnlyBusyAndValid) {
    controller->busy = 1;
    Fill(manager->frame_data_handle, 0xAB);
    Update();
    const uint32_t v = Buffer(manager->frame_data_handle);
    for (uint32_t i = 0; i < 156; ++i) {
        // Byte 12 is the busy mark and byte 13 the valid mark. The rest of the 156 bytes must keep
        // the filler, so an old view survives when there is no camera.
        const uint8_t expected = i == 12 ? 1 : i == 13 ? 0 : 0xAB;
        EXPECT_EQ(Load8(v + i), expected) << i;
    }
}

// The camera's transform doubles a point and then moves it by t, so the view has to compute (p -
// t) / 2.
TEST_F(EventPresentationUpdateTest, ViewIsTheInverseOfTheScaledCameraTransform) {
    const float k = F(rd::kSceneScale);
    const SkeletonPosePtr pose = Pose(1);
    // B: the first bone scales by 2; A: the pose's root moves by (1, 2, 3).
    const float b[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // Replaces the counting floats with a matrix whose inverse is easy to write down.
    for (uint32_t i = 0; i < 16; ++i) StoreF32(pose->worldMatrices + 4 * i, b[i]);
    MatrixSetTransform(guest(), pose.At(&SkeletonPose::root), MatrixModeTranslate, 1, 2, 3);
    Object(0, kEventCameraKind, 0, pose);
    Update();
    const uint32_t v = Buffer(manager->frame_data_handle);
    EXPECT_EQ(Load8(v + 13), 1u);
    // The root's translation is multiplied by the scene scale before it is inverted, while the
    // bone's scale of 2 is not.
    const float t[3] = {1.0f * k, 2.0f * k, 3.0f * k};
    const float half = 1.0f / 2.0f;
    // The last row is the inverse translation. For x that is -(1 * k) / 2.
    const float view[16] = {half,         0, 0, 0, 0, half, 0, 0, 0, 0, half, 0, -t[0] * half, -t[1] * half,
                            -t[2] * half, 1};
    // The view fills bytes 20 to 83 and the projection follows from 84 to 147. The view is
    // computed, so it gets a small float tolerance; the projection consists of constants and must
    // match exactly.
    for (uint32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(LoadF32(v + 20 + 4 * i), view[i]) << i;
    const float z = F(rd::kZero), u = F(rd::kOne);
    const float projection[16] = {
        F(rd::kProjectionX), z, z, z, z, F(rd::kProjectionY), z, z, z, z, u, u, z, z, F(rd::kProjectionW), z};
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(LoadF32(v + 84 + 4 * i), projection[i]) << i;
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(EventPresentationUpdateTest, ASingularCameraKeepsTheViewThisBankHeld) {
    const SkeletonPosePtr pose = Pose(1);
    // An all-zero matrix has no inverse.
    std::memset(GuestToHost(pose->worldMatrices), 0, 64);
    Object(0, kEventCameraKind, 0, pose);
    Fill(manager->frame_data_handle, 0xAB);
    Update();
    const uint32_t v = Buffer(manager->frame_data_handle);
    // These 64 bytes are the view matrix. Keeping the previous contents avoids a frame drawn with
    // an unusable view, and the failure is reported once.
    for (uint32_t i = 20; i < 84; ++i) EXPECT_EQ(Load8(v + i), 0xABu) << i;
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(EventPresentationUpdateTest, ObjectTableHoldsKindIndexAndHandles) {
    controller->figure_shown = 1;
    const EventObjectPtr shown = Object(2, 4, 2076, Pose(1), 3);
    const EventObjectPtr hidden = Object(5, 2, 8364, Pose(1), 9);
    // Hiding an object clears its kind and index entry, but its handle stays in the table.
    hidden->visible = 0;
    // The camera has neither pose nor slot here, and the update has to cope with the null pose
    // while still listing the object.
    const EventObjectPtr camera = Object(0, kEventCameraKind, 0, SkeletonPosePtr(0u), 1);
    // With the filler in place, unused entries must really be written as 0 to pass.
    Fill(controller->base.slot, 0xEE);
    Update();
    const uint32_t t = Buffer(controller->base.slot);
    for (uint32_t s = 0; s < 32; ++s) {
        // An entry packs the kind into the low half and the index into the high half: kind 4 with
        // index 3 gives 4 + 3 * 65536 = 196612.
        const uint32_t entry = s == 0 ? 3u + 65536u : s == 2 ? 4u + 3u * 65536u : 0u;
        const uint32_t handle = s == 2 ? uint32_t(shown->slot) : s == 5 ? uint32_t(hidden->slot) : 0u;
        EXPECT_EQ(Load32(t + 4 * s), entry) << s;
        EXPECT_EQ(Load32(t + 128 + 4 * s), handle) << s;
    }
    EXPECT_EQ(Load32(t + 256), 1u);
    EXPECT_EQ(camera->slot, 0u);
}

// Uses a real pose and player instead of the hand-filled ones, because the update has to call into
// both.
TEST_F(EventPresentationUpdateTest, PlayersAdvanceOnlyInMatchModeOneButPosesAlwaysUpdate) {
    for (const uint32_t mode : {1u, 0u, 2u}) {
        Store32(kTitleApp + 0x9c, mode);
        const uint32_t rest = Alloc(64);
        // Steps of 20 bytes hit the diagonal of a 4x4 float matrix, giving the rest pose its ones.
        for (int i = 0; i < 4; ++i) StoreF32(rest + 20 * i, 1.0f);
        const auto def = New<SkeletonDefinition>();
        def->boneCount = 1;
        def->bones = Alloc(sizeof(BoneDefinition) + 4);
        // No parent, so the bone's world matrix comes from its own rest matrix alone.
        BoneDefinitionPtr(def->bones)->parent = -1;
        BoneDefinitionPtr(def->bones)->rest = rest;
        BoneDefinitionPtr(def->bones)->matrixKind = kFullMatrixKind;
        const SkeletonPosePtr pose(AllocTracked(guest(), sizeof(SkeletonPose)));
        ConstructSkeletonPose(guest(), pose, SkeletonDefinitionPtr(def.address()));
        const AnimationPlayerPtr player(AllocTracked(guest(), sizeof(AnimationPlayer)));
        ConstructAnimationPlayer(guest(), player, pose, 0u, 0u);
        SetAnimationClip(guest(), player, New<AnimationClip>().address());
        const EventObjectPtr o = Object(1, 4, 2076, pose);
        o->player = player.address();
        // Wiped after construction, so the 1.0 checked below can only come from the update
        // recomputing the pose.
        std::memset(GuestToHost(pose->worldMatrices), 0, 64);

        Update(0.5f);
        // In mode 1 the step of 0.5 is multiplied by the time scale. In modes 0 and 2 the player's
        // time stays at 0.
        const float expected = mode == 1 ? 0.5f * F(rd::kTimeScale) : 0.0f;
        EXPECT_EQ(float(player->time), expected) << mode;
        EXPECT_EQ(LoadF32(pose->worldMatrices), 1.0f) << mode;  // the rest pose again
        controller->objects[1] = 0;
    }
}

}  // namespace
