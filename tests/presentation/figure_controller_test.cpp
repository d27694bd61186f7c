// The on-court figure: nothing runs with the gate closed, a clip rebinds only
// on a new index (keeping the phase when asked), the marker code follows the
// player's side, motion and the play-state phase, the render record and the
// side model get the figure's values, and broken figures write no more than
// their records hold.

#include <gtest/gtest.h>

#include "generated/default/presentation/controller_tuning.h"

#include <string>

#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/system_services.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/render/model_object_frames.h"
#include "tests/presentation/figure_world.h"
#include "tests/support/lookup_slot_fake.h"

namespace {

using namespace title;
namespace as = title::animation_sets;

// Adds to the figure world a fixed animation step and short ways to reach the results. With the
// step at 1.0, a clip's time grows by rate times frame time, so expected times can be worked out
// by hand.
class FigureControllerTest : public test::FigureWorld {
  protected:
    // The expectations count in the controller's own steps.
    FigureControllerTest() { StoreF32(title::controller_tuning::kFigureAnimationStep, 1.0f); }
    AnimationPlayerPtr Player() const { return AnimationPlayerPtr(c->player); }
    // Reads the buffer behind the figure's render slot. The content means something only after a
    // frame has written it, so tests that expect no write check Written instead.
    GuestPtr<PlayerFigureFrame> Record() const { return GuestPtr<PlayerFigureFrame>(Buffer(c->base.slot)); }
    // The word is read as signed because -1 stands for a side without a mark.
    int32_t Mark(int32_t side) const { return int32_t(Load32(as::kFigureSideMarks + 4 * uint32_t(side))); }
    test::FigureFakes& fakes = test::Fakes();
};

TEST_F(FigureControllerTest, WithTheGateNotOneNoSlotIsWrittenAndNothingAdvances) {
    rec->clipIndex = 3;
    rec->playerSlot = 0;
    rec->markerSide = 0;
    const uint32_t bound = uint32_t(Player()->clip);
    // Tries a value on each side of 1, so a check that merely asked for a nonzero gate would fail
    // on 2.
    for (int32_t gate : {0, 2}) {
        SetGate(gate);
        Frame(0.5f, 0.5f);
        EXPECT_FALSE(Written(c->base.slot)) << gate;
        EXPECT_FALSE(Written(c->streakSlot)) << gate;
    }
    EXPECT_EQ(uint32_t(Player()->clip), bound);
    EXPECT_EQ(float(Player()->time), 0.0f);
    EXPECT_EQ(test::g_pose_evaluations, 0);
    // The record names a valid slot and marker side, so with the gate open this frame could have
    // set the mark.
    EXPECT_EQ(Mark(0), -1);
    EXPECT_TRUE(fakes.handOffs.empty());
}

TEST_F(FigureControllerTest, AClipRebindsOnlyOnANewIndexAndKeepsThePhaseWhenAsked) {
    rec->clipIndex = 1;  // 8 long
    rec->clipRate = 1.0f;
    Frame(0.0f, 1.0f);
    EXPECT_EQ(uint32_t(Player()->clip), set1[1]);
    // The new clip starts at 0 and is advanced in the same frame: 0 + 1.0 * 1.0.
    EXPECT_EQ(float(Player()->time), 1.0f);
    EXPECT_EQ(int32_t(c->currentClip), 1);

    // The same index runs on; the record's rate only counts on a change.
    rec->clipRate = 3.0f;
    Frame(0.0f, 1.0f);
    EXPECT_EQ(uint32_t(Player()->clip), set1[1]);
    // 1.0 + 1.0 * 1.0 at the old rate; had the new rate of 3.0 been taken up, the time would be
    // 4.0.
    EXPECT_EQ(float(Player()->time), 2.0f);

    // Clip 2 (12 long) at the phase clip 1 had reached (2/8), at the new rate.
    rec->clipIndex = 2;
    rec->keepPhase = 1;
    Frame(0.0f, 0.5f);
    EXPECT_EQ(uint32_t(Player()->clip), set1[2]);
    // Clip 1 stood at 2.0 of 8, a phase of 0.25. That is 3.0 in a clip of 12, and the frame adds
    // 3.0 * 0.5, which gives 4.5.
    EXPECT_EQ(float(Player()->time), 12.0f * 0.25f + 3.0f * 0.5f);

    // Without keepPhase the new clip starts at its beginning.
    rec->clipIndex = 3;
    rec->keepPhase = 0;
    rec->clipRate = 1.0f;
    Frame(0.0f, 0.5f);
    EXPECT_EQ(uint32_t(Player()->clip), set1[3]);
    EXPECT_EQ(float(Player()->time), 0.5f);

    // A negative index keeps the clip.
    rec->clipIndex = -1;
    Frame(0.0f, 0.5f);
    EXPECT_EQ(uint32_t(Player()->clip), set1[3]);
    // Time still runs under a negative index: 0.5 + 0.5 at the rate already held.
    EXPECT_EQ(float(Player()->time), 1.0f);
}

// The frame time is 0 in these frames, so the usual advance adds nothing and only the first
// argument can move the clip. Clip 50 gains 0.25 in each frame, while clip 49 is still at 0 after
// two.
TEST_F(FigureControllerTest, ClipFiftyStepsByTheExtrapolationTimeOnceMoreEachFrame) {
    rec->clipIndex = 50;
    rec->clipRate = 1.0f;
    Frame(0.25f, 0.0f);
    EXPECT_EQ(uint32_t(Player()->clip), set1[50]);
    EXPECT_EQ(float(Player()->time), 0.25f);
    Frame(0.25f, 0.0f);
    EXPECT_EQ(float(Player()->time), 0.5f);

    rec->clipIndex = 49;
    Frame(0.25f, 0.0f);
    Frame(0.25f, 0.0f);
    EXPECT_EQ(float(Player()->time), 0.0f);
}

// One row of the marker table. Rows are filled by position, so a field added or moved here shifts
// the values of each row below.
struct MarkerCase {
    const char* name;
    int32_t playerSlot;
    int32_t markerSide;
    uint8_t showAnchor;
    uint8_t forceMarker4;
    uint32_t moving;
    float height;
    int32_t phase;
    int32_t teamSide;
    int32_t otherMark;  // preset word of the other marker side
    uint32_t code;
    int32_t mark;  // the figure's side mark after the frame
    size_t handOffs;
};

class FigureMarkerCodes : public FigureControllerTest, public testing::WithParamInterface<MarkerCase> {};

TEST_P(FigureMarkerCodes, FollowTheSideMotionAndPhase) {
    const MarkerCase& k = GetParam();
    rec->playerSlot = k.playerSlot;
    rec->markerSide = k.markerSide;
    rec->showAnchor = k.showAnchor;
    rec->forceMarker4 = k.forceMarker4;
    rec->height = k.height;
    fakes.moving = k.moving;
    play_state->phase = k.phase;
    team->side = k.teamSide;
    // Marker side 1 owns word 1, and any other value falls back to word 0. For sides -1 and 2 the
    // check on the mark thus shows that word 0 was left at -1.
    const int32_t own = k.markerSide == 1 ? 1 : 0;
    // The preset goes to the other side's word, since the code for marker side 1 depends on what
    // side 0 has marked.
    Store32(as::kFigureSideMarks + 4 * uint32_t(1 - own), uint32_t(k.otherMark));
    Frame(0.0f, 0.1f);
    ASSERT_TRUE(Written(c->base.slot));
    EXPECT_EQ(uint32_t(Record()->markerKind), k.code);
    EXPECT_EQ(Mark(own), k.mark);
    EXPECT_EQ(fakes.handOffs.size(), k.handOffs);
}

// A still, grounded figure in phase 3 gets code 2 for team side 1 and code 1 for team side 0, and
// its mark takes the team side. Moving, a height of 0.5 or phase 1 turns the code to 0 and leaves
// the mark at -1, but the hand-off still happens. On marker side 1 with team side 0, an other mark
// of 0 is equal and gives code 3, while 1 differs and gives code 1. Forcing gives 4 without a
// mark, and only with a valid marker side.
INSTANTIATE_TEST_SUITE_P(
    Markers, FigureMarkerCodes,
    testing::Values(MarkerCase{"SideOne", 0, 0, 0, 0, 0, 0.0f, 3, 1, -1, 2, 1, 1},
                    MarkerCase{"SideZero", 0, 0, 0, 0, 0, 0.0f, 3, 0, -1, 1, 0, 1},
                    MarkerCase{"Moving", 0, 0, 0, 0, 1, 0.0f, 3, 1, -1, 0, -1, 1},
                    MarkerCase{"Airborne", 0, 0, 0, 0, 0, 0.5f, 3, 1, -1, 0, -1, 1},
                    MarkerCase{"PhaseOne", 0, 0, 0, 0, 0, 0.0f, 1, 1, -1, 0, -1, 1},
                    MarkerCase{"SideOneMarkEqualsSideZeros", 0, 1, 0, 0, 0, 0.0f, 3, 0, 0, 3, 0, 1},
                    MarkerCase{"SideOneMarkDiffers", 0, 1, 0, 0, 0, 0.0f, 3, 0, 1, 1, 0, 1},
                    MarkerCase{"ForcedFourEvenWhenMoving", 0, 0, 0, 1, 1, 0.0f, 3, 1, -1, 4, -1, 1},
                    MarkerCase{"ForcedFourNeedsAMarkerSide", 0, -1, 1, 1, 0, 0.0f, 3, 1, -1, 2, -1, 0},
                    MarkerCase{"AnchorWithoutMarkerSide", 0, -1, 1, 0, 0, 0.0f, 3, 0, -1, 1, -1, 0},
                    MarkerCase{"NoMarkerSideNoAnchor", 0, -1, 0, 0, 0, 0.0f, 3, 1, -1, 0, -1, 0},
                    MarkerCase{"NoPlayerSlot", -1, 0, 1, 0, 0, 0.0f, 3, 1, -1, 0, -1, 0},
                    MarkerCase{"MarkerSideTwoCountsAsNone", 0, 2, 0, 0, 0, 0.0f, 3, 1, -1, 0, -1, 0}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST_F(FigureControllerTest, AMarkerSideAboveOneIsReportedAndWritesNoMark) {
    rec->playerSlot = 0;
    rec->markerSide = 2;
    rec->forceMarker4 = 1;
    // There are two mark words, at offsets 0 and 4. Side 2 would land on offset 8, so that word is
    // saved to show it is not touched.
    const uint32_t beyond = Load32(as::kFigureSideMarks + 8);
    Frame(0.0f, 0.1f);
    // At least one report is asked for, because a frame may check the side more than once.
    EXPECT_GE(ReportCount(), 1u);
    EXPECT_EQ(Load32(as::kFigureSideMarks + 8), beyond);
    EXPECT_EQ(int32_t(Record()->controlIndex), -1);
    // The code stays 0 although marker 4 is forced, so a side out of range counts as none.
    EXPECT_EQ(uint32_t(Record()->markerKind), 0u);
}

TEST_F(FigureControllerTest, TheRecordAndTheSideModelGetTheFiguresValues) {
    rec->x = 2.0f;
    rec->y = 3.0f;
    rec->height = 0.0f;
    rec->vx = 1.0f;
    rec->vy = -2.0f;
    rec->vheight = 4.0f;
    rec->facing = 0.75f;
    rec->playerSlot = 0;
    rec->markerSide = 1;
    rec->renderFlag = 1;
    c->sharedRecordIndex = 3;
    // Shared record 3 sits three record sizes into the block. Its 0.625 must reach both the render
    // record and the hand-off's fade.
    GuestPtr<SharedRecord28>(fakes.stats + 3 * sizeof(SharedRecord28))->value0 = 0.625f;
    player->byte0 = 1;
    fakes.boost = 1;
    Frame(0.5f, 0.1f);

    const auto r = Record();
    // The position is moved on by velocity times 0.5: x is 2 + 1 * 0.5 = 2.5 and height is 0 + 4 *
    // 0.5 = 2. The court's y is 3 - 2 * 0.5 = 2 and is stored negated as the third component.
    EXPECT_EQ(float(r->position[0]), 2.5f);
    EXPECT_EQ(float(r->position[1]), 2.0f);
    EXPECT_EQ(float(r->position[2]), -2.0f);
    EXPECT_EQ(float(r->position[3]), 1.0f);
    EXPECT_EQ(float(r->heading), 0.75f);
    EXPECT_EQ(int32_t(r->controlIndex), 1);
    EXPECT_EQ(r->markerPart, 0);
    EXPECT_EQ(float(r->sharedValue), 0.625f);
    EXPECT_EQ(float(r->one), 1.0f);
    EXPECT_EQ(r->renderFlag, 1);
    // The stamp equals the number of pose evaluations so far, which shows that the copied bones
    // come from the latest one.
    EXPECT_EQ(Stamp(r.At(&PlayerFigureFrame::bones).address(), 2), float(test::g_pose_evaluations));

    ASSERT_EQ(fakes.handOffs.size(), 1u);
    const test::HandOff& h = fakes.handOffs[0];
    EXPECT_EQ(h.side, 1);
    EXPECT_EQ(h.x, 2.5f);
    // The side model is put at height 0, although the figure's own record has 2.0.
    EXPECT_EQ(h.y, 0.0f);
    EXPECT_EQ(h.z, -2.0f);
    EXPECT_EQ(h.w, 1.0f);
    EXPECT_EQ(h.spare, 1u);
    EXPECT_EQ(h.fade, 0.625f);
    EXPECT_EQ(h.trigger, 1u);
    EXPECT_EQ(h.reference, 1.0f);
}

TEST_F(FigureControllerTest, AHeldBallPublishesTheAnchorBoneUnlessTheBoneIsMissing) {
    rec->x = 1.0f;
    rec->y = 2.0f;
    rec->height = 3.0f;
    rec->showAnchor = 1;
    Frame(0.0f, 0.1f);
    // Identity bones at the origin: the anchor is the figure's render point.
    EXPECT_EQ(LoadF32(as::kFigureBoneAnchor), 1.0f);
    EXPECT_EQ(LoadF32(as::kFigureBoneAnchor + 4), 3.0f);
    EXPECT_EQ(LoadF32(as::kFigureBoneAnchor + 8), -2.0f);

    // All bits set is index -1, a missing bone. Moving x to 9 makes a wrong write visible: the
    // anchor must keep its old 1.0 while the render record is still written.
    Store32(as::kFigureBoneIndices, 0xFFFFFFFFu);
    rec->x = 9.0f;
    Frame(0.0f, 0.1f);
    EXPECT_EQ(LoadF32(as::kFigureBoneAnchor), 1.0f);
    EXPECT_TRUE(Written(c->base.slot));
}

TEST_F(FigureControllerTest, APoseOfMoreThan130BonesIsReportedAndCopiesOnly130) {
    // The skeleton is replaced before the figure is made, because the pose takes its bone count
    // when it is built.
    Store32(as::kFigureSkeleton, Skeleton(131));
    auto slot = New<PlayerSlot>();
    slot->state = rec.address();
    c = Make(slot.address());
    ASSERT_EQ(int32_t(SkeletonPosePtr(c->pose)->boneCount), 131);
    // The fill runs 64 bytes past the record, so a copy of bone 131 would overwrite bytes that are
    // checked below.
    Fill(c->base.slot, 0xAB, sizeof(PlayerFigureFrame) + 64);
    // Reports from building the figure are dropped here, so the count below belongs to the frame
    // alone.
    ClearReports();
    Frame(0.0f, 0.1f);
    EXPECT_GE(ReportCount(), 1u);
    const auto r = Record();
    // The buffer held 0xAB throughout, so these values show that the rest of the record is written
    // even when the bones are cut short.
    EXPECT_EQ(float(r->one), 1.0f);
    EXPECT_EQ(uint32_t(r->markerKind), 0u);
    // Index 129 is the last of the 130 bones that fit.
    EXPECT_EQ(Stamp(r.At(&PlayerFigureFrame::bones).address(), 129), float(test::g_pose_evaluations));
    const uint8_t* past = GuestToHost(Buffer(c->base.slot) + sizeof(PlayerFigureFrame));
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(past[i], 0xAB) << i;
}

uint8_t FigQuitPending(Guest&) { return 1; }
TITLE_FUNCTION_SYNTHETIC(FigQuitPending);

TEST_F(FigureControllerTest, AFigureBuiltWhileQuittingIsSkipped) {
    // The quit fake lives only in the inner block. By the time of the update no quit is pending,
    // so the skip has to come from the missing player and not from the quit query.
    FigureControllerPtr quitting;
    {
        test::LookupSlotFake quit(base(), GuestAddressOf<&IsQuitRequested>(),
                                  &TranslatedEntry<&FigQuitPending>);
        auto slot = New<PlayerSlot>();
        slot->state = rec.address();
        quitting = Make(slot.address());
    }
    ASSERT_EQ(uint32_t(quitting->player), 0u);
    rec->clipIndex = 2;
    // The update goes through the vtable of the quitting figure itself, with a valid clip index in
    // its record, so a figure that had been built in full would have a clip to bind.
    CallVirtual(guest(), quitting.address(), kControllerUpdateSlot, 0.0f, 0.1f);
    EXPECT_FALSE(Written(quitting->base.slot));
    EXPECT_FALSE(Written(quitting->streakSlot));
}

}  // namespace
