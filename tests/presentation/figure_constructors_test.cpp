// The figure and clip-figure controllers bind their first clip from the
// loaded sets, build nothing while a quit is pending, and release all they built.

#include <gtest/gtest.h>

#include "generated/default/app/pointer_array.h"
#include "generated/default/core/system_services.h"
#include "generated/default/match/match_record.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace as = title::animation_sets;
namespace cd = title::controller_data;

// The answer the patched quit query gives. It is 0 unless a test raises it before creating a
// controller.
uint8_t g_ctor_quit = 0;
uint8_t CtorFakeQuit(Guest&) { return g_ctor_quit; }
TITLE_FUNCTION_SYNTHETIC(CtorFakeQuit);

class FigureConstructors : public test::GuestFixture {
  protected:
    // Patches the quit query and creates the controller list before any controller is made, then
    // fills the clip and skeleton words the constructors read. The heap baseline is taken last, so
    // it includes all of this setup and a later difference comes from the controllers alone.
    FigureConstructors() {
        g_ctor_quit = 0;
        test::PatchFunction(base(), GuestAddressOf<&IsQuitRequested>(), &TranslatedEntry<&CtorFakeQuit>);
        CreatePresentationControllerList(guest());
        // Five clip sets of 172 entries and a two-clip table, each entry its own
        // clip without channels.
        for (uint32_t n = 0; n < 5; ++n) Store32(as::kFigureClipSets + 4 * n, Table(172, setClips[n]));
        Store32(as::kClipFigureClips, Table(2, figureClips));
        skeleton = New<SkeletonDefinition>();
        skeleton->boneCount = 3;
        Store32(as::kFigureSkeleton, skeleton.address());
        Store32(as::kClipFigureSkeleton, skeleton.address());
        slot = New<PlayerSlot>();
        auto state = New<PlayerSlotState>();
        // The sets are counted from 0 in setClips, so this value goes with setClips[2].
        state->word48 = 2;  // clip set 3
        slot->state = state.address();
        baseline = heap().bytes_in_use();
    }
    // Lays the clips out in one block and points entry j at first + j * sizeof(AnimationClip). The
    // address of a bound clip therefore tells both its set and its index. The block's start goes
    // back through the reference, and the table's address is the return value.
    uint32_t Table(int32_t count, uint32_t& first) {
        first = Alloc(uint32_t(count) * sizeof(AnimationClip));
        auto table = New<PointerArray>();
        InitPointerArray(guest(), table, count);
        for (int32_t j = 0; j < count; ++j)
            SetPointerArrayAt(guest(), table, j, first + uint32_t(j) * sizeof(AnimationClip));
        return table.address();
    }

    uint32_t setClips[5] = {};
    uint32_t figureClips = 0;

    GuestPtr<SkeletonDefinition> skeleton;
    GuestPtr<PlayerSlot> slot;
    uint32_t baseline = 0;
};

TEST_F(FigureConstructors, TheFigureBindsEntry145OfItsRecordsClipSet) {
    auto c = GuestPtr<FigureController>(
        CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kFigureControllerName), slot.address())
            .address());
    ASSERT_TRUE(c);
    // The record is the slot's own state object, not a copy, so later changes to the state reach
    // the figure.
    EXPECT_EQ(uint32_t(c->record), uint32_t(slot->state));
    ASSERT_NE(uint32_t(c->pose), 0u);
    EXPECT_EQ(int32_t(SkeletonPosePtr(c->pose)->boneCount), 3);
    ASSERT_NE(uint32_t(c->player), 0u);
    // Each set has its own block, so this one address proves that both the set and entry 145 were
    // chosen rightly.
    EXPECT_EQ(uint32_t(AnimationPlayerPtr(c->player)->clip), setClips[2] + 145u * sizeof(AnimationClip));
    EXPECT_EQ(float(c->clipRate), 1.0f);
    EXPECT_EQ(float(c->streakTimer), float(c->actionTime));
    // Entry 145 is bound, yet the current index stays at -1: the first clip is not counted as one
    // the record asked for.
    EXPECT_EQ(int32_t(c->currentClip), -1);
    DestroyPresentationController(guest(), c.address());
    // Equality with the baseline means the pose, the player, the list node and the controller have
    // all gone back to the heap.
    EXPECT_EQ(heap().bytes_in_use(), baseline);
}

TEST_F(FigureConstructors, TheClipFigureBindsItsFirstClip) {
    // The slot argument is 0, so this controller has to build its player without a player slot.
    auto c = GuestPtr<ClipFigureController>(
        CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kClipFigureControllerName), 0)
            .address());
    ASSERT_TRUE(c);
    ASSERT_NE(uint32_t(c->player), 0u);
    // The block's start is entry 0 of the two-clip table.
    EXPECT_EQ(uint32_t(AnimationPlayerPtr(c->player)->clip), figureClips);
    EXPECT_EQ(c->clipZeroBound, 1);
    DestroyPresentationController(guest(), c.address());
    EXPECT_EQ(heap().bytes_in_use(), baseline);
}

// The controller must still be created and listed while a quit is pending. Its block and its
// node's block are added to the baseline, so even one further allocation breaks the equality.
// BlockSize asks the heap for its own figure, which need not equal the size of the type.
TEST_F(FigureConstructors, WithAQuitPendingNoPoseOrPlayerIsBuilt) {
    g_ctor_quit = 1;
    for (uint32_t name :
         {cd::kFigureControllerName, cd::kClipFigureControllerName, cd::kSideFigureControllerName}) {
        auto c = CreatePresentationControllerByName(guest(), GuestPtr<char>(name), slot.address());
        ASSERT_TRUE(c);
        // Only the controller and its node are live: no pose, no player.
        EXPECT_EQ(heap().bytes_in_use(),
                  baseline + heap().BlockSize(c.address()) + heap().BlockSize(c->node));
        // Destruction has to cope with a figure whose pose and player were never built.
        DestroyPresentationController(guest(), c);
        EXPECT_EQ(heap().bytes_in_use(), baseline);
    }
}

}  // namespace
