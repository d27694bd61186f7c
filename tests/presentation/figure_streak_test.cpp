// The figure's streak: shown while the player's action runs, its length
// ramping in and out; the anchor trails on one side of bone A only; close
// bones point straight up; after the action a flagged player's streak fades
// with its colour falling over the last part, an unflagged one goes off at once.

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/figure_data.h"
#include "generated/default/render/objects/textured_band_object.h"
#include "tests/presentation/figure_world.h"

namespace {

using namespace title;
namespace as = title::animation_sets;
namespace fdata = title::figure_data;

class FigureStreakTest : public test::FigureWorld {
  protected:
    FigureStreakTest() {
        rec->playerSlot = 0;
        rec->markerSide = 0;
        // Offsets lie flat, so their direction is exactly that of the figure's move.
        StoreF32(fdata::kStreakLift, 0.0f);
        StoreF32(fdata::kStreakLength, 0.6f);
        StoreF32(fdata::kStreakRampIn, 0.25f);
        StoreF32(fdata::kStreakRampOut, 0.25f);
        StoreF32(fdata::kActiveBackOff, 0.05f);
        StoreF32(fdata::kFadeTime, 0.5f);
        StoreF32(fdata::kFadeColourPart, 0.5f);
        // Bone points in world units as they stand.
        StoreF32(fdata::kFigureScale, 1.0f);
        match->attack_direction = -1.0f;  // the anchor may trail at larger x than point A
    }
    GuestPtr<TexturedBandFrame> Band() const { return GuestPtr<TexturedBandFrame>(Buffer(c->streakSlot)); }
    int32_t State() const { return Band()->mode; }
    float Offset(int i) const { return Band()->offset[i]; }
    // The band's pointB holds the streak's bone A point.
    float PointA(int i) const { return Band()->pointB[i]; }
    test::FigureFakes& fakes = test::Fakes();
};

TEST_F(FigureStreakTest, TheOffsetStartsAtZeroAndIsStreakLengthLongBetweenTheRamps) {
    fakes.actionTime = 1.0f;
    Frame(0.0f, 0.5f);
    EXPECT_EQ(State(), fdata::kStreakShown);
    EXPECT_EQ(uint32_t(Band()->colour), 0xFFFFFFFFu);
    EXPECT_EQ(Offset(0), 0.0f);
    EXPECT_EQ(Offset(1), 0.0f);
    EXPECT_EQ(Offset(2), 0.0f);

    // Half way through the action the figure has moved one unit down x.
    rec->x = -1.0f;
    Frame(0.0f, 0.5f);
    EXPECT_EQ(float(c->actionTime), 0.5f);
    EXPECT_EQ(Offset(0), -0.6f);
    EXPECT_EQ(Offset(1), 0.0f);
    EXPECT_EQ(Offset(2), 0.0f);
    EXPECT_EQ(Offset(3), 1.0f);

    // Into the last quarter the length ramps out with the time left.
    Frame(0.0f, 0.3f);
    EXPECT_NEAR(Offset(0), -0.6f * 0.2f / 0.25f, 1e-6f);
}

TEST_F(FigureStreakTest, AnAnchorOnTheWrongSideOfPointAJumpsToIt) {
    struct Case {
        uint8_t possession;
        float move;
        float offset;
    };
    // With possession the anchor may lie at larger x; without it, at smaller x.
    const Case cases[] = {{1, -1.0f, -0.6f}, {1, 1.0f, 0.0f}, {0, 1.0f, 0.6f}, {0, -1.0f, 0.0f}};
    fakes.actionTime = 1.0f;
    for (const Case& k : cases) {
        team->has_possession = k.possession;
        rec->x = 0.0f;
        c->actionTime = -1.0f;  // a new action anchors at point A
        Frame(0.0f, 0.5f);
        rec->x = k.move;
        Frame(0.0f, 0.5f);
        EXPECT_EQ(Offset(0), k.offset) << int(k.possession) << " " << k.move;
        EXPECT_EQ(float(c->anchor[0]), k.offset == 0.0f ? k.move : 0.0f);
    }
}

TEST_F(FigureStreakTest, BonesCloserThanTheMinimumPointStraightUp) {
    struct Case {
        float bx, by;
        float ax, ay;  // point A after the back-off
    };
    const Case cases[] = {{0.0f, 1.0f, 0.0f, 1.0f - 0.05f}, {1.0f, 1.0f, -0.05f, 1.0f}};
    fakes.actionTime = 1.0f;
    for (const Case& k : cases) {
        fakes.bones[2] = {k.bx, k.by, 0.0f};
        Frame(0.0f, 0.1f);
        EXPECT_FLOAT_EQ(PointA(0), k.ax);
        EXPECT_FLOAT_EQ(PointA(1), k.ay);
        EXPECT_FLOAT_EQ(PointA(2), 0.0f);
    }
}

TEST_F(FigureStreakTest, WithoutTheLeadingFlagTheStreakGoesOffAsTheActionEnds) {
    fakes.actionTime = 1.0f;
    Frame(0.0f, 0.5f);
    fakes.actionTime = 0.0f;
    Frame(0.0f, 0.1f);
    EXPECT_EQ(State(), fdata::kStreakOff);
    EXPECT_EQ(float(c->streakTimer), -1.0f);
    EXPECT_EQ(float(c->actionTime), -1.0f);

    // No player at all: off too.
    rec->playerSlot = -1;
    fakes.actionTime = 1.0f;
    Frame(0.0f, 0.1f);
    EXPECT_EQ(State(), fdata::kStreakOff);
}

TEST_F(FigureStreakTest, TheFadeColourStaysUnsetUntilItsPartThenItsFirstComponentFalls) {
    player->byte0 = 1;
    fakes.actionTime = 1.0f;
    Frame(0.0f, 0.1f);
    fakes.actionTime = 0.0f;
    // Fade time 0.5 with the colour share 0.5: the colour starts at 0.25 left.
    std::vector<uint32_t> colours;
    for (int frame = 0; frame < 6; ++frame) {
        Frame(0.0f, 0.1f);
        EXPECT_EQ(State(), fdata::kStreakFading) << frame;
        colours.push_back(Band()->colour);
    }
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x12345678u, 0x12345678u,
                                              0x12345678u}));
    ASSERT_EQ(fakes.packed.size(), 3u);
    const float first[] = {0.8f, 0.4f, 0.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(fakes.packed[i][0], first[i], 1e-5f) << i;
        for (int k = 1; k < 4; ++k) EXPECT_EQ(fakes.packed[i][size_t(k)], 1.0f);
    }
    EXPECT_EQ(int32_t(c->fadeFrames), 6);
    // A new action ends the fade.
    fakes.actionTime = 1.0f;
    Frame(0.0f, 0.1f);
    EXPECT_EQ(State(), fdata::kStreakShown);
    EXPECT_EQ(float(c->streakTimer), -1.0f);
    EXPECT_EQ(int32_t(c->fadeFrames), 0);
}

TEST_F(FigureStreakTest, AStreakBoneMissingFromTheSkeletonKeepsTheStreakOff) {
    Store32(as::kFigureBoneIndices + 8, 0xFFFFFFFFu);
    fakes.actionTime = 1.0f;
    Frame(0.0f, 0.1f);
    ASSERT_TRUE(Written(c->streakSlot));
    EXPECT_EQ(State(), fdata::kStreakOff);
    EXPECT_EQ(float(c->actionTime), -1.0f);
}

}  // namespace
