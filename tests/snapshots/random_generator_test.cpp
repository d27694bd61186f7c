/*
 * Checks the match random generator, where each draw is also the next state, together with the
 * optional mirror word that receives that state. Each test initialises the generator with or
 * without a mirror address, then seeds, draws or restores and looks at both words. Seeding turns 0
 * into 1 while restoring keeps 0, so a saved word has to go back by restoring, or the draws after
 * it change.
 */
#include "generated/default/snapshots/random_generator.h"

#include <gtest/gtest.h>

#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class RandomGeneratorTest : public test::GuestFixture {
  protected:
    GuestPtr<RandomGenerator> generator{kMatchRandomState};
    uint32_t mirror_word = Alloc(4);
    uint32_t State() { return generator->state; }
    uint32_t Mirror() { return Load32(mirror_word); }
};

TEST_F(RandomGeneratorTest, DrawsFromStateOneRepeatEvery135AndTheMirrorFollows) {
    InitRandomGenerator(guest(), generator, mirror_word);
    Store32(mirror_word, 0xDEADBEEF);
    EXPECT_EQ(State(), 1u);
    EXPECT_EQ(Mirror(), 0xDEADBEEFu) << "initialising writes nothing through the mirror";

    const uint32_t first[] = {41, 172, 600, 1997, 6559};
    for (uint32_t expected : first) {
        EXPECT_EQ(NextRandom(guest(), generator), expected);
        EXPECT_EQ(State(), expected);
        EXPECT_EQ(Mirror(), expected);
    }
    // Five draws are gone already, so the count goes on at 6. Seeing 1 at draw 135 and at none
    // before it closes the cycle: the state is back where initialising put it.
    for (int draws = 6; draws <= 135; ++draws) {
        uint32_t r = NextRandom(guest(), generator);
        EXPECT_LE(r, 32767u);
        EXPECT_EQ(Mirror(), State());
        EXPECT_EQ(r == 1, draws == 135) << "draw " << draws;
    }
}

TEST_F(RandomGeneratorTest, SeedingPutsTheStateInTheMirror) {
    // A seed other than 0 is kept in all 32 bits, even above the 32767 that bounds a draw.
    struct Case {
        uint32_t seed, state;
    } cases[] = {{0, 1}, {5, 5}, {20057, 20057}, {0xFFFFFFFF, 0xFFFFFFFF}};
    InitRandomGenerator(guest(), generator, mirror_word);
    for (const Case& c : cases) {
        SeedRandom(guest(), generator, c.seed);
        EXPECT_EQ(State(), c.state) << c.seed;
        EXPECT_EQ(Mirror(), c.state) << c.seed;
    }
}

TEST_F(RandomGeneratorTest, WithoutAMirrorOnlyTheStateChanges) {
    InitRandomGenerator(guest(), generator, nullptr);
    // The word holds 77 while the generator has no address for it, so a stray write would show.
    Store32(mirror_word, 77);
    SeedRandom(guest(), generator, 9);
    NextRandom(guest(), generator);
    RestoreRandomState(guest(), generator, 0);
    EXPECT_EQ(State(), 0u);
    EXPECT_EQ(generator->mirror, 0u);
    EXPECT_EQ(Mirror(), 77u);
}

TEST_F(RandomGeneratorTest, RestoringAZeroWordKeepsZeroAndRepeatsTheDraws) {
    InitRandomGenerator(guest(), generator, mirror_word);
    SeedRandom(guest(), generator, 20057);
    ASSERT_EQ(NextRandom(guest(), generator), 0u) << "20057 is the one state whose draw is 0";
    const uint32_t saved = Mirror();
    // Braced initialisers run left to right, so after[0] is the draw that directly follows the 0.
    const uint32_t after[] = {NextRandom(guest(), generator), NextRandom(guest(), generator)};
    EXPECT_EQ(after[0], 38u);

    RestoreRandomState(guest(), generator, saved);
    EXPECT_EQ(State(), 0u);
    EXPECT_EQ(Mirror(), 0u);
    EXPECT_EQ(NextRandom(guest(), generator), after[0]);
    EXPECT_EQ(NextRandom(guest(), generator), after[1]);

    // Seeding with that word is not a restore: 0 becomes 1 and the draws part ways.
    SeedRandom(guest(), generator, saved);
    EXPECT_EQ(State(), 1u);
    // State 1 draws 41, as the first test shows, where state 0 draws 38.
    EXPECT_NE(NextRandom(guest(), generator), after[0]);
}

TEST_F(RandomGeneratorTest, GuestCallersReachTheGeneratorThroughItsEntries) {
    InitRandomGenerator(guest(), generator, mirror_word);
    CallGuest(guest(), 0x820a0748, generator, 5u);
    EXPECT_EQ(Mirror(), 5u);
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x820a0778, generator), 54u);
    EXPECT_EQ(Mirror(), 54u);
}

}  // namespace
