// The play-state display copies the play state's display block in slot order
// while the match presentation runs; the keep-alive marks its slot written
// every frame whatever the gate.

#include <gtest/gtest.h>

#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "tests/presentation/controller_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;

// Checks two controllers side by side: one that copies the play state's summary into its slot, and
// one that only keeps its slot marked as written. The constructor creates both by name, gives each
// a slot of its own and fills the shared summary with known values. Frame() updates both with the
// same phase and step, so a single call shows how each reacts to the gate, and Record() reads the
// first one's buffer.
class PlayStateDisplayTest : public test::ControllerWorld {
  protected:
    PlayStateDisplayTest() {
        display =
            CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kPlayStateControllerName), 0);
        display->slot = Slot(sizeof(PlayStateDisplayRecord));
        keep_alive = CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kScoreControllerName), 0);
        keep_alive->slot = Slot(sizeof(PlayStateDisplayRecord));
        // A block whose every word is told apart.
        PlayStateSummary& s = play_state->summary;
        s.clock = 12.5f;
        s.step_lead = 1;
        s.points[0] = 21;
        s.points[1] = 19;
        s.play_stopped = 1;
        s.stop_event = 0x1234;
        s.allowance[0] = 3;
        s.allowance[1] = 4;
        s.team_words[0] = 3;
        s.team_words[1] = 4;
        s.team_bytes[0] = 1;
        s.team_bytes[1] = 2;
        s.phase = 5;
        s.side_change_value = 0.5f;
        s.scoring_zone_value = 0.25f;
        s.side_levels[0] = 0.75f;
        s.side_levels[1] = 1.5f;
        s.step_lead_bound = 6;
        for (int32_t i = 0; i < 5; ++i) {
            // The tens digit names the list and the units digit the position, so 24 can only be
            // side 0, list 1, entry 4, and 32 only side 1, list 0, entry 2.
            s.side0_lists[0][i] = 10 + i;
            s.side0_lists[1][i] = 20 + i;
            s.side1_lists[0][i] = 30 + i;
            s.side1_lists[1][i] = 40 + i;
        }
        s.side1_list_count = 7;
        s.lead_in_timer = 2.5f;
    }
    void Frame() {
        for (auto c : {display, keep_alive})
            CallVirtual(guest(), c.address(), kControllerUpdateSlot, 0.5f, 0.016f);
    }
    GuestPtr<PlayStateDisplayRecord> Record() const {
        return GuestPtr<PlayStateDisplayRecord>(Buffer(display->slot));
    }
    PresentationControllerPtr display;
    PresentationControllerPtr keep_alive;
};

TEST_F(PlayStateDisplayTest, TheBlockIsCopiedWithItemFiveBeforeItemSix) {
    Frame();
    auto d = Record();
    EXPECT_EQ(float(d->clock), 12.5f);
    // The score follows step_lead in the first word group, which is why points[0] turns up at
    // index 1.
    EXPECT_EQ(int32_t(d->words1[1]), 21);
    EXPECT_EQ(d->stopped, 1);
    EXPECT_EQ(int32_t(d->words2[0]), 0x1234);
    // Slot order: the bytes 1, 2, then the words 3, 4.
    const uint32_t at = d.At(&PlayStateDisplayRecord::teamBytes).address();
    // Read by raw offset, because the member order is what is being tested: bytes at 0 and 1, two
    // bytes of padding, then the words at 4 and 8.
    EXPECT_EQ(Load8(at), 1);
    EXPECT_EQ(Load8(at + 1), 2);
    EXPECT_EQ(Load32(at + 4), 3u);
    EXPECT_EQ(Load32(at + 8), 4u);
    EXPECT_EQ(int32_t(d->phase), 5);
    // The four floats are gathered into one array, with side_levels[1] as its last entry.
    EXPECT_EQ(float(d->values[3]), 1.5f);
    EXPECT_EQ(int32_t(d->bound), 6);
    EXPECT_EQ(int32_t(d->side0Lists[1][4]), 24);
    EXPECT_EQ(int32_t(d->side1Count), 7);
    EXPECT_EQ(int32_t(d->side1Lists[0][2]), 32);
    EXPECT_EQ(float(d->leadInTimer), 2.5f);
}

TEST_F(PlayStateDisplayTest, WithTheMatchFlagClearOnlyTheLeadingItemsAreCleared) {
    // The gate stays open and only the match flag is cleared, so the display still runs. The 0xAB
    // fill tells a field that was zeroed from one that was left alone.
    match->ready = 0;
    Fill(display->slot, 0xAB, sizeof(PlayStateDisplayRecord));
    Frame();
    auto d = Record();
    EXPECT_EQ(float(d->clock), 0.0f);
    for (auto& word : d->words1) EXPECT_EQ(int32_t(word), 0);
    EXPECT_EQ(d->stopped, 0);
    for (auto& word : d->words2) EXPECT_EQ(int32_t(word), 0);
    for (auto& value : d->values) EXPECT_EQ(float(value), 0.0f);
    EXPECT_EQ(float(d->leadInTimer), 0.0f);
    // Items 5, 6, 7 and 9 to 12 keep what the buffer held.
    const uint32_t kept[][2] = {{32, 44}, {44, 48}, {64, 152}};
    // Each pair is a half-open byte range. The gap from 48 to 64 is the values array, which the
    // checks above expect to be cleared.
    for (const auto& range : kept)
        for (uint32_t i = range[0]; i < range[1]; ++i) ASSERT_EQ(Load8(d.address() + i), 0xAB) << i;
}

TEST_F(PlayStateDisplayTest, WithTheGateClosedOnlyTheKeepAliveSlotIsWritten) {
    for (int32_t gate : {0, 2}) {
        SetGate(gate);
        Frame();
        EXPECT_FALSE(Written(display->slot)) << gate;
        EXPECT_TRUE(Written(keep_alive->slot)) << gate;
    }
    // The open gate comes last, because the closed cases need a display slot that no frame has
    // written yet.
    SetGate(1);
    Frame();
    EXPECT_TRUE(Written(display->slot));
}

}  // namespace
