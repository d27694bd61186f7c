// The side figure publishes its pose, value and flag every frame; it animates
// only while the match presentation runs, unbinds a clip on the frame it
// passes its end, and never copies more bones than its record holds.

#include <gtest/gtest.h>

#include "generated/default/core/system_services.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/render/model_object_frames.h"
#include "tests/presentation/controller_world.h"
#include "tests/support/lookup_slot_fake.h"

namespace {

using namespace title;
namespace as = title::animation_sets;
namespace cd = title::controller_data;

// Byte offset of the bone matrices, for checking raw bytes that the update must leave alone.
constexpr uint32_t kBones = offsetof(DigitDisplayFrame, bones);

class SideFigureTest : public test::ControllerWorld {
  protected:
    SideFigureTest() {
        // With a length of 1.0 the player's time equals the phase, so the frame times in the tests
        // read directly as fractions of the clip.
        clip = Clip(1.0f);
        // The test clip is entry 2 of the table, the index the tests pass to PlaySideFigureClip.
        // The others are 5.0 long and are distinct objects, so binding the wrong entry is noticed.
        Store32(as::kSideFigureClips, ClipTable({Clip(5.0f), Clip(5.0f), clip, Clip(5.0f), Clip(5.0f)}));
    }
    SideFigureControllerPtr Make(int32_t bones, uint32_t slot_size = sizeof(DigitDisplayFrame)) {
        // The skeleton has to be in place before the controller is created, because the
        // constructor already evaluates the pose once.
        Store32(as::kSideFigureSkeleton, Skeleton(bones));
        SideFigureControllerPtr c(
            CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kSideFigureControllerName), 0)
                .address());
        c->base.slot = Slot(slot_size);
        return c;
    }
    GuestPtr<DigitDisplayFrame> Frame(SideFigureControllerPtr c, float dt) {
        CallVirtual(guest(), c.address(), kControllerUpdateSlot, 0.0f, dt);
        return GuestPtr<DigitDisplayFrame>(Buffer(c->base.slot));
    }
    uint32_t clip = 0;
};

// Only gate value 1 lets the figure animate, so one value on each side of it is tried. The record
// is still written in full, with the current value and flag.
TEST_F(SideFigureTest, WithTheGateNotOneTheRecordIsRepublishedWithThePoseUnchanged) {
    auto c = Make(3);
    EXPECT_EQ(test::g_pose_evaluations, 1);  // the constructor evaluates once
    // A clip is bound so that the unchanged time and evaluation count are due to the gate and not
    // to having nothing to play.
    PlaySideFigureClip(guest(), c, 2);
    for (int32_t gate : {0, 2}) {
        SetGate(gate);
        // Value and flag differ between the passes, 0.5 and 1 for gate 0, then 2.5 and 3 for gate
        // 2, so a record left from an earlier frame cannot pass.
        c->value = float(gate) + 0.5f;
        c->flag = uint8_t(gate + 1);
        Fill(c->base.slot, 0xAB, sizeof(DigitDisplayFrame));
        auto frame = Frame(c, 0.1f);
        EXPECT_TRUE(Written(c->base.slot));
        EXPECT_EQ(test::g_pose_evaluations, 1) << gate;
        EXPECT_EQ(float(AnimationPlayerPtr(c->player)->time), 0.0f);
        // A stamp is the number of the evaluation that produced the bone; 1 is the one made by the
        // constructor.
        for (uint32_t bone = 0; bone < 3; ++bone)
            EXPECT_EQ(Stamp(frame.At(&DigitDisplayFrame::bones).address(), bone), 1.0f);
        EXPECT_EQ(Load8(frame.address() + kBones + 3 * sizeof(Matrix44)), 0xAB);  // past the pose's bones
        EXPECT_EQ(float(frame->value), float(gate) + 0.5f);
        EXPECT_EQ(float(frame->side), 0.0f);
        EXPECT_EQ(frame->digitsVisible, gate + 1);
    }
}

TEST_F(SideFigureTest, AClipPastItsEndUnbindsOnThatFrameAndThePoseKeepsItsLastEvaluation) {
    auto c = Make(2);
    // Without a clip nothing animates.
    Frame(c, 0.4f);
    // The count is still the constructor's, although 0.4 s passed with the gate open.
    EXPECT_EQ(test::g_pose_evaluations, 1);

    PlaySideFigureClip(guest(), c, 2);
    EXPECT_EQ(uint32_t(AnimationPlayerPtr(c->player)->clip), clip);
    auto frame = Frame(c, 0.5f);  // halfway
    EXPECT_EQ(test::g_pose_evaluations, 2);
    EXPECT_EQ(Stamp(frame.At(&DigitDisplayFrame::bones).address(), 1), 2.0f);
    frame = Frame(c, 0.49f);  // phase 0.99: past the end threshold, before the clip wraps
    // The clip is unbound before the pose would be evaluated, so this frame adds no evaluation and
    // publishes the bones of the halfway frame again.
    EXPECT_EQ(uint32_t(AnimationPlayerPtr(c->player)->clip), 0u);
    EXPECT_EQ(test::g_pose_evaluations, 2);
    EXPECT_EQ(Stamp(frame.At(&DigitDisplayFrame::bones).address(), 1), 2.0f);
}

// 32 bones are the exact limit and raise no report. With 40 the extra bones are left out of the
// record, but the first 32 still arrive.
TEST_F(SideFigureTest, ThirtyTwoBonesFillTheRecordAndMoreAreReportedAndCutToIt) {
    auto full = Make(32);
    EXPECT_EQ(ReportCount(), 0u);
    auto frame = Frame(full, 0.0f);
    EXPECT_EQ(Stamp(frame.At(&DigitDisplayFrame::bones).address(), 31), 1.0f);

    // A larger slot shows that nothing is copied past the record's 32 matrices.
    auto big = Make(40, 2 * sizeof(DigitDisplayFrame));
    // The report comes when the controller is built; no frame has run for it yet.
    EXPECT_EQ(ReportCount(), 1u);
    Fill(big->base.slot, 0xAB, 2 * sizeof(DigitDisplayFrame));
    frame = Frame(big, 0.0f);
    // The evaluation counter is shared by both controllers. The first one's constructor made
    // evaluation 1, its frame made none without a clip, and this one's constructor made evaluation
    // 2.
    EXPECT_EQ(Stamp(frame.At(&DigitDisplayFrame::bones).address(), 31), 2.0f);  // its own evaluation
    for (uint32_t i = sizeof(DigitDisplayFrame); i < 2 * sizeof(DigitDisplayFrame); ++i)
        ASSERT_EQ(Load8(frame.address() + i), 0xAB) << i;
}

uint8_t QuitPendingForSideFigure(Guest&) { return 1; }
TITLE_FUNCTION_SYNTHETIC(QuitPendingForSideFigure);

TEST_F(SideFigureTest, WithoutAPoseOrPlayerTheRecordCarriesOnlyTheValues) {
    // Declared outside the block so that the controller outlives the fake: quitting is reported
    // only while it is built, not during the frame below.
    SideFigureControllerPtr c;
    {
        // Built while quitting: neither pose nor player.
        test::LookupSlotFake quit(base(), GuestAddressOf<&IsQuitRequested>(),
                                  &TranslatedEntry<&QuitPendingForSideFigure>);
        c = Make(3);
    }
    ASSERT_EQ(uint32_t(c->pose), 0u);
    c->value = 4.0f;
    Fill(c->base.slot, 0xAB, sizeof(DigitDisplayFrame));
    auto frame = Frame(c, 0.1f);
    EXPECT_EQ(float(frame->value), 4.0f);
    // Without a pose not even the first bone is written, so the fill byte survives while the value
    // is still published.
    EXPECT_EQ(Load8(frame.address() + kBones), 0xAB);
    PlaySideFigureClip(guest(), c, 1);  // no player: nothing to bind
}

}  // namespace
