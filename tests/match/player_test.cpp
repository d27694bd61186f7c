// The per-player operations: a player set up for a new match, pads given and
// read back, and the court-plane normalisation the simulation relies on.

#include "generated/default/match/player.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/match/match_data.h"
#include "generated/default/sim/team.h"
#include "tests/match/match_world.h"

namespace {

using namespace title;

class PlayerTest : public test::MatchWorld {};

struct PlayerWordCase {
    uint32_t offset;
    uint32_t width;  // 1 or 4
    uint32_t expected;
};

TEST_F(PlayerTest, InitPlayerSetsEveryFieldOfANewMatch) {
    BuildSlots();
    GuestPtr<title::Team> team(Alloc(sizeof(title::Team)));
    InitTeam(guest(), team, 1, 0, 0);
    GuestPtr<Player> player = SlotPlayer(7);
    // Saved across the fill below, because the link to the controller comes from slot construction
    // and InitPlayer is expected to leave it alone.
    const uint32_t controller = player->controller;
    // Every byte becomes 0xA5, so a field that InitPlayer skips cannot pass as a zero that was
    // there before.
    std::memset(player.get(), 0xA5, sizeof(Player));
    player->controller = controller;

    InitPlayer(guest(), player, Slot(7), 7, team);

    EXPECT_EQ(int32_t(player->slot_index), 7);
    EXPECT_EQ(int32_t(player->team_position), 2);
    EXPECT_EQ(player->side, 1);
    EXPECT_EQ(uint32_t(player->team), team.address());
    EXPECT_EQ(int32_t(player->pad), -1);
    EXPECT_EQ(uint32_t(player->action), 0u);
    EXPECT_EQ(int32_t(player->action_code), 0);
    EXPECT_EQ(uint32_t(player->position), uint32_t(Slot(7)->state));
    EXPECT_EQ(uint32_t(player->controller), controller);

    // Float fields are compared as raw words, so the expected zero is read as a word too.
    const uint32_t z = Load32(match_data::kFloatZero);
    const uint32_t minus_one = 0xFFFFFFFF;
    // Raw offsets reach the fields that the named checks above do not cover. A width of 1 reads
    // one byte; the rest are read as whole words.
    const PlayerWordCase fields[] = {
        {0, 1, 0},           {28, 1, 0},  {29, 1, 0},  {30, 1, 0},  {32, 4, 0},  {48, 4, 0},
        {57, 1, 0},          {64, 4, z},  {68, 4, z},  {72, 4, z},  {84, 1, 0},  {100, 4, 0},
        {104, 4, z},         {108, 4, z}, {112, 4, z}, {116, 4, 0}, {120, 1, 0}, {124, 4, 0},
        {128, 1, 1},         {129, 1, 0}, {130, 1, 0}, {132, 4, z}, {136, 4, z}, {140, 1, 0},
        {144, 4, minus_one}, {148, 4, z}, {152, 4, z}, {156, 4, z}, {160, 1, 0}, {164, 4, minus_one},
        {168, 1, 0},         {169, 1, 0}, {172, 4, z}, {176, 4, z}, {180, 4, z}, {184, 4, 0},
        {188, 1, 0},
    };
    for (const PlayerWordCase& f : fields) {
        const uint32_t got =
            f.width == 1 ? Load8(player.address() + f.offset) : Load32(player.address() + f.offset);
        EXPECT_EQ(got, f.expected) << "+" << f.offset;
    }
}

TEST_F(PlayerTest, PadsAreGivenTakenAndReadBack) {
    BuildSlots();
    GuestPtr<title::Team> team(Alloc(sizeof(title::Team)));
    InitTeam(guest(), team, 0, 1, 0);
    // Players come before pads: InitPlayer sets pad to -1 and would wipe one given earlier.
    for (int i = 0; i < 5; ++i) InitPlayer(guest(), SlotPlayer(i), Slot(i), i, team);

    SetPlayerPad(guest(), SlotPlayer(1), 1);
    EXPECT_EQ(int32_t(SlotPlayer(1)->pad), 1);
    EXPECT_EQ(int32_t(SlotController(1)->pad), 1);

    // The pad moves to the new player and leaves its old holder.
    AssignPadToPlayer(guest(), SlotPlayer(3), 1);
    // Four places must agree after a move: the new holder, the old holder, the old holder's
    // controller, and the team's pad_slot, which stores the slot number 3.
    EXPECT_EQ(int32_t(SlotPlayer(3)->pad), 1);
    EXPECT_EQ(int32_t(SlotPlayer(1)->pad), -1);
    EXPECT_EQ(int32_t(SlotController(1)->pad), -1);
    EXPECT_EQ(int32_t(team->pad_slot[1]), 3);

    struct PadCase {
        int32_t pad;
        int32_t index;
        uint32_t controlled;
    };
    // Every negative pad reads back as index -1 and not controlled, so -5 gives the same answer as
    // -1.
    for (const PadCase& c : {PadCase{-5, -1, 0}, PadCase{-1, -1, 0}, PadCase{0, 0, 1}, PadCase{1, 1, 1}}) {
        SlotPlayer(4)->pad = c.pad;
        EXPECT_EQ(GetPadIndex(guest(), SlotPlayer(4)), c.index) << "pad " << c.pad;
        EXPECT_EQ(IsPadControlled(guest(), SlotPlayer(4)), c.controlled) << "pad " << c.pad;
    }
}

TEST_F(PlayerTest, NormalizeFlatVectorGivesAUnitCourtDirection) {
    struct VectorCase {
        float in[3];
        float out[3];
        size_t reports;
    };
    // The length is taken from the first two components: (3, 4, 7) has length 5 and gives (0.6,
    // 0.8, 0). With both at 0, as in (0, 0, 5), there is no direction, so the result is zero and
    // one report is made.
    const VectorCase cases[] = {
        {{3, 4, 7}, {0.6f, 0.8f, 0}, 0},
        {{-6, 8, -1}, {-0.6f, 0.8f, 0}, 0},
        {{0, 0, 5}, {0, 0, 0}, 1},
        {{0, 0, 0}, {0, 0, 0}, 1},
    };
    GuestPtr<be<float>> v(Alloc(12));
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << ", " << c.in[1] << ", " << c.in[2]);
        for (int i = 0; i < 3; ++i) v[i] = c.in[i];
        ClearReports();
        NormalizeFlatVector(guest(), v);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(float(v[i]), c.out[i]) << "component " << i;
        EXPECT_EQ(ReportCount(), c.reports);
    }
}

TEST_F(PlayerTest, SlotConstructionLinksStatePlayerAndController) {
    BuildSlots();
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        // One state record per slot is shared: the player's position and both of the controller's
        // record fields must hold this same address, or they would work on different states.
        const uint32_t state = Slot(i)->state;
        EXPECT_EQ(int32_t(Slot(i)->slot_index), i);
        EXPECT_EQ(uint32_t(SlotPlayer(i)->position), state);
        EXPECT_EQ(uint32_t(SlotController(i)->state_record), state);
        EXPECT_EQ(uint32_t(SlotController(i)->next_record), state);
        EXPECT_EQ(int32_t(GuestPtr<PlayerSlotState>(state)->word48), 4);
    }
    EXPECT_EQ(AlwaysTrue(guest()), 1u);
}

}  // namespace
