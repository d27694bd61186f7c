// The figure group: its eight figures, the random clip restarts that follow the
// presentation's mood word, the bone blocks it publishes, the shared clip
// table, and the side model's constructor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "generated/default/app/pointer_array.h"
#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/system_services.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/side_model_controller.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/render_fixture.h"

namespace {

using namespace title;
namespace fgd = title::figure_group_data;

// Reads the constant from guest memory on each call, so an expectation worked out after a test has
// overwritten a constant with StoreF32 uses the new value.
float FigureConst(uint32_t constant) { return LoadF32(constant); }

// The C run time's generator, drawn beside the title's to know what it drew.
struct ReferenceRandom {
    // Must start from the same seed as crt::Srand. Equal next draws from both generators then show
    // that the title drew as many numbers as the test replayed.
    uint32_t state;
    int32_t Rand() {
        // The unsigned arithmetic wraps modulo 2^32. The draw is bits 16 to 30 of the new state,
        // so it lies in 0 to 32767. From seed 1 the state becomes 2745024 and the draw is 41.
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 0x7FFF);
    }
    // Costs exactly one draw, which matters wherever a test counts draws.
    float Unit() { return float(Rand()) * FigureConst(effects_data::kRandomScale); }
};

// What one restart of a slot should do, drawn from the reference generator.
struct ExpectedRestart {
    // -1 is also the table's mark for an empty cell, so Expect keeps drawing while it stands here.
    int32_t clip = -1;
    float offset = 0;  // the player time right after the restart
    float timer = 0;
};

class FigureGroupTest : public test::RenderFixture {
  protected:
    static constexpr uint32_t kSeed = 20261217;

    // The skeleton and the clip table go into their globals before Create, because the figures'
    // poses take their definition from kFigureSkeleton. The held event timer starts at zero, so no
    // special clip draw happens unless a test raises it.
    FigureGroupTest() {
        Store32(render_manager_data::kRenderManagerGlobal, manager.address());
        Store32(fgd::kFigureSkeleton, Skeleton(3));
        const auto clips = New<PointerArray>();
        InitPointerArray(guest(), clips, fgd::kClipCount);
        for (int32_t i = 0; i < fgd::kClipCount; ++i) {
            clip_[i] = New<AnimationClip>().address();  // empty: the player only counts time
            SetPointerArrayAt(guest(), clips, i, clip_[i]);
        }
        Store32(fgd::kPresentationClipTable, clips.address());
        Store32(feed_data::kPresentationMood, 2);
        StoreF32(feed_data::kHeldEventTimer, 0.0f);
        c_ = Create();
        // 20480 bytes are eight blocks of 2560, one per figure, and each block holds 40 matrices
        // of 64 bytes.
        c_->base.slot = AllocateRenderSlot(guest(), table, 20480);
    }

    // A skeleton of root bones whose rest matrix floats count up from 1000 x bone.
    uint32_t Skeleton(int32_t bones) {
        const auto def = New<SkeletonDefinition>();
        def->boneCount = bones;
        const uint32_t array = Alloc(sizeof(BoneDefinition) * uint32_t(bones) + 4);
        for (int32_t i = 0; i < bones; ++i) {
            const BoneDefinitionPtr bone(array + sizeof(BoneDefinition) * uint32_t(i));
            // With no parent, a bone's world matrix is its own rest matrix, so the copied floats
            // can be predicted directly.
            bone->parent = -1;
            bone->rest = Alloc(64);
            // Float j of bone i is 1000 * i + j, so a value names its own place: 2001 is float 1
            // of bone 2.
            for (uint32_t j = 0; j < 16; ++j) StoreF32(bone->rest + 4 * j, 1000.0f * float(i) + float(j));
            bone->matrixKind = kFullMatrixKind;
        }
        def->bones = array;
        return def.address();
    }
    AnimatedPresentationControllerPtr Create() {
        // The block comes from the tracked heap so that a destroy call with flag 1 can give it
        // back and the byte count balances.
        const uint32_t block = AllocTracked(guest(), kAnimatedPresentationControllerSize);
        return AnimatedPresentationControllerPtr(
            CreateAnimatedPresentationController(guest(), PresentationControllerPtr(block)).address());
    }
    AnimatedPoseSlotPtr Slot(int32_t k) {
        // Steps k whole slots from the start of the array without a range check, so k must stay
        // below kAnimatedPoseSlots.
        return AnimatedPoseSlotPtr(c_.address() + offsetof(AnimatedPresentationController, slots)) + k;
    }
    AnimationPlayerPtr Player(int32_t k) { return AnimationPlayerPtr(Slot(k)->player); }
    // Writes one row of the choice table, which is stored row after row in 32-bit cells. The row
    // must have at least kClipChoiceColumns entries, since row[i] is not checked. A -1 marks a
    // cell without a clip.
    void SetRow(int32_t level, std::vector<int32_t> row) {
        for (int32_t i = 0; i < fgd::kClipChoiceColumns; ++i)
            Store32(fgd::kClipChoiceTable + 4 * uint32_t(fgd::kClipChoiceColumns * level + i),
                    uint32_t(row[i]));
    }
    void SetAllRows(std::vector<int32_t> row) {
        for (int32_t level = 0; level < fgd::kClipChoiceRows; ++level) SetRow(level, row);
    }
    // Through the class table, as the presentation's per-frame pass calls it.
    void Update(float dt) { CallVirtual(guest(), c_.address(), kControllerUpdateSlot, 9.0f, dt); }

    // The restart the title should make at `level`, drawn from `r`.
    ExpectedRestart Expect(ReferenceRandom& r, int32_t level) {
        // Levels past the table use its last row. The special clip test further down still looks
        // at the unclamped level.
        const int32_t row = std::min(level, fgd::kClipChoiceRows - 1);
        ExpectedRestart out;
        // Each empty cell costs another draw, so the number of draws depends on the row. A row of
        // nothing but -1 would loop here forever; the test for such a row works out its
        // expectation by hand.
        while (out.clip == -1) {
            // The remainder binds before the addition, so the draw picks one of five columns
            // inside the chosen row.
            const uint32_t cell =
                fgd::kClipChoiceTable + 4 * uint32_t(fgd::kClipChoiceColumns * row + r.Rand() % 5);
            out.clip = int32_t(Load32(cell));
        }
        // The chance is drawn last in the condition, so a draw is used up only at level 0 with the
        // held timer above the floor. Reordering the operands would shift every later number of
        // the reference.
        if (level == 0 && FigureConst(feed_data::kHeldEventTimer) > FigureConst(fgd::kFloor) &&
            r.Unit() < FigureConst(fgd::kSpecialClipChance))
            out.clip = fgd::kSpecialClip;
        // The clip offset is drawn before the timer. Swapping the two would exchange their random
        // numbers.
        const float r1 = r.Unit();
        // The results are compared exactly, so the grouping matters: the draw is multiplied by the
        // range first and by the time scale second, each product with its own rounding.
        out.offset = 0.0f + FigureConst(fgd::kClipTimeScale) * (r1 * FigureConst(fgd::kTimerRange));
        // The fused form rounds once, after the addition. A separate multiply and add can differ
        // in the last bit and fail the exact comparison.
        out.timer = std::fma(r.Unit(), FigureConst(fgd::kTimerRange), FigureConst(fgd::kTimerMinimum));
        return out;
    }
    // The timer is passed apart from the expected restart because the two can differ. A figure
    // restarted by a mood rise has dt taken off its new timer in the same update, while one whose
    // timer ran out keeps the full new timer. The player's time has moved on by dt times the time
    // scale in both cases.
    void ExpectRestarted(int32_t k, const ExpectedRestart& e, float dt, float timer) {
        EXPECT_EQ(uint32_t(Player(k)->clip), clip_[e.clip]) << "slot " << k;
        EXPECT_EQ(float(Player(k)->time), e.offset + dt * FigureConst(fgd::kClipTimeScale)) << "slot " << k;
        EXPECT_EQ(float(Slot(k)->timer), timer) << "slot " << k;
    }
    // The low byte of the slot handle is its index in the render table, and write_bank picks the
    // buffer currently written.
    uint32_t Buffer() { return table->buffers[table->write_bank][c_->base.slot & 0xFF]; }

    // Clip addresses by clip number, so a test can turn an expected choice into the pointer the
    // player should hold.
    uint32_t clip_[fgd::kClipCount] = {};
    AnimatedPresentationControllerPtr c_;
};

TEST_F(FigureGroupTest, EachFigureHasAPoseOnTheSharedSkeletonAndAPlayerAndAllGoWithTheController) {
    // Taken after the fixture has made its own controller, so the balance at the end concerns just
    // the second one.
    const uint32_t before = heap().bytes_in_use();
    const AnimatedPresentationControllerPtr c = Create();
    EXPECT_EQ(uint32_t(c->base.vtable), kAnimatedPresentationControllerVtable);
    // -1 lies below the lowest level, 0, and stands until the first update stores the mood.
    EXPECT_EQ(int32_t(c->seenLevel), -1);
    for (const AnimatedPoseSlot& slot : c->slots) {
        const SkeletonPosePtr pose(slot.pose);
        const AnimationPlayerPtr player(slot.player);
        ASSERT_TRUE(pose && player);
        EXPECT_EQ(uint32_t(pose->definition), Load32(fgd::kFigureSkeleton));
        EXPECT_EQ(uint32_t(player->pose), pose.address());
        EXPECT_EQ(uint32_t(player->weights), 0u);
        EXPECT_EQ(player->noWrap, 0u);
        // A timer that starts at the floor has already run out, which is why the first update
        // restarts every figure.
        EXPECT_EQ(float(slot.timer), FigureConst(fgd::kFloor));
        EXPECT_EQ(int32_t(slot.level), 2);
    }
    // Flag 1 asks for the controller's block to be freed too. The heap must then be back at its
    // starting count, with every pose and player gone.
    CallVirtual(guest(), c.address(), kControllerDestroySlot, 1u);
    EXPECT_EQ(heap().bytes_in_use(), before);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(FigureGroupTest, FiguresWhoseAllocationsFailedAreSkippedAndDestroyCleanly) {
    // Allocated while the main heap is still installed, so the controller's own block does not use
    // up the small heap's room.
    const uint32_t block = AllocTracked(guest(), kAnimatedPresentationControllerSize);
    // Room for the list node and one pose on no skeleton: slot 0 gets a pose but no player.
    Store32(fgd::kFigureSkeleton, 0);
    tern::memory::GuestHeap tiny(memory(), Alloc(0x200), 16 + 96);
    tern::memory::GuestHeap* main_heap = crt::InstalledHeap();
    crt::InstallHeap(&tiny);
    c_ = AnimatedPresentationControllerPtr(
        CreateAnimatedPresentationController(guest(), PresentationControllerPtr(block)).address());
    // The main heap must be back before the render slot below is allocated, or that allocation
    // would also meet the exhausted heap.
    crt::InstallHeap(main_heap);
    EXPECT_NE(uint32_t(Slot(0)->pose), 0u);
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) EXPECT_EQ(uint32_t(Slot(k)->player), 0u);
    c_->base.slot = AllocateRenderSlot(guest(), table, 20480);

    crt::Srand(kSeed);
    Update(0.25f);
    // A generator from the same seed that has drawn nothing. If its first draw equals the title's
    // next one, the update drew no numbers.
    ReferenceRandom untouched{kSeed};
    EXPECT_EQ(crt::Rand(), untouched.Rand()) << "no figure drew a clip";
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k)
        EXPECT_EQ(float(Slot(k)->timer), FigureConst(fgd::kFloor));

    // The pose and the list node came from the small heap, so it has to be installed again while
    // they are freed. Flag 0 leaves the controller's block alone, because that belongs to the main
    // heap.
    crt::InstallHeap(&tiny);
    CallVirtual(guest(), c_.address(), kControllerDestroySlot, 0u);
    EXPECT_EQ(tiny.bytes_in_use(), 0u);
    crt::InstallHeap(main_heap);
}

TEST_F(FigureGroupTest, TheFirstUpdateRestartsEveryFigureInSlotOrderThenAdvancesIt) {
    // The two rows share no clip number, so the clip a figure ends up with shows which level's row
    // was read. The -1 cells make the title draw again.
    SetRow(2, {5, -1, 6, -1, 8});
    SetRow(1, {-1, 3, -1, -1, 9});
    const float dt = 0.125f;
    crt::Srand(kSeed);
    Update(dt);

    ReferenceRandom r{kSeed};
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        int32_t level = 2;
        // The draw for the level drop comes before the clip draws, because the new level decides
        // which row is used.
        if (r.Unit() < FigureConst(fgd::kLevelDropChance)) level = 1;
        const ExpectedRestart e = Expect(r, level);
        EXPECT_EQ(int32_t(Slot(k)->level), level) << "slot " << k;
        // The timer is expected whole: it was set after this frame's countdown, so dt has not been
        // taken from it.
        ExpectRestarted(k, e, dt, e.timer);
    }
    // One further draw from each generator compares their positions in the sequence.
    EXPECT_EQ(crt::Rand(), r.Rand()) << "the title drew as many numbers as the reference";
    EXPECT_EQ(int32_t(c_->seenLevel), 2);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(FigureGroupTest, ARiseOfTheMoodRestartsLowerFiguresInSlotOrderBeforeAnyTimer) {
    // No clip number appears in two rows, so a restart from the wrong level's row shows up in the
    // clip.
    SetRow(0, {0, 1, -1, 2, -1});
    SetRow(1, {3, -1, 4, -1, -1});
    SetRow(2, {5, 6, -1, 10, -1});
    const int32_t levels[kAnimatedPoseSlots] = {0, 1, 2, 0, 1, 2, 0, 1};
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        Slot(k)->level = levels[k];
        // Far more than the frame times used here, so a figure with this timer restarts only
        // through the rise.
        Slot(k)->timer = 100.0f;
        Player(k)->clip = clip_[0];
    }
    Slot(2)->timer = 0.1f;  // runs out this frame, but after every rise
    Store32(feed_data::kPresentationMood, 0);
    // A zero time step records mood 0 as seen without moving any timer, which makes the later
    // change to 2 a rise.
    Update(0.0f);  // sees 0: nothing is below it
    EXPECT_EQ(int32_t(c_->seenLevel), 0);

    Store32(feed_data::kPresentationMood, 2);
    // No draw is below zero, so figures whose clips end stay at level 2. The draw itself is still
    // made and has to be counted.
    StoreF32(fgd::kLevelDropChance, 0.0f);
    const float dt = 0.25f;
    crt::Srand(kSeed);
    Update(dt);

    ReferenceRandom r{kSeed};
    // Holds the latest restart of each slot. A figure that restarts on the rise and then runs out
    // in the same frame has its entry overwritten.
    std::map<int32_t, ExpectedRestart> restarted;
    float timers[kAnimatedPoseSlots];
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        timers[k] = k == 2 ? 0.1f : 100.0f;
        // The first pass covers the rise: slots 0, 1, 3, 4, 6 and 7 are below 2 and restart in
        // that order, while slots 2 and 5 draw nothing.
        if (levels[k] >= 2) continue;
        restarted[k] = Expect(r, 2);
        timers[k] = restarted[k].timer;
    }
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        // The second pass covers the timers, including those just set by the rise. Slot 2 goes
        // from 0.1 to about -0.15 and restarts here, after all the draws of the first pass.
        timers[k] = timers[k] - dt;
        if (timers[k] > FigureConst(fgd::kFloor)) continue;
        r.Unit();  // the drop draw of a clip end
        restarted[k] = Expect(r, 2);
        timers[k] = restarted[k].timer;
    }
    // Makes sure slot 2 really ran out, since otherwise the order of rises and timers would go
    // untested.
    ASSERT_EQ(restarted.count(2), 1u);
    EXPECT_EQ(crt::Rand(), r.Rand());
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
        EXPECT_EQ(int32_t(Slot(k)->level), 2) << "slot " << k;
        if (restarted.count(k)) {
            ExpectRestarted(k, restarted[k], dt, timers[k]);
        } else {
            EXPECT_EQ(uint32_t(Player(k)->clip), clip_[0]) << "slot " << k;
            EXPECT_EQ(float(Slot(k)->timer), timers[k]) << "slot " << k;
        }
    }

    // The same mood again: nothing restarts until a clip ends.
    for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) Slot(k)->timer = 100.0f;
    crt::Srand(kSeed);
    Update(dt);
    ReferenceRandom quiet{kSeed};
    EXPECT_EQ(crt::Rand(), quiet.Rand()) << "no draws";
}

TEST_F(FigureGroupTest, AClipEndDropsTheLevelByOneAtMostAndNeverBelowZero) {
    struct Case {
        float chance;
        int32_t level;
        int32_t expected;
    };
    // A chance of 2 is above every unit draw and forces the drop, and a chance of 0 rules it out.
    // Level 2 then becomes 1 and not 0, and level 0 stays where it is.
    const Case cases[] = {{2.0f, 2, 1}, {2.0f, 1, 0}, {2.0f, 0, 0}, {0.0f, 2, 2}, {0.0f, 0, 0}};
    SetAllRows({4, 4, 4, 4, 4});
    for (const Case& c : cases) {
        StoreF32(fgd::kLevelDropChance, c.chance);
        // Mood and seen level are both 0, so there is no rise that could lift the levels and hide
        // the drop.
        Store32(feed_data::kPresentationMood, 0);
        c_->seenLevel = 0;
        for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
            Slot(k)->level = c.level;
            // Taking 0.5 from a timer of 0 ends every figure's clip in this one update.
            Slot(k)->timer = 0.0f;
        }
        Update(0.5f);
        for (int32_t k = 0; k < kAnimatedPoseSlots; ++k)
            EXPECT_EQ(int32_t(Slot(k)->level), c.expected) << "chance " << c.chance << " level " << c.level;
    }
}

TEST_F(FigureGroupTest, TheSpecialClipComesOnlyAtLevelZeroWhileTheHeldTimerRuns) {
    struct Case {
        int32_t level;
        float held;
        float chance;
        int32_t clip;
        // Two draws set the offset and the timer. The special clip's chance adds a third, even
        // when it then fails, as in the second case.
        int unit_draws;  // after the column draw
    };
    const Case cases[] = {
        {0, 1.5f, 2.0f, fgd::kSpecialClip, 3},
        {0, 1.5f, 0.0f, 4, 3},
        {0, 0.0f, 2.0f, 4, 2},
        {1, 1.5f, 2.0f, 4, 2},
    };
    // With no empty cell the column takes exactly one draw, so the totals are fixed: four in the
    // first two cases and three in the others.
    SetAllRows({4, 4, 4, 4, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " held " + std::to_string(c.held));
        StoreF32(feed_data::kHeldEventTimer, c.held);
        StoreF32(fgd::kSpecialClipChance, c.chance);
        Slot(0)->level = c.level;
        crt::Srand(kSeed);
        // Calling the restart directly leaves out the update's level drop, so the level set above
        // is the one used and no drop draw is made.
        RestartAnimatedPoseSlot(guest(), Slot(0));
        EXPECT_EQ(uint32_t(Player(0)->clip), clip_[c.clip]);
        ReferenceRandom r{kSeed};
        for (int i = 0; i < 1 + c.unit_draws; ++i) r.Rand();
        EXPECT_EQ(crt::Rand(), r.Rand());
    }
}

TEST_F(FigureGroupTest, TheClipTimeIsOneFusedMultiplyAdd) {
    SetAllRows({3, 3, 3, 3, 3});
    // Neither 0.3 nor 0.1 is exact in binary, so rounding can separate the fused result from the
    // unfused one.
    StoreF32(fgd::kTimerRange, 0.3f);
    StoreF32(fgd::kTimerMinimum, 0.1f);
    const float range = FigureConst(fgd::kTimerRange), minimum = FigureConst(fgd::kTimerMinimum);
    // A seed whose r2 rounds differently fused and unfused.
    uint32_t seed = 0;
    float fused = 0;
    for (uint32_t s = 1; s < 5000 && seed == 0; ++s) {
        ReferenceRandom r{s};
        // Repeats the restart's order of draws: the column, the clip offset, then the timer. Every
        // cell holds a clip and the held timer is zero, so the timer's number is the third.
        r.Rand();
        r.Unit();
        const float r2 = r.Unit();
        const float product = r2 * range;
        // Computes both forms and keeps the first seed for which they differ. With any other seed
        // the test would pass without telling them apart.
        if (std::fma(r2, range, minimum) != product + minimum) {
            seed = s;
            fused = std::fma(r2, range, minimum);
        }
    }
    // Zero means that the search found no seed, and the comparison below would prove nothing.
    ASSERT_NE(seed, 0u);
    crt::Srand(seed);
    RestartAnimatedPoseSlot(guest(), Slot(0));
    EXPECT_EQ(float(Slot(0)->timer), fused);
}

TEST_F(FigureGroupTest, ARowWithoutAChoiceKeepsTheClipAndALevelPastTheTableReadsTheLastRow) {
    SetRow(0, {-1, -1, -1, -1, -1});
    SetRow(fgd::kClipChoiceRows - 1, {9, 9, 9, 9, 9});
    Player(0)->clip = clip_[2];
    // A nonzero time shows whether the failed choice left the player's position alone.
    Player(0)->time = 4.5f;
    Slot(0)->level = 0;
    crt::Srand(kSeed);
    RestartAnimatedPoseSlot(guest(), Slot(0));
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(uint32_t(Player(0)->clip), clip_[2]);
    EXPECT_EQ(float(Player(0)->time), 4.5f);
    ReferenceRandom r{kSeed};
    // With no clip to start, neither a column nor an offset is drawn, so the first number of the
    // sequence goes to the timer.
    EXPECT_EQ(float(Slot(0)->timer),
              std::fma(r.Unit(), FigureConst(fgd::kTimerRange), FigureConst(fgd::kTimerMinimum)))
        << "only the clip time was drawn";
    EXPECT_EQ(crt::Rand(), r.Rand());

    ClearReports();
    // Four rows past the first invalid level. Only the last row is all 9s, so clip 9 proves the
    // clamp.
    Slot(0)->level = fgd::kClipChoiceRows + 4;
    RestartAnimatedPoseSlot(guest(), Slot(0));
    EXPECT_EQ(uint32_t(Player(0)->clip), clip_[9]);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(FigureGroupTest, EachFigureFillsItsOwnBlockOfBoneMatrices) {
    struct Case {
        int32_t bones;
        uint32_t slot_bytes;
        int32_t copied[kAnimatedPoseSlots];  // matrices each block receives
        bool reported;
    };
    const Case cases[] = {
        {3, 20480, {3, 3, 3, 3, 3, 3, 3, 3}, false},
        {40, 20480, {40, 40, 40, 40, 40, 40, 40, 40}, false},
        // More bones than a block holds: the rest would run into the next block.
        {45, 20480, {40, 40, 40, 40, 40, 40, 40, 40}, true},
        // A slot smaller than eight blocks: nothing is written past its end.
        {45, 2 * 2560 + 64 + 32, {40, 40, 1, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bones) + " bones, " + std::to_string(c.slot_bytes) + " bytes");
        Store32(fgd::kFigureSkeleton, Skeleton(c.bones));
        // The old poses were built on the previous skeleton, so the controller is destroyed and
        // made again after the global changes.
        CallVirtual(guest(), c_.address(), kControllerDestroySlot, 1u);
        c_ = Create();
        c_->base.slot = AllocateRenderSlot(guest(), table, c.slot_bytes);
        const uint32_t d = Buffer();
        std::memset(GuestToHost(d), 0xEE, c.slot_bytes + 64);  // the slot and what lies past it
        // Clears whatever the setup reported, so the count below belongs to the update alone.
        ClearReports();
        Update(0.5f);
        for (int32_t k = 0; k < kAnimatedPoseSlots; ++k) {
            const uint32_t block = d + 2560 * uint32_t(k);
            const SkeletonPosePtr pose(Slot(k)->pose);
            const uint32_t bytes = 64 * uint32_t(c.copied[k]);
            if (bytes) {
                EXPECT_EQ(std::memcmp(GuestToHost(block), GuestToHost(pose->worldMatrices), bytes), 0);
            }
            // Checks the first word after the copied matrices, if it still lies in the slot and
            // the block is not full. With 3 bones that is byte 192 of each block.
            if (block + bytes < d + c.slot_bytes && bytes < 2560) {
                EXPECT_EQ(Load32(block + bytes), 0xEEEEEEEEu) << "block " << k;
            }
        }
        EXPECT_EQ(Load32(d + c.slot_bytes), 0xEEEEEEEEu);
        // Byte offset 64 * 2 + 4 is float 1 of the third matrix, which the skeleton filled with
        // 2001.
        EXPECT_EQ(LoadF32(d + 64 * 2 + 4), 2000.0f + 1.0f) << "bone 2 of the rest pose";
        EXPECT_EQ(ReportCount() > 0, c.reported);
        // The write lock must be released again by the end of the update, also when the copy was
        // cut short.
        EXPECT_EQ(table->states[c_->base.slot & 0xFF] & kRenderSlotWriteLocked, 0u);
    }
}

// Globals, because the fakes below are plain functions and cannot reach the fixture.
std::map<std::string, uint32_t> g_figure_models;
std::vector<std::string> g_figure_lookups;
uint8_t g_quit = 0;

// Records every path asked for, found or not, and returns 0 for a name that has no registered
// model.
uint32_t FigureFakeFindModel(Guest&, GuestPtr<char> path) {
    g_figure_lookups.push_back(path.get());
    const auto it = g_figure_models.find(path.get());
    return it == g_figure_models.end() ? 0u : it->second;
}
uint8_t FigureFakeQuit(Guest&) { return g_quit; }

class ClipTableTest : public test::GuestFixture {
  protected:
    // The globals outlive a single test, so they are reset here before the two entries are
    // replaced.
    ClipTableTest() {
        g_figure_models.clear();
        g_figure_lookups.clear();
        g_quit = 0;
        Replace(GuestAddressOf<&FindResourceKind7>(), &TranslatedEntry<&FigureFakeFindModel>);
        Replace(GuestAddressOf<&IsQuitRequested>(), &TranslatedEntry<&FigureFakeQuit>);
    }
    ~ClipTableTest() override {
        // Undone in reverse, so an address replaced twice ends with the function it had first.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    void Replace(uint32_t address, PPCFunc* fake) {
        // OverrideFunction hands back the previous entry, which is kept for the destructor.
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }
    static std::string Name(uint32_t address) { return GuestPtr<char>(address).get(); }
    // Registers a model under the name the fake lookup will see. The skeleton and clip values are
    // plain marks that the tests compare.
    uint32_t Model(const std::string& name, uint32_t skeleton, uint32_t clip) {
        const auto model = New<ModelResource>();
        model->skeletons = skeleton;
        model->clips = clip;
        g_figure_models[name] = model.address();
        return model.address();
    }
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(ClipTableTest, ElevenClipsLoadByNameAndAMissingOneIsReportedAndLeftEmpty) {
    Model(Name(fgd::kFigureModelName), 0x1234, 0);
    std::vector<uint32_t> clips;
    for (int32_t i = 0; i < fgd::kClipCount; ++i) {
        // Clip 6 gets no model, so its lookup returns 0 and its place in the table is expected to
        // stay 0. The clips after it must still load.
        clips.push_back(i == 6 ? 0u : 0x5000 + uint32_t(i));
        if (i != 6) Model(Name(Load32(fgd::kClipNames + 4 * uint32_t(i))), 0, clips.back());
    }
    // Taken after the models are made, so the difference at the end measures only what the table
    // itself allocates.
    const uint32_t before = heap().bytes_in_use();
    LoadPresentationClipTable(guest());
    EXPECT_EQ(Load32(fgd::kFigureSkeleton), 0x1234u);
    const GuestPtr<PointerArray> table(Load32(fgd::kPresentationClipTable));
    ASSERT_TRUE(table);
    EXPECT_EQ(int32_t(table->count), fgd::kClipCount);
    for (int32_t i = 0; i < fgd::kClipCount; ++i) EXPECT_EQ(GetPointerArrayAt(guest(), table, i), clips[i]);
    EXPECT_EQ(ReportCount(), 1u);
    // One lookup for the figure model, which supplies the skeleton, and eleven for the clips, the
    // missing one included.
    ASSERT_EQ(g_figure_lookups.size(), 12u);
    EXPECT_EQ(g_figure_lookups[0], Name(fgd::kFigureModelName));

    FreePresentationClipTable(guest());
    EXPECT_EQ(Load32(fgd::kPresentationClipTable), 0u);
    EXPECT_EQ(heap().bytes_in_use(), before);
    FreePresentationClipTable(guest());  // nothing left to free
    EXPECT_EQ(heap().bytes_in_use(), before);
}

TEST_F(ClipTableTest, AQuitLeavesNoTableAndLooksNothingUp) {
    // A nonzero start shows that the pointer is cleared even when the load stops early.
    Store32(fgd::kPresentationClipTable, 0xDEAD0000);
    g_quit = 1;
    LoadPresentationClipTable(guest());
    EXPECT_EQ(Load32(fgd::kPresentationClipTable), 0u);
    EXPECT_TRUE(g_figure_lookups.empty());
}

using SideModelConstructorTest = test::GuestFixture;

TEST_F(SideModelConstructorTest, TheSideModelStartsVisibleAtTheFloorWithItsFlagsAndStateClear) {
    const SideModelControllerPtr c(Alloc(kModelPresentationControllerSize));
    // Fills the block with a nonzero pattern, so a field that reads as zero below was written by
    // the constructor and not left over from the allocation.
    std::memset(GuestToHost(c.address()), 0xAB, kModelPresentationControllerSize);
    ConstructModelPresentationController(guest(), PresentationControllerPtr(c.address()));
    EXPECT_EQ(uint32_t(c->base.vtable), kModelPresentationControllerVtable);
    EXPECT_EQ(c->visible, 1u);
    EXPECT_EQ(float(c->fadeValue), FigureConst(fgd::kFloor));
    EXPECT_EQ(c->spareFlag, 0u);
    EXPECT_EQ(c->trigger, 0u);
    EXPECT_EQ(c->armed, 0u);
    EXPECT_EQ(int32_t(c->clipState), 0);
    EXPECT_EQ(uint32_t(c->player), 0u);
    EXPECT_EQ(uint32_t(c->pose), 0u);
    DestroyPresentationController(guest(), PresentationControllerPtr(c.address()));
}

}  // namespace
