// The feed setters write into the registered controllers and the feed state;
// the restart and the teardown reset and release what the match built.

#include "generated/default/presentation/feed_setters.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/presentation_state.h"
#include "generated/default/presentation/side_figure_controller.h"
#include "generated/default/users/sound_streams.h"
#include "runtime/cpu/function_table.h"
#include "tests/presentation/feed_world.h"

namespace {

using namespace title;
namespace fd = title::feed_data;
namespace po = title::presentation_objects;
using StartList = std::vector<test::CueStart>;

int g_stops = 0;
void FsFakeStopAllSounds(Guest&, uint32_t) { ++g_stops; }
TITLE_FUNCTION_SYNTHETIC(FsFakeStopAllSounds);

// Gives the setters real guest objects to write to: one state, one status controller and two side
// figures, each registered by its guest address. A test therefore reads the result straight from
// the object, and can take one registration away without losing the object itself.
class FeedSetters : public test::FeedWorld {
  protected:
    FeedSetters() {
        state = New<PresentationState>();
        status = New<StatusController>();
        figures[0] = New<SideFigureController>();
        figures[1] = New<SideFigureController>();
        RegisterPresentationState(guest(), state.address());
        RegisterStatusController(guest(), status.address());
        RegisterSideFigure(guest(), 0, figures[0].address());
        RegisterSideFigure(guest(), 1, figures[1].address());
        g_stops = 0;
    }
    // Address 0 means not registered. Clearing each registration, and the overlay word that the
    // restart test fills, keeps later tests from reaching objects that belonged to this one.
    ~FeedSetters() override {
        RegisterPresentationState(guest(), 0);
        RegisterStatusController(guest(), 0);
        RegisterSideFigure(guest(), 0, 0);
        RegisterSideFigure(guest(), 1, 0);
        Store32(fd::kMatchOverlayObject, 0);
    }

    PresentationStatePtr state;
    StatusControllerPtr status;
    SideFigureControllerPtr figures[2];
};

TEST_F(FeedSetters, WriteTheRegisteredControllers) {
    SetPresentationTeamValue(guest(), 1, 42);
    SetPresentationTeamStat(guest(), 2.5f);
    SetPresentationCounter(guest(), 4);
    SetSideFiguresState(guest(), 0.75f, 1);
    EXPECT_EQ(int32_t(state->sideValues[1]), 42);
    EXPECT_EQ(float(state->stat), 2.5f);
    // The stored count is the argument plus one: 4 gives 5.
    EXPECT_EQ(int32_t(state->count), 5);
    for (const auto& figure : figures) {
        EXPECT_EQ(float(figure->value), 0.75f);
        EXPECT_EQ(figure->flag, 1);
    }
}

// The state and figure 0 are taken out of the registry, yet their objects stay readable through
// the fixture. The calls must pass over the empty entries. Figure 1 still receives 0.5, so one
// missing figure does not end the walk over both, and the state's count stays 0 although the
// counter and the restart both ran.
TEST_F(FeedSetters, SkipAControllerThatIsNotRegistered) {
    RegisterPresentationState(guest(), 0);
    RegisterSideFigure(guest(), 0, 0);
    SetPresentationTeamValue(guest(), 0, 7);
    SetPresentationTeamStat(guest(), 1.0f);
    SetPresentationCounter(guest(), 3);
    SetSideFiguresState(guest(), 0.5f, 1);
    ResetPresentationOnRestart(guest());
    EXPECT_EQ(float(figures[1]->value), 0.5f);
    EXPECT_EQ(int32_t(state->count), 0);
}

TEST_F(FeedSetters, ARerunStepChangesNothing) {
    // Mode 1 with a Match whose live step is 0 is the gate's closed state here. The fixture opens
    // it as mode 0 with a live step, so the other tests in this file see the writes go through.
    SetGate(1, true, false);
    SetPresentationCounter(guest(), 4);
    SetFollowEffectWithCue(guest(), 3);
    RaisePresentationMood(guest(), 2.0f);
    SetSideFiguresState(guest(), 0.5f, 1);
    EXPECT_EQ(int32_t(state->count), 0);
    EXPECT_EQ(Load32(fd::kFollowEffectKind), 0u);
    EXPECT_EQ(Load32(fd::kPresentationMood), 0u);
    EXPECT_EQ(float(figures[0]->value), 0.0f);
    EXPECT_TRUE(Starts().empty());
}

// Kind 0 clears the kind word and leaves the timer at 0.25, while kind 3 stores the kind and sets
// the timer to 1.0. Neither call starts a cue, which is what separates this setter from the one
// with a cue.
TEST_F(FeedSetters, FollowEffectKindZeroKeepsTheTimer) {
    StoreF32(fd::kFollowEffectTimer, 0.25f);
    Store32(fd::kFollowEffectKind, 4);
    SetFollowEffect(guest(), 0);
    EXPECT_EQ(Load32(fd::kFollowEffectKind), 0u);
    EXPECT_EQ(LoadF32(fd::kFollowEffectTimer), 0.25f);
    SetFollowEffect(guest(), 3);
    EXPECT_EQ(Load32(fd::kFollowEffectKind), 3u);
    EXPECT_EQ(LoadF32(fd::kFollowEffectTimer), 1.0f);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(FeedSetters, FollowEffectWithCueFiresWhateverTheKind) {
    SetFollowEffectWithCue(guest(), 0);
    SetFollowEffectWithCue(guest(), 5);
    EXPECT_EQ(Load32(fd::kFollowEffectKind), 5u);
    // Two equal entries are expected: kind 0 starts the cue just as kind 5 does.
    EXPECT_EQ(Starts(), (StartList{Primary(fd::kFollowEffectCueName), Primary(fd::kFollowEffectCueName)}));
}

// Timer and mood are judged apart from each other. Against a request of 2.0, a timer of 3.0 stays
// and one of 1.0 becomes 2.0; a mood of 0 becomes 1, while a mood of 2 is not lowered to 1.
TEST_F(FeedSetters, MoodRisesButNeverShortensOrLowers) {
    struct Case {
        float timer;
        int32_t mood;
        float want_timer;
        int32_t want_mood;
    };
    const Case cases[] = {
        {3.0f, 2, 3.0f, 2},  // a longer timer and a held mood stay
        {1.0f, 0, 2.0f, 1},  // a shorter timer grows; no mood becomes the timed one
        {2.0f, 1, 2.0f, 1},  // an equal timer is left
    };
    for (const Case& c : cases) {
        StoreF32(fd::kPresentationMoodTimer, c.timer);
        Store32(fd::kPresentationMood, uint32_t(c.mood));
        RaisePresentationMood(guest(), 2.0f);
        EXPECT_EQ(LoadF32(fd::kPresentationMoodTimer), c.want_timer);
        EXPECT_EQ(GetPresentationMood(guest()), c.want_mood);
    }
}

TEST_F(FeedSetters, RestartHidesTheOverlayResetsTheCountAndFiresBothRestartCues) {
    SetPresentationCounter(guest(), 4);
    const auto overlay = New<PresentationObject>();
    // The vtable goes in before the overlay's address is stored, so a virtual call on the overlay
    // has a table to go through.
    overlay->vtable = po::kPairedVtable;
    Store32(fd::kMatchOverlayObject, overlay.address());
    SetGate(1, true, false);  // not gated: acts on a re-run step too
    ResetPresentationOnRestart(guest());
    // The counter call above left 5 here, so 1 can only come from the restart.
    EXPECT_EQ(int32_t(state->count), 1);
    EXPECT_EQ(Starts(), (StartList{Secondary(fd::kRestartSecondaryCueName, fd::kSoundGroupOne),
                                   Primary(fd::kRestartPrimaryCueName, fd::kSoundGroupTwo)}));
}

TEST_F(FeedSetters, ClearReleasesEveryOverlayTheStatusAndTheSounds) {
    const uint32_t stop = GuestAddressOf<&StopAllSounds>();
    // The replacement is keyed by guest address and outlives the fixture's objects, so the
    // previous entry is kept and put back at the end.
    PPCFunc* const previous = tern::runtime::OverrideFunction(stop, &TranslatedEntry<&FsFakeStopAllSounds>);
    status->flag = 1;
    status->value = 9;
    // The allocator keeps some bookkeeping after its first blocks of a size:
    // take the baseline once it has served as many blocks as the test uses.
    std::vector<uint32_t> warm;
    for (uint32_t i = 0; i < fd::kOverlaySlotCount; ++i)
        warm.push_back(AllocTracked(guest(), sizeof(PresentationObject)));
    for (const uint32_t block : warm) FreeTracked(guest(), block);
    // The warm-up blocks are all freed by now, so the baseline holds the allocator's own
    // bookkeeping but none of the test's blocks.
    const uint32_t baseline = heap().bytes_in_use();
    for (uint32_t i = 0; i < fd::kOverlaySlotCount; ++i) {
        const PresentationObjectPtr o(AllocTracked(guest(), sizeof(PresentationObject)));
        o->vtable = po::kBaseVtable;
        // With both pointers zero an overlay owns nothing beyond its own block, so freeing the
        // block is enough to bring the heap back to the baseline.
        o->renderObject = 0;
        o->controller = 0;
        Store32(fd::kOverlaySlots + 4 * i, o.address());
    }
    // Without this check the later comparison with the baseline could pass even if the overlays
    // had never been counted.
    ASSERT_GT(heap().bytes_in_use(), baseline);
    ClearMatchPresentation(guest());
    for (uint32_t i = 0; i < fd::kOverlaySlotCount; ++i)
        EXPECT_EQ(Load32(fd::kOverlaySlots + 4 * i), 0u) << i;
    EXPECT_EQ(heap().bytes_in_use(), baseline);
    EXPECT_EQ(status->flag, 0);
    EXPECT_EQ(int32_t(status->value), 0);
    // One stop for the whole clear, not one for each overlay slot.
    EXPECT_EQ(g_stops, 1);
    tern::runtime::OverrideFunction(stop, previous);
}

}  // namespace
