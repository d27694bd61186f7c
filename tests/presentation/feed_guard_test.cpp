// The feed guard over every gated entry point, and the cue bank look-up.

#include "generated/default/presentation/feed_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/presentation/cue_choosers.h"
#include "generated/default/presentation/cue_triggers.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/sound_cues.h"
#include "generated/default/users/definition_node.h"
#include "generated/default/users/named_table.h"
#include "tests/presentation/feed_world.h"

namespace {

using namespace title;
namespace fd = title::feed_data;

// Gives entries with different parameters and results one common shape, so that the guard test can
// run them in one loop.
struct GatedEntry {
    const char* name;
    std::function<int32_t(Guest&)> call;  // gives the entry's result, kNoResult when it has none
};

// Must differ from 0 and 1, the results that the guard test expects from entries that do return
// one.
constexpr int32_t kNoResult = -1;

// Adapts an entry without a result, so the caller can tell "returns nothing" from "returned 0".
int32_t GuardNoResult(const std::function<void(Guest&)>& f, Guest& g) {
    f(g);
    return kNoResult;
}

// The arguments are chosen so that an entry with an open guard must do something that can be
// recorded: a chance of 100, a delay of 0, a code that has a cue. An argument that could leave an
// entry quiet would make the open cases fail. A new gated entry gets its guard tested once it is
// added here.
std::vector<GatedEntry> AllGatedEntries() {
    std::vector<GatedEntry> entries;
    const auto add = [&](const char* name, void (*f)(Guest&)) {
        // The pointer is captured by value, since the parameter f is gone by the time the stored
        // function runs.
        entries.push_back({name, [f](Guest& g) { return GuardNoResult(f, g); }});
    };
    add("FireMatchCue01", FireMatchCue01);
    add("FireMatchCue02", FireMatchCue02);
    add("FireLiveCue1", FireLiveCue1);
    add("FireMatchCue03", FireMatchCue03);
    add("FireMatchCue04", FireMatchCue04);
    add("FireMatchCuePair", FireMatchCuePair);
    add("FireLiveCue2", FireLiveCue2);
    add("FireMatchCue05", FireMatchCue05);
    add("FireMatchCue10", FireMatchCue10);
    add("FireMatchCue11", FireMatchCue11);
    add("FireMatchCue06", FireMatchCue06);
    add("FireMatchCue07", FireMatchCue07);
    add("FireLiveCue4", FireLiveCue4);
    add("FireMatchCue08", FireMatchCue08);
    add("FireMatchCue09", FireMatchCue09);
    add("FireMatchCueWithGroup", FireMatchCueWithGroup);
    add("FireMoodCue", FireMoodCue);
    add("FireMatchCueDelegated", FireMatchCueDelegated);
    add("RestoreCueGroups", RestoreCueGroups);
    add("FireCooldownCue", FireCooldownCue);
    add("FireLiveCue3", FireLiveCue3);
    add("FireDelayedCue", FireDelayedCue);
    add("FireHeldEventCue", FireHeldEventCue);
    add("FireLevelStateCue", FireLevelStateCue);
    add("FireLevelStateCueIfLive", FireLevelStateCueIfLive);
    add("FireLevelCue", FireLevelCue);
    entries.push_back({"FireNamedCueWithFade", [](Guest& g) {
                           FireNamedCueWithFade(g, GuestPtr<char>(fd::kMatchCue06Name));
                           return kNoResult;
                       }});
    entries.push_back({"FireMatchCueRanged", [](Guest& g) {
                           FireMatchCueRanged(g, 1, 0.5f);
                           return kNoResult;
                       }});
    entries.push_back({"ScheduleDelayedCue", [](Guest& g) {
                           // No delay, so the cue starts during the call and is counted; a later
                           // start would go unseen.
                           ScheduleDelayedCue(g, 100, 0.0f);
                           return kNoResult;
                       }});
    entries.push_back({"FireMatchCueFromTable", [](Guest& g) {
                           FireMatchCueFromTable(g, 1);
                           return kNoResult;
                       }});
    // The result is passed on here, so the test can check that it follows the guard: 0 when
    // silent, 1 when open.
    entries.push_back({"FireChanceCue", [](Guest& g) { return FireChanceCue(g, 100); }});
    entries.push_back({"FireLevelChangeCue", [](Guest& g) { return FireLevelChangeCue(g, 5, 100, 0); }});
    return entries;
}

class FeedGuard : public test::FeedWorld {};

// The first three fields are the arguments of SetGate, and the last is what the entries are
// expected to do under them.
struct GateCase {
    int32_t mode;
    bool with_match;
    bool live;
    bool silent;
};

// The guard closes on three conditions together: mode 1, a match, and a step that isn't live. The
// first case meets all three; changing the mode, dropping the match or making the step live opens
// it again, as the other cases show.
TEST_F(FeedGuard, OnlyARerunStepOfAMatchInModeOneIsSilent) {
    const GateCase cases[] = {
        {1, true, false, true},   {1, true, true, false},  {1, false, false, false},
        {1, false, true, false},  {0, true, false, false}, {2, true, false, false},
        {2, false, false, false}, {2, true, true, false},  {-1, true, false, false},
    };
    for (const GateCase& c : cases) {
        for (const GatedEntry& entry : AllGatedEntries()) {
            SCOPED_TRACE(std::string(entry.name) + " mode " + std::to_string(c.mode) +
                         (c.with_match ? " match" : " no match") + (c.live ? " live" : " re-run"));
            ResetFeed();
            // Set after the reset, so that the entry runs under this case's gate.
            SetGate(c.mode, c.with_match, c.live);
            const int32_t result = entry.call(guest());
            // An entry may start cues, fade groups or do both, so the two counts are added.
            const size_t effects = Starts().size() + test::FeedRecorder().fades.size();
            if (c.silent) {
                EXPECT_EQ(effects, 0u);
                if (result != kNoResult) {
                    EXPECT_EQ(result, 0);
                }
                // FireMoodCue sets the mood to 2 when it runs, so this catches a guard placed
                // after that store.
                EXPECT_EQ(Load32(fd::kPresentationMood), 0u);
            } else {
                // Not an exact number, since entries differ: a plain trigger starts one cue, the
                // pair two.
                EXPECT_GT(effects, 0u);
                if (result != kNoResult) {
                    EXPECT_EQ(result, 1);
                }
            }
        }
        // The per-step rules' cue has no guard.
        ResetFeed();
        // The ungated cue is tried under the same gate, so the silent case shows that it starts
        // even where the gated entries don't.
        SetGate(c.mode, c.with_match, c.live);
        FireFixedMatchCue(guest());
        EXPECT_EQ(Starts(), std::vector<test::CueStart>{Primary(fd::kFixedMatchCueName)});
    }
}

// Being silent must also mean leaving no cooldown or delay behind, or a re-run step could hold
// back or start a cue later on. The delay of 2.0 gives ScheduleDelayedCue something to store if it
// got past the guard.
TEST_F(FeedGuard, SilencedEntriesLeaveTheTimersAlone) {
    SetGate(1, true, false);
    FireHeldEventCue(guest());
    FireCooldownCue(guest());
    FireLiveCue3(guest());
    ScheduleDelayedCue(guest(), 100, 2.0f);
    for (uint32_t timer :
         {fd::kHeldEventTimer, fd::kCooldownCueTimer, fd::kSecondCooldownTimer, fd::kDelayedCueTimer})
        EXPECT_EQ(LoadF32(timer), 0.0f);
}

TEST_F(FeedGuard, BanksAreLookedUpByNameInTheSoundTable) {
    // Read as signed, because a bank that isn't found is kept as -1.
    EXPECT_EQ(int32_t(Load32(fd::kPrimaryCueBankIndex)), 1);
    EXPECT_EQ(int32_t(Load32(fd::kSecondaryCueBankIndex)), 2);
}

TEST_F(FeedGuard, AMissingBankKeepsMinusOneAndItsCuesStartNothing) {
    // The primary bank's name is changed in the table, so the look-up misses it.
    const uint32_t primary_bank = Load32(GuestPtr<NamedTable>(table)->cue_groups + 4);
    GuestPtr<CueGroupNode>(primary_bank)->name = GuestText("renamed");
    // The indices are kept in guest globals, so the new name has no effect until the look-up runs
    // again.
    LookUpCueBanks(guest());
    EXPECT_EQ(int32_t(Load32(fd::kPrimaryCueBankIndex)), -1);
    // The secondary bank keeps its index, so one failed look-up doesn't disturb the other.
    EXPECT_EQ(int32_t(Load32(fd::kSecondaryCueBankIndex)), 2);

    ClearReports();
    // Both primary calls must start nothing, and at least one report must come out of them.
    FireMatchCue02(guest());
    StartPrimaryCue(guest(), 0);
    EXPECT_TRUE(Starts().empty());
    EXPECT_GT(ReportCount(), 0u);
    // A cue in the secondary bank still starts, which shows that the failure is confined to the
    // missing bank.
    FireMatchCue09(guest());
    EXPECT_EQ(Starts(), std::vector<test::CueStart>{Secondary(fd::kMatchCue09Name)});
}

TEST_F(FeedGuard, WithoutASoundTableNoBankExistsAndNothingStarts) {
    // With no table, the look-up has to set both indices back to -1 instead of keeping the 1 and 2
    // it found earlier.
    Store32(app_data::kSoundCueTable, 0);
    LookUpCueBanks(guest());
    EXPECT_EQ(int32_t(Load32(fd::kPrimaryCueBankIndex)), -1);
    EXPECT_EQ(int32_t(Load32(fd::kSecondaryCueBankIndex)), -1);
    FireMatchCue02(guest());
    FireSecondaryCue(guest(), GuestPtr<char>(fd::kMatchCue09Name));
    // Puts the fixture's table back before the test ends, so that later code doesn't meet the null
    // address.
    Store32(app_data::kSoundCueTable, table);
    EXPECT_TRUE(Starts().empty());
}

}  // namespace
