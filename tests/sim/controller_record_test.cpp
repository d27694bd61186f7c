/*
 * Checks the basic operations on a controller record: reset, placing, target setters, state
 * queries, field accessors and snapshot registration. The tests work on the controller in slot 2
 * of a simulated world and compare guest memory by field and by raw byte offset. Records are often
 * filled with a byte pattern first, so both a missed write and a stray write show up. Several
 * tests overwrite a constant in guest memory to prove that the code loads it from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/player_controller.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/sim_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;

class ControllerRecordTest : public test::SimWorld {
  protected:
    GuestPtr<PlayerController> c() { return SlotController(2); }
    // Loaded anew on each call, so it follows a test that has overwritten the constant.
    float Origin() { return LoadF32(cd::kFloatOrigin); }
    uint8_t Byte(uint32_t offset) { return Load8(c().address() + offset); }
};

// What the reset stores at an offset. ZeroByte covers one byte; the other kinds cover a four-byte
// word.
enum class Reset { Origin, Zero, MinusOne, One, ZeroByte };

TEST_F(ControllerRecordTest, ResetStoresTheResetValuesAndKeepsEveryOtherByte) {
    // No reset value contains the byte 0xA5, so a byte that still reads 0xA5 afterwards was not
    // written.
    std::memset(GuestToHost(c().address()), 0xA5, sizeof(PlayerController));
    StoreF32(cd::kFloatOrigin, 0.25f);  // read from the image, not assumed zero
    ResetController(guest(), c());

    // Keyed by byte offset into the record. A field added to or dropped from the reset must change
    // here too, or the byte check at the end fails.
    std::map<uint32_t, Reset> expected;
    for (uint32_t off :
         {20u,  24u,  28u,  32u,  36u,  40u,  56u,  60u,  64u,  80u,  168u, 172u, 176u, 180u, 184u, 200u,
          236u, 248u, 252u, 256u, 260u, 264u, 268u, 272u, 280u, 284u, 288u, 296u, 368u, 376u, 380u})
        expected[off] = Reset::Origin;
    // Twelve floats, from +312 to +356 in steps of four: the same range that holds the four corner
    // points of a sequence.
    for (uint32_t off = 312; off <= 356; off += 4) expected[off] = Reset::Origin;
    for (uint32_t off : {124u, 128u, 152u}) expected[off] = Reset::Zero;
    for (uint32_t off : {44u, 68u, 132u, 188u, 192u, 204u, 208u, 304u, 360u}) expected[off] = Reset::MinusOne;
    expected[292] = Reset::One;
    for (uint32_t off : {52u, 53u, 196u, 212u, 213u, 214u, 228u, 301u, 302u, 308u, 364u, 366u, 372u})
        expected[off] = Reset::ZeroByte;

    std::vector<bool> written(sizeof(PlayerController), false);
    for (auto [off, kind] : expected) {
        const uint32_t a = c().address() + off;
        switch (kind) {
            case Reset::Origin:
                EXPECT_EQ(LoadF32(a), Origin()) << "+" << off;
                break;
            case Reset::Zero:
                EXPECT_EQ(int32_t(Load32(a)), 0) << "+" << off;
                break;
            case Reset::MinusOne:
                EXPECT_EQ(int32_t(Load32(a)), -1) << "+" << off;
                break;
            case Reset::One:
                EXPECT_EQ(int32_t(Load32(a)), 1) << "+" << off;
                break;
            case Reset::ZeroByte:
                EXPECT_EQ(Load8(a), 0) << "+" << off;
                written[off] = true;
                // Continues the for loop, not the switch, so the four-byte marking below is
                // skipped and the neighbours of a single-byte field still count as unwritten.
                continue;
        }
        for (uint32_t i = 0; i < 4; ++i) written[off + i] = true;
    }
    // Kept: pointers, target, roster, slot, owner, ball and facing fields, the
    // unused words +100..+123 and +224, and the padding.
    for (uint32_t off = 0; off < sizeof(PlayerController); ++off) {
        if (!written[off]) {
            EXPECT_EQ(Byte(off), 0xA5) << "+" << off;
        }
    }
}

// Placing a player writes position, velocity, roster fields and ball flag into the pose, moves the
// target to the same point and ends a running sequence. State, hold countdown and facing angle
// must survive.
TEST_F(ControllerRecordTest, PositionPlacesThePoseAndEndsASequence) {
    GuestPtr<PlayerSlotState> pose = Pose(2);
    std::memset(GuestToHost(pose.address()), 0x5A, sizeof(PlayerSlotState));
    c()->roster_class = 7;
    c()->roster_word = 0x8200abcd;
    c()->holds_ball = 1;
    c()->state_word = 9;
    c()->hold_countdown = 0.75f;
    c()->facing_angle = 1.5f;
    c()->sequence_active = 1;
    c()->target_kind = 1;
    StoreF32(cd::kFloatOrigin, -3.0f);  // shows the velocity takes the origin constant

    SetControllerPosition(guest(), c(), Point(1.0f, -2.0f, 0.5f));

    EXPECT_EQ(float(pose->position[0]), 1.0f);
    EXPECT_EQ(float(pose->position[1]), -2.0f);
    EXPECT_EQ(float(pose->position[2]), 0.5f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(float(pose->velocity[i]), -3.0f);
    // The pose's word48 is filled from the controller's roster_class, set to 7 above.
    EXPECT_EQ(int32_t(pose->word48), 7);
    EXPECT_EQ(uint32_t(pose->roster_word), 0x8200abcdu);
    EXPECT_EQ(pose->holds_ball, 1);
    EXPECT_EQ(pose->byte57, 0);
    EXPECT_EQ(pose->byte58, 0);
    EXPECT_EQ(pose->byte59, 0x5A);
    // Bytes 24 to 47 lie between the velocity and word48. Placing must leave them as they were, so
    // the fill pattern has to be intact there.
    const uint8_t* raw = GuestToHost(pose.address());
    for (uint32_t off = 24; off < 48; ++off) EXPECT_EQ(raw[off], 0x5A) << "pose +" << off;

    EXPECT_EQ(float(c()->target[0]), 1.0f);
    EXPECT_EQ(float(c()->target[2]), 0.5f);
    EXPECT_EQ(int32_t(c()->state_word), 9);
    EXPECT_EQ(float(c()->hold_countdown), 0.75f);
    EXPECT_EQ(float(c()->facing_angle), 1.5f);
    EXPECT_EQ(c()->sequence_active, 0);
    EXPECT_EQ(int32_t(c()->target_kind), 0);
}

// With separate records, the current pose is copied to the next one before the new position goes
// in. That is how word36 arrives as 1234, while the current record keeps its x of 0.
TEST_F(ControllerRecordTest, PositionWritesTheNextRecordFromTheCurrentOne) {
    GuestPtr<PlayerSlotState> next = New<PlayerSlotState>();
    Pose(2)->word36 = 1234;
    c()->next_record = next.address();
    SetControllerPosition(guest(), c(), Point(4.0f, 5.0f, 0.0f));
    EXPECT_EQ(int32_t(next->word36), 1234);
    EXPECT_EQ(float(next->position[0]), 4.0f);
    EXPECT_EQ(float(Pose(2)->position[0]), 0.0f);
}

// The two setters differ in speed constant and target kind: the flagged one gives kind 1, which
// also counts as sprinting, and the plain one gives kind 0. The flagged call runs first, so the
// plain call has to replace both values.
TEST_F(ControllerRecordTest, TargetSettersPickSpeedAndKindAndEndASequence) {
    c()->sequence_active = 1;
    SetControllerTargetFlagged(guest(), c(), Point(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(float(c()->move_speed), LoadF32(cd::kCarryRateScale));
    EXPECT_EQ(int32_t(c()->target_kind), 1);
    EXPECT_EQ(c()->sequence_active, 0);
    EXPECT_EQ(IsControllerSprinting(guest(), c()), 1u);

    SetControllerTarget(guest(), c(), Point(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(float(c()->move_speed), LoadF32(cd::kDefaultMoveSpeed));
    EXPECT_EQ(int32_t(c()->target_kind), 0);
    EXPECT_EQ(float(c()->target[0]), 4.0f);
    EXPECT_EQ(float(c()->target[2]), 6.0f);
    EXPECT_EQ(int32_t(c()->state_word), 1);
}

// In these cases the timer is state8_countdown in state 8 and air_countdown in the other states.
// The positive test answers 1 only in states 6 and 8, so state 1 with a timer of 0.5 still gives
// 0. The factor is the unit constant in state 8 and kConstB528 elsewhere.
TEST_F(ControllerRecordTest, StateTimerAnswersByState) {
    struct Case {
        int32_t state;
        float air, state8;
        uint32_t positive;
        float timer, factor;
        uint32_t off_floor;
    };
    const float unit = LoadF32(cd::kFloatUnit);
    const float half = LoadF32(cd::kConstB528);
    const Case cases[] = {
        {2, 0.5f, 0.0f, 0, 0.5f, half, 1},  // air countdown runs in state 2: off the floor, but no timer
        {6, 0.5f, 0.0f, 1, 0.5f, half, 0},   {6, 0.0f, 0.5f, 0, 0.0f, half, 0},
        {8, 0.5f, 0.25f, 1, 0.25f, unit, 0}, {8, 0.5f, 0.0f, 0, 0.0f, unit, 0},
        {1, 0.5f, 0.5f, 0, 0.5f, half, 0},
    };
    for (const Case& k : cases) {
        c()->state_word = k.state;
        c()->air_countdown = k.air;
        c()->state8_countdown = k.state8;
        EXPECT_EQ(IsControllerStateTimerPositive(guest(), c()), k.positive) << "state " << k.state;
        EXPECT_EQ(GetControllerStateTimer(guest(), c()), k.timer) << "state " << k.state;
        EXPECT_EQ(GetControllerStateFactor(guest(), c()), k.factor) << "state " << k.state;
        EXPECT_EQ(IsControllerOffFloor(guest(), c()), k.off_floor) << "state " << k.state;
    }
    c()->state_word = 1;
    // State 1 counted as on the floor in the table above; a height of 0.1 alone is enough to
    // change the answer.
    Pose(2)->position[2] = 0.1f;
    EXPECT_EQ(IsControllerOffFloor(guest(), c()), 1u);
}

TEST_F(ControllerRecordTest, ReachedTargetIgnoresHeightAndWaitsForASequence) {
    // The constant is a squared distance, so the last case takes its root to get an offset along
    // x.
    const float reach = LoadF32(cd::kTargetReachRadiusSq);
    Pose(2)->position[0] = 3.0f;
    Pose(2)->position[1] = 4.0f;
    // The player is 9 units above the target but at the same x and y, so the target counts as
    // reached.
    Pose(2)->position[2] = 9.0f;
    c()->target[0] = 3.0f;
    c()->target[1] = 4.0f;
    c()->target[2] = 0.0f;
    EXPECT_EQ(HasControllerReachedTarget(guest(), c()), 1u);
    c()->sequence_active = 1;
    EXPECT_EQ(HasControllerReachedTarget(guest(), c()), 0u);
    c()->sequence_active = 0;
    c()->target[0] = 3.0f + std::sqrt(reach);  // on the reach circle: not inside
    EXPECT_EQ(HasControllerReachedTarget(guest(), c()), 0u);
}

TEST_F(ControllerRecordTest, AccessorsReadAndWriteTheirFields) {
    SetControllerRosterClass(guest(), c(), 5);
    SetControllerRosterWord(guest(), c(), 0x82001234);
    // The low byte of 0x1101 is 1, and the flag must read exactly 1 with nothing left of the
    // higher bits.
    SetControllerBallFlag(guest(), c(), 0x1101);
    // Takes no value: the call can only set the flag to 1.
    SetControllerByte300(guest(), c());
    EXPECT_EQ(int32_t(c()->roster_class), 5);
    EXPECT_EQ(uint32_t(c()->roster_word), 0x82001234u);
    EXPECT_EQ(c()->holds_ball, 1);
    EXPECT_EQ(c()->wait_enters_hold, 1);

    c()->facing[0] = 0.5f;
    c()->facing[1] = -0.5f;
    c()->facing[2] = 2.0f;
    // Filled with nines, which differ from the facing, so each component must really be written.
    GuestPtr<be<float>> out = Point(9, 9, 9);
    GetControllerDirection(guest(), out, c());
    EXPECT_EQ(float(out[0]), 0.5f);
    EXPECT_EQ(float(out[1]), -0.5f);
    EXPECT_EQ(float(out[2]), 2.0f);

    c()->state_word = 11;
    EXPECT_EQ(IsControllerStateWord11(guest(), c()), 1u);
    EXPECT_EQ(IsControllerStateWord2(guest(), c()), 0u);
    c()->landing_flag = 1;
    EXPECT_EQ(GetControllerByte53(guest(), c()), 1u);
}

TEST_F(ControllerRecordTest, MatchWord120ReadsTheRunningMatchOrAnswersZero) {
    // No match has been stored yet, so the getter has to answer 0 instead of reading through an
    // empty pointer.
    EXPECT_EQ(GetMatchWord120(guest()), 0);
    GuestPtr<Match> match = New<Match>();
    match->attempts_left = 3;
    Store32(kTitleAppMatch, match.address());
    EXPECT_EQ(GetMatchWord120(guest()), 3);
}

// The replacement function is a template argument and cannot capture anything, so it hands its
// results to the test through globals.
std::string g_registered_label;
uint32_t g_registered_size = 0;
void RecordRegistration(Guest&, uint32_t, uint32_t, GuestPtr<char> label, uint32_t, int32_t, uint32_t size) {
    // The limit of 4096 is far above the 300 characters of the long format below, so an uncut
    // label would be seen at its full length.
    g_registered_label = tern::memory::ReadGuestString(label.address(), 4096);
    g_registered_size = size;
}

TEST_F(ControllerRecordTest, RegistrationLabelIsNumberedAndCutToItsBuffer) {
    Patch(0x8209e5e8, &TranslatedEntry<&RecordRegistration>);
    RegisterControllerRecord(guest(), c(), GuestPtr<MatchSnapshotStore>(Alloc(64)), 7);
    EXPECT_EQ(g_registered_label, "controller 7");
    EXPECT_EQ(g_registered_size, 388u);

    // A format that makes more than the buffer holds is cut, not run past it.
    GuestPtr<char> long_format(GuestText("%0300d"));
    // The format has six characters and a terminator, hence seven bytes. It is written over the
    // guest's own format and pads the number 7 to 300 digits.
    std::memcpy(GuestToHost(cd::kControllerLabelFormat), GuestToHost(long_format.address()), 7);
    RegisterControllerRecord(guest(), c(), GuestPtr<MatchSnapshotStore>(Alloc(64)), 7);
    // One byte of the buffer is kept for the terminator.
    EXPECT_EQ(g_registered_label.size(), cd::kControllerLabelSize - 1);
}

}  // namespace
