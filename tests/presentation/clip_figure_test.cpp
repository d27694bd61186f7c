// The clip figure follows the opening side word 0 or 1 keeping the clip's
// phase, holds clip 0 at its start while the lead-in runs, and writes its
// record only while the match presentation runs and it is active.

#include <gtest/gtest.h>

#include <bit>

#include "generated/default/core/system_services.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/render/model_object_frames.h"
#include "tests/presentation/controller_world.h"
#include "tests/support/lookup_slot_fake.h"

namespace {

using namespace title;
namespace as = title::animation_sets;
namespace cd = title::controller_data;

// Clip lengths; the step and phase scales of the title data are 1.0.
constexpr float kLength0 = 4.0f;
constexpr float kLength1 = 8.0f;

class ClipFigureTest : public test::ControllerWorld {
  protected:
    ClipFigureTest() {
        // The expectations count in the controller's own steps.
        StoreF32(title::controller_tuning::kFigureAnimationStep, 1.0f);
        clip0 = Clip(kLength0);
        clip1 = Clip(kLength1);
        Store32(as::kClipFigureClips, ClipTable({clip0, clip1}));
        Store32(as::kClipFigureSkeleton, Skeleton(3));
        c = ClipFigureControllerPtr(
            CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kClipFigureControllerName), 0)
                .address());
        c->base.slot = Slot(sizeof(SceneModelFrame));
        c->active = 1;
    }
    void Frame(float t, float dt) { CallVirtual(guest(), c.address(), kControllerUpdateSlot, t, dt); }
    AnimationPlayerPtr Player() const { return AnimationPlayerPtr(c->player); }
    uint32_t clip0 = 0;
    uint32_t clip1 = 0;
    ClipFigureControllerPtr c;
};

TEST_F(ClipFigureTest, FollowsTheOpeningSideKeepingThePhaseAndNeverSwitchesOnTwo) {
    match->opening_side = 0;
    Frame(0.0f, 1.0f);
    EXPECT_EQ(uint32_t(Player()->clip), clip0);
    EXPECT_EQ(float(Player()->time), 1.0f);

    // Word 1: clip 1 at the phase clip 0 had reached (1/4), then this frame's step.
    match->opening_side = 1;
    Frame(0.0f, 0.5f);
    EXPECT_EQ(uint32_t(Player()->clip), clip1);
    EXPECT_EQ(c->clipZeroBound, 0);
    EXPECT_EQ(float(Player()->time), kLength1 * (1.0f / kLength0) + 0.5f);

    match->opening_side = 2;
    Frame(0.0f, 0.5f);
    EXPECT_EQ(uint32_t(Player()->clip), clip1);
    EXPECT_EQ(float(Player()->time), 3.0f);

    // Back to word 0 at phase 3/8 of clip 1.
    match->opening_side = 0;
    Frame(0.0f, 0.0f);
    EXPECT_EQ(uint32_t(Player()->clip), clip0);
    EXPECT_EQ(c->clipZeroBound, 1);
    EXPECT_EQ(float(Player()->time), kLength0 * (3.0f / kLength1));
}

TEST_F(ClipFigureTest, TheLeadInHoldsClipZeroAtItsStartWhileTheSwitchStillRuns) {
    play_state->phase = 0;
    play_state->lead_in_timer = 5.0f;  // above the threshold
    match->opening_side = 0;
    for (int frame = 0; frame < 3; ++frame) {
        Frame(0.0f, 0.25f);
        EXPECT_EQ(uint32_t(Player()->clip), clip0);
        EXPECT_EQ(float(Player()->time), 0.25f) << frame;  // restarted, then one step
    }
    match->opening_side = 1;
    Frame(0.0f, 0.25f);
    EXPECT_EQ(uint32_t(Player()->clip), clip1);
    EXPECT_EQ(float(Player()->time), 0.25f);  // from the start of clip 0's phase 0
    // Once the lead-in is over the figure runs on.
    play_state->lead_in_timer = 0.0f;
    Frame(0.0f, 0.25f);
    EXPECT_EQ(float(Player()->time), 0.5f);
}

TEST_F(ClipFigureTest, ItWritesItsPoseWithTheFixedLeadingFloats) {
    match->opening_side = 0;
    Frame(0.0f, 0.1f);
    ASSERT_TRUE(Written(c->base.slot));
    GuestPtr<SceneModelFrame> frame(Buffer(c->base.slot));
    EXPECT_EQ(float(frame->position[0]), 0.0f);
    EXPECT_EQ(float(frame->position[1]), 0.0f);
    EXPECT_EQ(float(frame->position[2]), 1.0f);
    EXPECT_EQ(std::bit_cast<float>(uint32_t(frame->unused)), 1.0f);
    EXPECT_EQ(float(frame->turn), 1.0f);
    EXPECT_EQ(frame->valid, 1);
    EXPECT_EQ(Stamp(frame.At(&SceneModelFrame::bones).address(), 2), float(test::g_pose_evaluations));
}

TEST_F(ClipFigureTest, InactiveOrWithTheGateClosedNothingRunsOrIsWritten) {
    match->opening_side = 1;
    const int evaluations = test::g_pose_evaluations;
    c->active = 0;
    Frame(0.0f, 0.5f);
    c->active = 1;
    SetGate(2);
    Frame(0.0f, 0.5f);
    EXPECT_FALSE(Written(c->base.slot));
    EXPECT_EQ(float(Player()->time), 0.0f);
    EXPECT_EQ(c->clipZeroBound, 1);
    EXPECT_EQ(test::g_pose_evaluations, evaluations);
}

uint8_t QuitPendingForClipFigure(Guest&) { return 1; }
TITLE_FUNCTION_SYNTHETIC(QuitPendingForClipFigure);

TEST_F(ClipFigureTest, OneBuiltWhileQuittingIsSkipped) {
    ClipFigureControllerPtr quitting;
    {
        test::LookupSlotFake quit(base(), GuestAddressOf<&IsQuitRequested>(),
                                  &TranslatedEntry<&QuitPendingForClipFigure>);
        quitting = ClipFigureControllerPtr(
            CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kClipFigureControllerName), 0)
                .address());
    }
    ASSERT_EQ(uint32_t(quitting->player), 0u);
    quitting->base.slot = Slot(sizeof(SceneModelFrame));
    quitting->active = 1;
    CallVirtual(guest(), quitting.address(), kControllerUpdateSlot, 0.0f, 0.5f);
    EXPECT_FALSE(Written(quitting->base.slot));
}

}  // namespace
