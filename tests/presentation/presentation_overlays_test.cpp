// Overlay slots: which slot a spawn takes, a full table, the sweep of finished
// overlays, the side pair and the colour overlays' chance.

#include "generated/default/presentation/presentation_overlays.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/presentation_objects.h"
#include "runtime/cpu/function_table.h"
#include "tests/presentation/feed_world.h"

namespace {

using namespace title;
namespace fd = title::feed_data;
namespace po = title::presentation_objects;

// Tests the table of overlay slots by spawning into it and looking at which entries fill up.
// Constructing an overlay and asking whether it has finished are both faked: the first records its
// arguments in g_built, the second answers from g_finished. The table lives in guest memory
// outside the fixture, so it is emptied before and after each test. Overlays of kind 1 follow
// rules of their own for choosing a slot and for a full table, and their spawning depends on a
// chance that the last tests control through scripted random draws.
struct Built {
    int32_t kind;
    int32_t index;
    float x, y, z, w;
    uint32_t word;
};
std::vector<Built> g_built;
// Holds the addresses of the overlays that the fake reports as finished; a test adds an address to
// make the sweep release it.
std::set<uint32_t> g_finished;

// Leaves the object with the base vtable and no render object or controller, so it can later be
// destroyed through its vtable like a complete one.
uint32_t OvFakeConstruct(Guest&, PresentationObjectPtr o, int32_t kind, int32_t index, float x, float y,
                         float z, float w, uint8_t word) {
    g_built.push_back({kind, index, x, y, z, w, word});
    o->vtable = po::kBaseVtable;
    o->renderObject = 0;
    o->controller = 0;
    return o.address();
}
TITLE_FUNCTION_SYNTHETIC(OvFakeConstruct);

uint8_t OvFakeFinished(Guest&, PresentationObjectPtr o) { return g_finished.count(o.address()) ? 1 : 0; }
TITLE_FUNCTION_SYNTHETIC(OvFakeFinished);

// The scripted draws are used up from the front. The list must hold at least as many values as the
// code will draw, because taking the front of an empty vector is undefined.
std::vector<float> g_draws;
float OvFakeUnitDraw(Guest&) {
    const float v = g_draws.front();
    g_draws.erase(g_draws.begin());
    return v;
}
TITLE_FUNCTION_SYNTHETIC(OvFakeUnitDraw);

class PresentationOverlays : public test::FeedWorld {
  protected:
    PresentationOverlays() {
        Fake(GuestAddressOf<&ConstructOverlayObject>(), &TranslatedEntry<&OvFakeConstruct>);
        Fake(GuestAddressOf<&IsOverlayFinished>(), &TranslatedEntry<&OvFakeFinished>);
        g_built.clear();
        g_finished.clear();
        // Runs after the fakes are in place, so each test starts with every slot free.
        ClearSlots();
    }
    ~PresentationOverlays() override {
        // The overlays are destroyed first, and the replaced functions are then restored in
        // reverse order.
        ClearSlots();
        for (auto it = fakes_.rbegin(); it != fakes_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }

    // A slot holds the address of its overlay, or zero when it is free.
    static uint32_t Slot(uint32_t i) { return Load32(fd::kOverlaySlots + 4 * i); }
    // Fills every slot but `free` with a placeholder overlay.
    void Occupy(const std::set<uint32_t>& free) {
        for (uint32_t i = 0; i < fd::kOverlaySlotCount; ++i)
            if (!free.count(i)) Store32(fd::kOverlaySlots + 4 * i, Placeholder());
    }
    // Allocated from the tracked heap and given a vtable, because ClearSlots() destroys whatever
    // it finds in a slot and has its storage freed.
    uint32_t Placeholder() {
        const PresentationObjectPtr o(AllocTracked(guest(), sizeof(PresentationObject)));
        o->vtable = po::kBaseVtable;
        return o.address();
    }
    void ClearSlots() {
        for (uint32_t i = 0; i < fd::kOverlaySlotCount; ++i) {
            // The argument 1 asks the destructor to free the storage too. The slot is zeroed
            // straight afterwards, so the address cannot be destroyed a second time.
            if (const uint32_t o = Slot(i)) CallVirtual(guest(), o, 0, 1u);
            Store32(fd::kOverlaySlots + 4 * i, 0);
        }
    }
    void Spawn(int32_t kind, int32_t index = 0) {
        SpawnPresentationOverlay(guest(), kind, index, 0.0f, 0.0f, 0.0f, 1.0f, 0);
    }

    // Keeps the displaced entry so that the destructor can put it back.
    void Fake(uint32_t address, PPCFunc* fn) {
        fakes_.emplace_back(address, tern::runtime::OverrideFunction(address, fn));
    }

  private:
    std::vector<std::pair<uint32_t, PPCFunc*>> fakes_;
};

TEST_F(PresentationOverlays, ColourOverlaysTakeTheFifthFreeSlotOthersTheFirst) {
    // With 3, 7, 9, 20 and 40 free, the fifth free slot is 40, and that is where kind 1 goes. Kind
    // 2 then takes the first one, 3.
    Occupy({3, 7, 9, 20, 40});
    Spawn(1);
    EXPECT_NE(Slot(40), 0u);
    EXPECT_EQ(Slot(3), 0u);
    Spawn(2);
    EXPECT_NE(Slot(3), 0u);
    EXPECT_EQ(Slot(7), 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PresentationOverlays, WithFourFreeAColourOverlayIsDroppedSilently) {
    // Only four slots are free, so there is no fifth for kind 1 and nothing is built, while kind 9
    // still takes slot 10.
    Occupy({10, 11, 12, 13});
    Spawn(1);
    EXPECT_TRUE(g_built.empty());
    EXPECT_EQ(ReportCount(), 0u);
    Spawn(9);
    EXPECT_NE(Slot(10), 0u);
    EXPECT_EQ(Slot(11), 0u);
}

TEST_F(PresentationOverlays, AFullTableReportsEveryKindButColour) {
    Occupy({});
    // Kind 1 comes first, while the report count is still zero, so the single report can only
    // belong to kind 4.
    Spawn(1);
    EXPECT_EQ(ReportCount(), 0u);
    Spawn(4);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(g_built.empty());
}

TEST_F(PresentationOverlays, TheArgumentsReachTheConstructorUnchanged) {
    SpawnPresentationOverlay(guest(), 1, 1, 0.25f, 0.5f, 0.75f, 1.0f, 1);
    ASSERT_EQ(g_built.size(), 1u);
    const Built& b = g_built[0];
    EXPECT_EQ(b.kind, 1);
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(b.x, 0.25f);
    EXPECT_EQ(b.y, 0.5f);
    EXPECT_EQ(b.z, 0.75f);
    EXPECT_EQ(b.w, 1.0f);
    EXPECT_EQ(b.word, 1u);
}

TEST_F(PresentationOverlays, AFinishedOverlayIsReleasedAndItsSlotReused) {
    // In an empty table the two overlays take slots 0 and 1, which leaves an unfinished neighbour
    // to show that the sweep is selective.
    Spawn(2);
    Spawn(3);
    const uint32_t first = Slot(0);
    ASSERT_NE(first, 0u);
    // Measured with both overlays alive. The drop after the sweep shows that the storage was given
    // back and the slot not just cleared.
    const uint32_t baseline = heap().bytes_in_use();
    g_finished.insert(first);
    ReleaseFinishedOverlays(guest());
    EXPECT_EQ(Slot(0), 0u);
    EXPECT_NE(Slot(1), 0u);
    EXPECT_LT(heap().bytes_in_use(), baseline);
    Spawn(4);
    EXPECT_NE(Slot(0), 0u);
    EXPECT_EQ(g_built.back().kind, 4);
}

TEST_F(PresentationOverlays, ARerunStepSpawnsAndFiresNothing) {
    // The gate itself is 1 here, so it is the rerun step that holds back both the overlay and the
    // cue.
    SetGate(1, true, false);
    Spawn(2);
    FireCueAndSpawnOverlay(guest());
    EXPECT_TRUE(g_built.empty());
    EXPECT_TRUE(Starts().empty());
}

TEST_F(PresentationOverlays, TheSidePairSpawnsBothSidesThenTheCooldownCue) {
    FireCueAndSpawnOverlay(guest());
    // Both overlays are of kind 9 with indices 0 and 1, and a single cue is started for the pair.
    ASSERT_EQ(g_built.size(), 2u);
    EXPECT_EQ(g_built[0].kind, 9);
    EXPECT_EQ(g_built[0].index, 0);
    EXPECT_EQ(g_built[1].index, 1);
    EXPECT_EQ(Starts(), std::vector<test::CueStart>{Primary(fd::kMatchCue08Name)});
}

TEST_F(PresentationOverlays, TheFirstFrameOfAHeldLevelTestSpawnsOnEveryAttempt) {
    // Clearing this flag makes the next frame with a high level count as the first one. The chance
    // is then 1.0 and all four attempts succeed, although the random source is still the real one.
    Store8(fd::kLevelWasHigh, 0);
    SetLevelTest(true);
    SpawnColourOverlays(guest());
    EXPECT_EQ(LoadF32(fd::kColourOverlayChance), 1.0f);
    EXPECT_EQ(Load32(fd::kColourOverlayAttempts), 4u);
    EXPECT_EQ(g_built.size(), 4u);
    for (const Built& b : g_built) {
        EXPECT_EQ(b.kind, 1);
        EXPECT_EQ(b.w, 1.0f);
        EXPECT_EQ(b.word, 1u);
    }
    // A range draw of exactly 1.0 picks the last range, not one past it.
    ClearSlots();
    g_built.clear();
    Store8(fd::kLevelWasHigh, 0);
    Fake(GuestAddressOf<&RandomUnitFloat>(), &TranslatedEntry<&OvFakeUnitDraw>);
    // The first attempt passes its chance test with 0.0, picks a range with 1.0 and draws x, y and
    // z with 0.0, 1.0 and 0.5. The remaining three attempts each fail on 2.0, which is above any
    // chance, so all eight values are used.
    g_draws = {0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2.0f, 2.0f, 2.0f};
    SpawnColourOverlays(guest());
    ASSERT_EQ(g_built.size(), 1u);
    // A range is 24 bytes: three low floats followed by three high ones. Hence x is the low end at
    // 0, y the high end at 16, and z halfway between the floats at 8 and 20.
    const uint32_t last = fd::kColourOverlayRanges + 24 * uint32_t(fd::kColourRangeEntries - 1);
    EXPECT_EQ(g_built[0].x, LoadF32(last + 0));
    EXPECT_EQ(g_built[0].y, LoadF32(last + 16));
    EXPECT_FLOAT_EQ(g_built[0].z, 0.5f * LoadF32(last + 8) + 0.5f * LoadF32(last + 20));
    EXPECT_TRUE(g_draws.empty());
    // A draw of 2.0 cannot pass, so nothing more is spawned, and with one value queued the frame
    // may draw at most once.
    g_draws = {2.0f};
    // The next frame steps down to at most the base chance.
    SpawnColourOverlays(guest());
    EXPECT_LE(LoadF32(fd::kColourOverlayChance), LoadF32(fd::kColourBaseChance));
    // With the level no longer high the chance is exactly the base value and the flag is cleared,
    // so the next high level counts as a first frame again.
    SetLevelTest(false);
    g_draws = {2.0f};
    SpawnColourOverlays(guest());
    EXPECT_EQ(LoadF32(fd::kColourOverlayChance), LoadF32(fd::kColourBaseChance));
    EXPECT_EQ(Load8(fd::kLevelWasHigh), 0);
}

// The colour overlays place their model at the drawn components: each range
// is a box over the stands, clear of the court (28 by 15 world units around
// the centre) and above the floor, so no flash goes off among the players.
TEST_F(PresentationOverlays, ColourOverlayRangesLieOverTheStands) {
    for (uint32_t e = 0; e < uint32_t(fd::kColourRangeEntries); ++e) {
        const uint32_t range = fd::kColourOverlayRanges + 24 * e;
        const float low[3] = {LoadF32(range), LoadF32(range + 4), LoadF32(range + 8)};
        const float high[3] = {LoadF32(range + 12), LoadF32(range + 16), LoadF32(range + 20)};
        // Half of 28 is 14 and half of 15 is 7.5. A box needs to clear the court along one axis
        // only, because that already keeps it outside the rectangle.
        const bool beside_the_court = low[0] >= 14.0f || high[0] <= -14.0f;
        const bool behind_the_court = low[2] >= 7.5f || high[2] <= -7.5f;
        EXPECT_TRUE(beside_the_court || behind_the_court) << "range " << e;
        EXPECT_GT(low[1], 1.0f) << "range " << e;
        // A low end above its high end would turn the box inside out, so each component is checked
        // for order.
        for (int k = 0; k < 3; ++k) EXPECT_LE(low[k], high[k]) << "range " << e << " component " << k;
    }
}

}  // namespace
