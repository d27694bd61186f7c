// The overlay: where each kind is placed, the ball marker on a held and a
// loose ball, hidden overlays, a kind without a model and the record limits.

#include <gtest/gtest.h>

#include <string>

#include "generated/default/models/animation_player.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball.h"
#include "generated/default/users/resource_registry.h"
#include "tests/presentation/controller_world.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace ct = title::controller_tuning;
using Record = WeightedModelFrameOf<160>;

// Drives the overlay controller through its virtual update slot and reads back the record it
// publishes. The model lookup and the ball holder query are replaced by fakes that return globals,
// so a test chooses the model and whether the ball is held by setting those globals. Model() has
// to run before Make(), because set-up is where the controller looks its model up and reports one
// that is too large. Frame() then runs one update and returns the buffer behind the controller's
// slot for the checks.
uint32_t g_overlay_model = 0;
// Counts calls, so a test can tell a lookup that was never made from one that returned zero.
int g_model_lookups = 0;
uint32_t FakeFindOverlayModel(Guest&, uint32_t) {
    ++g_model_lookups;
    return g_overlay_model;
}
TITLE_FUNCTION_SYNTHETIC(FakeFindOverlayModel);

// Zero means a loose ball; a test marks the ball as held by storing the address of a blank block
// here.
uint32_t g_ball_holder = 0;
uint32_t FakeOverlayBallHolder(Guest&, uint32_t) { return g_ball_holder; }
TITLE_FUNCTION_SYNTHETIC(FakeOverlayBallHolder);

class OverlayControllerTest : public test::ControllerWorld {
  protected:
    OverlayControllerTest() {
        g_overlay_model = 0;
        g_model_lookups = 0;
        g_ball_holder = 0;
        // The fixture resets the globals before it installs the fakes, so nothing set by an
        // earlier test can answer a call in this one.
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind7>(),
                            &TranslatedEntry<&FakeFindOverlayModel>);
        test::PatchFunction(base(), GuestAddressOf<&GetBallHolder>(),
                            &TranslatedEntry<&FakeOverlayBallHolder>);
    }

    // A model of `materials` materials (all named) and `bones` bones with one clip of `length`.
    uint32_t Model(int32_t materials, int32_t bones, float length = 1.0f) {
        auto model = New<ModelResource>();
        model->skeletons = Skeleton(bones);
        // All materials lie back to back in one block. Each gets its name pointer in the first
        // word and 9 in the second, with names counting up from material0.
        const uint32_t list = Alloc(sizeof(Material) * uint32_t(materials));
        for (int32_t i = 0; i < materials; ++i) {
            Store32(list + sizeof(Material) * uint32_t(i), GuestText("material" + std::to_string(i)));
            Store32(list + sizeof(Material) * uint32_t(i) + 4, 9u);
        }
        model->materialCount = materials;
        model->materials = list;
        // The model has a single clip with a single channel, so the channel's length alone decides
        // when the clip ends.
        auto clip = New<AnimationClip>();
        auto channel = New<AnimationChannel>();
        channel->length = length;
        clip->name = GuestText("play");
        clip->channelCount = 1;
        clip->channels = channel.address();
        model->clipCount = 1;
        model->clips = clip.address();
        // From here on the fake lookup hands out this model; a second call to Model() would
        // replace it for controllers set up later.
        g_overlay_model = model.address();
        return model.address();
    }
    // The slot is attached before set-up and is exactly one record long. The position is fixed at
    // (1.5, 2.5, 3.5), with 4.5 as the fourth value, so a kind that follows its arguments is
    // recognised by those numbers.
    OverlayControllerPtr Make(int32_t kind, int32_t variant, uint8_t loop = 1) {
        OverlayControllerPtr c(
            CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kOverlayControllerName), 0)
                .address());
        c->base.slot = Slot(sizeof(Record));
        SetUpOverlayController(guest(), c, kind, variant, 1.5f, 2.5f, 3.5f, 4.5f, loop);
        return c;
    }
    // Returns the buffer even if the update wrote nothing, so a test that cares must ask Written()
    // as well.
    GuestPtr<Record> Frame(OverlayControllerPtr c, float phase, float dt) {
        CallVirtual(guest(), c.address(), kControllerUpdateSlot, phase, dt);
        return GuestPtr<Record>(Buffer(c->base.slot));
    }
    // A session whose ball record sits at (x, y, height) moving by (vx, vy, vz).
    void Ball(float x, float y, float h, float vx, float vy, float vz) {
        // The record starts with six consecutive floats, position first and velocity after it. The
        // session is reached through a global, so the last store is what makes this ball visible
        // to the controller.
        auto session = New<MatchSession>();
        const uint32_t record = Alloc(kMatchSessionRecordSize);
        const float values[6] = {x, y, h, vx, vy, vz};
        for (uint32_t i = 0; i < 6; ++i) StoreF32(record + 4 * i, values[i]);
        session->ball_state = record;
        session->ball = Alloc(64);
        Store32(kTitleAppMatchSession, session.address());
    }
    // Elements 12 to 14 of the root matrix hold the translation.
    static void ExpectAt(GuestPtr<Record> r, float x, float y, float z, const char* what) {
        EXPECT_FLOAT_EQ(float(r->root.m[12]), x) << what;
        EXPECT_FLOAT_EQ(float(r->root.m[13]), y) << what;
        EXPECT_FLOAT_EQ(float(r->root.m[14]), z) << what;
    }
};

TEST_F(OverlayControllerTest, EachKindIsPlacedByItsRule) {
    Model(2, 3);
    // Read from the tuning data, so the table below follows a tuning change and checks only which
    // value each kind picks.
    const float x1 = LoadF32(ct::kOverlayFirstX), x2 = LoadF32(ct::kOverlaySecondX);
    const float a1 = LoadF32(ct::kOverlayFirstAngle), a2 = LoadF32(ct::kOverlaySecondAngle);
    // Kinds 1, 10 and 12 keep the position passed in. Kinds 2, 5 and 9 use a tuned x and angle,
    // where variant 1 takes the first pair and variants 0 and 7 the second. Kinds 13 and -1 lie
    // outside the known range and stay at the origin. Only kinds 10 and 9 have a mode other than
    // 0.
    const struct {
        int32_t kind, variant;
        float x, y, z, angle;
        int32_t mode;
    } cases[] = {
        {1, 0, 1.5f, 2.5f, 3.5f, 0.0f, 0},  {10, 0, 1.5f, 2.5f, 3.5f, 0.0f, 1},
        {12, 1, 1.5f, 2.5f, 3.5f, 0.0f, 0}, {2, 1, x1, 0.0f, 0.0f, a1, 0},
        {9, 1, x1, 0.0f, 0.0f, a1, 2},      {5, 0, x2, 0.0f, 0.0f, a2, 0},
        {9, 7, x2, 0.0f, 0.0f, a2, 2},      {13, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0},
        {-1, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const auto& k : cases) {
        const std::string what = "kind " + std::to_string(k.kind) + " variant " + std::to_string(k.variant);
        auto c = Make(k.kind, k.variant);
        EXPECT_EQ(int32_t(c->mode), k.mode) << what;
        auto r = Frame(c, 0.0f, 0.1f);
        ExpectAt(r, k.x, k.y, k.z, what.c_str());
        // The expected rotation comes from the same matrix routine, and only the first twelve
        // elements are compared because ExpectAt has already covered the translation.
        auto turn = New<Matrix44>();
        MatrixSetTransform(guest(), turn, MatrixModeRotateY, k.angle, 0.0f, 0.0f);
        for (uint32_t i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ(float(r->root.m[i]), float(turn->m[i])) << what << " " << i;
    }
}

TEST_F(OverlayControllerTest, AKindPastTheNameTableHasNoModelAndPublishesNoBones) {
    Model(2, 3);
    // A model is on offer, so a count of zero shows that kind 13 never asks for one.
    auto c = Make(13, 0);
    EXPECT_EQ(g_model_lookups, 0);
    EXPECT_EQ(uint32_t(c->player), 0u);
    EXPECT_EQ(uint32_t(c->pose), 0u);
    EXPECT_EQ(uint32_t(c->weights), 0u);
    // The step of 5.0 is five times the clip's length, so a clip that was running would have
    // finished.
    auto r = Frame(c, 0.0f, 5.0f);
    EXPECT_TRUE(Written(c->base.slot));
    EXPECT_EQ(int32_t(r->matrixCount), 0);
    EXPECT_EQ(c->finished, 0);
}

TEST_F(OverlayControllerTest, TheBallMarkerSitsOnTheAnchorWhileHeldAndOnTheCarriedBallOtherwise) {
    Model(1, 2);
    Ball(1.0f, 2.0f, 3.0f, 10.0f, 20.0f, 30.0f);
    // Puts the anchor at (7, 8, 9), well away from anything the loose ball formula gives.
    for (uint32_t i = 0; i < 3; ++i) StoreF32(animation_sets::kFigureBoneAnchor + 4 * i, 7.0f + float(i));
    auto c = Make(0, 0);
    // Loose: (x + vx p, height + vz p, -(y + vy p)).
    ExpectAt(Frame(c, 0.5f, 0.01f), 6.0f, 18.0f, -12.0f, "loose");
    // The same controller and phase now give the anchor, so the holder is asked on each update and
    // not remembered from set-up.
    g_ball_holder = Alloc(16);
    ExpectAt(Frame(c, 0.5f, 0.01f), 7.0f, 8.0f, 9.0f, "held");
}

TEST_F(OverlayControllerTest, HiddenItStillRunsItsClipAndFinishesButWritesNothing) {
    Model(2, 3, 1.0f);
    auto c = Make(1, 0);
    SetOverlayControllerVisible(guest(), c, 0);
    Frame(c, 0.0f, 0.5f);
    EXPECT_EQ(IsOverlayControllerFinished(guest(), c), 0);
    Frame(c, 0.0f, 0.49f);  // progress 0.99: past the end threshold
    EXPECT_EQ(IsOverlayControllerFinished(guest(), c), 1);
    EXPECT_FALSE(Written(c->base.slot));
    SetOverlayControllerVisible(guest(), c, 1);
    // Showing it again brings the writes back with all three bones, while the finished flag stays
    // set.
    auto r = Frame(c, 0.0f, 0.1f);
    EXPECT_TRUE(Written(c->base.slot));
    EXPECT_EQ(int32_t(r->matrixCount), 3);
    EXPECT_EQ(IsOverlayControllerFinished(guest(), c), 1);
}

TEST_F(OverlayControllerTest, WithTheGateNotOneNothingRuns) {
    Model(2, 3);
    auto c = Make(1, 0);
    // Gate 2 is tried as well as 0 because the update must compare with exactly one, not merely
    // with nonzero.
    for (int32_t gate : {0, 2}) {
        SetGate(gate);
        Frame(c, 0.0f, 5.0f);
        EXPECT_FALSE(Written(c->base.slot)) << gate;
        EXPECT_EQ(c->finished, 0) << gate;
    }
}

TEST_F(OverlayControllerTest, AModelBeyondTheRecordIsReportedAndCopiedOnlyAsFarAsItHolds) {
    // 170 bones exceed the 160 the record has room for, and 40 materials are too many as well;
    // each excess makes its own report during set-up.
    Model(40, 170);
    const size_t before = ReportCount();
    auto c = Make(1, 0);
    EXPECT_EQ(ReportCount(), before + 2);  // materials and bones
    // Make() attached a slot of exactly one record, so it is swapped for one with 64 spare bytes.
    // Everything is filled with 0xAB, and a copy that ran past the record would show in the tail.
    const uint32_t slot = Slot(sizeof(Record) + 64);
    c->base.slot = slot;
    Fill(slot, 0xAB, sizeof(Record) + 64);
    auto r = Frame(c, 0.0f, 0.1f);
    EXPECT_EQ(int32_t(r->matrixCount), 160);
    EXPECT_FLOAT_EQ(float(r->weights[31]), 1.0f);
    // The last bone that fits carries the stamp of the latest pose evaluation, so the copy is cut
    // at the limit and not abandoned earlier.
    EXPECT_EQ(Stamp(r.At(&Record::bones).address(), 159), float(test::g_pose_evaluations));
    for (uint32_t i = sizeof(Record); i < sizeof(Record) + 64; ++i)
        ASSERT_EQ(Load8(r.address() + i), 0xAB) << i;
}

}  // namespace
