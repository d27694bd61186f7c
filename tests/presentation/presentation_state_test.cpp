// The presentation state publishes each side value and count once, derives its
// mode and cycle counters from the level, and moves the shared phase only in
// modes 2 and 3; the status controller combines the UI and the online session.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/ui/ui_manager.h"
#include "tests/presentation/controller_world.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace ct = title::controller_tuning;

// Values of the band limits and rates in the title data.
constexpr float kPeriod = 0.5f;
// Phase gained per second of frame time. Unlike kPeriod it is not compared with the title data
// directly; the phase test fails if the two differ.
constexpr float kRate = 0.5f;

// Creates the state by its registered name, as the factory would for any presentation controller,
// and drives it only through its setters and the update entry of its class table.
class PresentationStateTest : public test::ControllerWorld {
  protected:
    PresentationStateTest() {
        // The phase is kept at a fixed guest address and not in the state object, so it is cleared
        // here instead of relying on a new state to start it at 0.
        StoreF32(ct::kPresentationStatePhase, 0.0f);
        state = PresentationStatePtr(
            CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kPresentationStateName), 0)
                .address());
        // Frame reads a whole ArenaModelFrame back from this slot, so the slot must be at least
        // that large.
        state->base.slot = Slot(sizeof(ArenaModelFrame));
    }
    // One frame through the class table; the record it wrote.
    GuestPtr<ArenaModelFrame> Frame(float dt) {
        // Only the last argument is the frame time that the tests vary; the 0.25 before it is the
        // same in each call.
        CallVirtual(guest(), state.address(), kControllerUpdateSlot, 0.25f, dt);
        return GuestPtr<ArenaModelFrame>(Buffer(state->base.slot));
    }
    PresentationStatePtr state;
};

// Publishing consumes the pending values: a second frame without new setter calls must carry -1,
// the mark for "nothing new", in both sides and in the count.
TEST_F(PresentationStateTest, ASideValueAndTheCountReachOneRecordThenMinusOne) {
    // The counter tests add 0.01 to kPeriod to get one step per frame, so a different period in
    // the title data has to stop the test here.
    ASSERT_EQ(kPeriod, LoadF32(ct::kStateStepPeriod));
    SetStateSideValue(guest(), state, 1, 7);
    // The record shows 1 for this 0, so the published count is one above the value given. Zero is
    // a real count; absence is shown by -1.
    SetStateCount(guest(), state, 0);
    auto first = Frame(0.01f);
    EXPECT_EQ(int32_t(first->sideValues[1]), 7);
    EXPECT_EQ(int32_t(first->count), 1);
    auto second = Frame(0.01f);
    EXPECT_EQ(int32_t(second->sideValues[0]), -1);
    EXPECT_EQ(int32_t(second->sideValues[1]), -1);
    EXPECT_EQ(int32_t(second->count), -1);
}

// The sides -1 and 2 lie just outside the valid range at either end. A rejected call must leave
// both side values and the count at the 0 they had before.
TEST_F(PresentationStateTest, ASideOutsideZeroAndOneIsReportedAndIgnored) {
    for (int32_t side : {-1, 2}) {
        // Clearing in each pass makes the check below mean exactly one report per bad side.
        ClearReports();
        SetStateSideValue(guest(), state, side, 9);
        EXPECT_EQ(ReportCount(), 1u) << side;
    }
    EXPECT_EQ(int32_t(state->sideValues[0]), 0);
    EXPECT_EQ(int32_t(state->sideValues[1]), 0);
    EXPECT_EQ(int32_t(state->count), 0);
}

// Both bands exclude their limits: 0.75 drops out of the inner band to mode 1, and 0.9 drops out
// of the outer one to mode 2. Mode 2 takes what remains between 0 and 1, and mode 3 takes 0 and
// below, 1 and above, and NaN.
TEST_F(PresentationStateTest, TheLevelChoosesTheMode) {
    // Band limits: low 0.0, outer (0.25, 0.9), inner (0.4, 0.75).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float level;
        int32_t mode;
    } cases[] = {{0.5f, 0}, {0.3f, 1}, {0.75f, 1}, {0.1f, 2}, {0.9f, 2}, {0.95f, 2},
                 {1.0f, 3}, {0.0f, 3}, {-0.5f, 3}, {nan, 3},  {2.0f, 3}};
    for (const auto& c : cases) {
        SetStateLevels(guest(), state, c.level, 0.5f);
        // All eleven frames together last 0.11 s, well under the step period, so the mode has to
        // follow the level at once without waiting for a counter step.
        auto frame = Frame(0.01f);
        EXPECT_EQ(int32_t(frame->mode), c.mode) << c.level;
        EXPECT_EQ(float(frame->secondLevel), 0.5f);
    }
}

// The counters wrap after 11, so step 12 gives 0 and step 13 gives 1. Thirteen steps are the
// fewest that show both the wrap and the restart.
TEST_F(PresentationStateTest, CountersRunToElevenInModesZeroToTwo) {
    for (float level : {0.5f, 0.3f, 0.1f}) {
        // One state serves all three levels, and a finished run leaves the counters at 13 % 12 =
        // 1. Without this reset the next level would start out of step.
        state->cycleA = 0;
        state->cycleB = 0;
        state->timer = 0.0f;
        SetStateLevels(guest(), state, level, 0.0f);
        for (int32_t step = 1; step <= 13; ++step) {
            // The frame must be slightly longer than the period, because a timer that only equals
            // the period does not step.
            auto frame = Frame(kPeriod + 0.01f);
            EXPECT_EQ(int32_t(frame->cycleA), step % 12) << level << " step " << step;
            EXPECT_EQ(int32_t(frame->cycleB), step % 12);
            EXPECT_EQ(frame->blink, 0);
        }
    }
}

// Seven steps take counter A through 1, 2, 3, 4, 5, 0, 1, while B and the blink go 1, 0, 1, 0, 1,
// 0, 1 together.
TEST_F(PresentationStateTest, InModeThreeCounterARunsToFiveAndBAlternatesWithTheBlink) {
    SetStateLevels(guest(), state, 1.0f, 0.0f);
    for (int32_t step = 1; step <= 7; ++step) {
        auto frame = Frame(kPeriod + 0.01f);
        EXPECT_EQ(int32_t(frame->cycleA), step % 6) << step;
        EXPECT_EQ(int32_t(frame->cycleB), step % 2);
        EXPECT_EQ(frame->blink, step % 2);
    }
    // Back in a band the blink clears at once.
    SetStateLevels(guest(), state, 0.5f, 0.0f);
    // Step 7 left the blink at 1, so the 0 is a real change. The frame is too short for a counter
    // step, which shows that leaving mode 3 clears the blink by itself.
    EXPECT_EQ(Frame(0.01f)->blink, 0);
}

// Elapsed time beyond one period is dropped and not carried over: 2.5 s holds five periods but
// moves the counter by one and leaves the timer at 0.
TEST_F(PresentationStateTest, OneLongFrameGivesOneStepAndResetsTheTimer) {
    SetStateLevels(guest(), state, 0.5f, 0.0f);
    auto frame = Frame(5 * kPeriod);
    EXPECT_EQ(int32_t(frame->cycleA), 1);
    EXPECT_EQ(float(state->timer), 0.0f);
    // Below the period nothing steps; the timer keeps the time.
    frame = Frame(kPeriod);
    // The timer now holds exactly 0.5 and still has not stepped, so the comparison with the period
    // is strict.
    EXPECT_EQ(int32_t(frame->cycleA), 1);
    EXPECT_EQ(float(state->timer), kPeriod);
}

// The phase carries over when the mode changes from 2 to 3: the second frame continues from the
// value the first one left. Levels 0.5 and 0.3 give modes 0 and 1, where it must stay at 0.
TEST_F(PresentationStateTest, ThePhaseMovesOnlyInModesTwoAndThreeAndRestartsAboveOne) {
    for (float level : {0.5f, 0.3f}) {
        SetStateLevels(guest(), state, level, 0.0f);
        EXPECT_EQ(float(Frame(0.3f)->phase), 0.0f) << level;
    }
    SetStateLevels(guest(), state, 0.1f, 0.0f);
    // The comparison is exact, so the expected value uses one fused operation with a single
    // rounding. The steps are about 0.15 here and 0.30 after the next frame.
    EXPECT_EQ(float(Frame(0.3f)->phase), std::fma(0.3f, kRate, 0.0f));
    SetStateLevels(guest(), state, 1.0f, 0.0f);
    EXPECT_EQ(float(Frame(0.3f)->phase), std::fma(0.3f, kRate, std::fma(0.3f, kRate, 0.0f)));
    StoreF32(ct::kPresentationStatePhase, 0.95f);
    EXPECT_EQ(float(Frame(0.3f)->phase), 0.0f);  // 1.1 starts again at 0, not at 0.1
}

// The UI manager and online manager the status controller asks for.
uint32_t g_ui_manager = 0;
uint32_t g_online_manager = 0;
// Counts the calls to the fake getter, because a skipped request would not show in the published
// availability.
int g_online_asks = 0;
uint32_t FakeGetUiManager(Guest&) { return g_ui_manager; }
TITLE_FUNCTION_SYNTHETIC(FakeGetUiManager);
uint32_t FakeGetOnlineManager(Guest&) {
    ++g_online_asks;
    return g_online_manager;
}
TITLE_FUNCTION_SYNTHETIC(FakeGetOnlineManager);

// The fake getters hand out two real guest objects, so a test changes what the controller sees by
// writing their fields, or by setting the globals to 0 for a missing manager.
class StatusTest : public test::ControllerWorld {
  protected:
    StatusTest() {
        auto ui = New<UiManager>();
        auto online = New<OnlineManager>();
        g_ui_manager = ui.address();
        g_online_manager = online.address();
        g_online_asks = 0;
        // Both getters are patched before the controller is created, so its constructor would
        // already reach the fakes if it asked.
        test::PatchFunction(base(), GuestAddressOf<&GetUiManager>(), &TranslatedEntry<&FakeGetUiManager>);
        test::PatchFunction(base(), GuestAddressOf<&GetOnlineManager>(),
                            &TranslatedEntry<&FakeGetOnlineManager>);
        status = StatusControllerPtr(
            CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kStatusControllerName), 0)
                .address());
        status->base.slot = Slot(sizeof(ScreenFilterFrame));
    }
    GuestPtr<ScreenFilterFrame> Frame() {
        CallVirtual(guest(), status.address(), kControllerUpdateSlot, 0.0f, 0.016f);
        return GuestPtr<ScreenFilterFrame>(Buffer(status->base.slot));
    }
    StatusControllerPtr status;
};

// The table covers all four combinations: availability is 1 only when the UI byte and the session
// are both nonzero. The flag and the value must be published in every case, available or not.
TEST_F(StatusTest, FlagAndValueArePublishedWithTheAvailability) {
    const struct {
        uint8_t ui_byte;
        uint32_t session;
        uint8_t available;
    } cases[] = {{0, 0, 0}, {0, 0x1000, 0}, {1, 0, 0}, {1, 0x1000, 1}};
    for (const auto& c : cases) {
        GuestPtr<UiManager>(g_ui_manager)->images_registered = c.ui_byte;
        GuestPtr<OnlineManager>(g_online_manager)->session = c.session;
        SetStatusValue(guest(), status, 1, -1);
        // Taken just before the frame, so the check below counts the requests of this one update.
        const int asks = g_online_asks;
        auto frame = Frame();
        EXPECT_EQ(frame->availability, c.available) << int(c.ui_byte) << " " << c.session;
        // The online manager is asked even when the UI byte already decides.
        EXPECT_EQ(g_online_asks, asks + 1);
        EXPECT_EQ(frame->state, 1);
        EXPECT_EQ(int32_t(frame->tintMode), -1);
    }
    // Without either manager nothing is available.
    g_ui_manager = 0;
    // The last case left both objects in the available state, so the 0 below comes from the
    // missing managers and not from their fields.
    g_online_manager = 0;
    EXPECT_EQ(Frame()->availability, 0);
}

}  // namespace
