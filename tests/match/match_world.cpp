#include "tests/match/match_world.h"

#include <cstring>

#include "generated/default/app/player_slot_construct.h"
#include "generated/default/core/alloc.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "tests/support/function_patch.h"

namespace test {

using namespace title;

namespace {

// Twenty 64-byte records take 1280 bytes and twenty 28-byte records another 560, so the entries
// end at 1840, inside the block.
constexpr uint32_t kRosterBlockSize = 1852;

uint32_t g_roster_block = 0;
uint32_t g_roster_label = 0;
uint32_t g_roster_table = 0;
uint32_t g_roster_count = 0;

uint32_t FakeAllocTracked(Guest& g, uint32_t size) {
    MatchWorldLog& log = MatchLog();
    if (!log.record_allocations) return AllocTracked(g, size);
    log.allocation_sizes.push_back(size);
    // The size is logged before the test, so the count starts at 1 and a refused request is in the
    // log too. With fail_allocation at 3, the third request since the list was last cleared gets 0
    // and later ones succeed again.
    if (log.fail_allocation != 0 && log.allocation_sizes.size() == log.fail_allocation) return 0;
    return AllocTracked(g, size);
}

uint32_t FakeGetSharedRecord64(Guest&, int32_t entry) { return g_roster_block + 64 * uint32_t(entry); }
uint32_t FakeGetSharedRecord28(Guest&, int32_t entry) { return g_roster_block + 1280 + 28 * uint32_t(entry); }
void FakeResetPlayerMatchRecord(Guest&, uint32_t) { ++MatchLog().roster_resets; }
void FakeRegisterRosterRecord(Guest& g, uint32_t store) {
    // Goes through the program's call address, so when registrations are being recorded the roster
    // block is logged as well.
    match_calls::RegisterRecordFields(g, store, g_roster_block, g_roster_label, g_roster_table,
                                      g_roster_count, kRosterBlockSize);
}

void RecordingRegisterRecordFields(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t record,
                                   GuestPtr<char> label, GuestPtr<FieldDescriptor> table, int32_t rows,
                                   uint32_t declared_size) {
    MatchLog().registrations.push_back({record, declared_size});
    // Calls the real function directly. Going through the patched address would lead straight back
    // here.
    RegisterRecordFields(g, store, record, label, table, rows, declared_size);
}

}  // namespace

MatchWorldLog& MatchLog() {
    static MatchWorldLog log;
    return log;
}

MatchWorld::MatchWorld() {
    // The log is static and outlives each test, so it is emptied before anything can write to it.
    MatchLog() = MatchWorldLog{};
    Patch(match_calls::kAllocTracked, &TranslatedEntry<&FakeAllocTracked>);
    Patch(match_calls::kGetSharedRecord64, &TranslatedEntry<&FakeGetSharedRecord64>);
    Patch(match_calls::kGetSharedRecord28, &TranslatedEntry<&FakeGetSharedRecord28>);
    Patch(match_calls::kResetPlayerMatchRecord, &TranslatedEntry<&FakeResetPlayerMatchRecord>);
    Patch(match_calls::kRegisterRosterRecord, &TranslatedEntry<&FakeRegisterRosterRecord>);

    roster_block = Alloc(kRosterBlockSize);
    g_roster_block = roster_block;
    g_roster_label = GuestText("roster");
    // One row over the whole block.
    g_roster_table = Alloc(16);
    Store32(g_roster_table, GuestText("block"));
    Store32(g_roster_table + 4, 0);
    Store32(g_roster_table + 8, kRosterBlockSize);
    Store8(g_roster_table + 12, 1);
    g_roster_count = Alloc(4);
    Store32(g_roster_count, 1);
    Store32(kRosterBlockPointer, roster_block);

    sink = Alloc(56);
    Store32(kMatchEventSinkPointer, sink);
    session = Alloc(sizeof(MatchSession));
    ball_state = Alloc(kMatchSessionRecordSize);
    ball = Alloc(sizeof(Ball));
    GuestPtr<MatchSession>(session)->ball_state = ball_state;
    GuestPtr<MatchSession>(session)->ball = ball;
    // One record serves as both the ball's position and its motion, which is enough for the
    // set-up.
    GuestPtr<Ball>(ball)->position_record = ball_state;
    GuestPtr<Ball>(ball)->motion_record = ball_state;
    Store32(kTitleAppMatchSession, session);
    SetPadSides(-1, -1);
}

void MatchWorld::Patch(uint32_t address, PPCFunc* fn) {
    using namespace tern::memory;
    test::PatchFunction(base(), address, fn);
}

// Left out of the constructor, so that only tests that ask for it have their registrations
// recorded.
void MatchWorld::RecordRegistrations() {
    Patch(match_calls::kRegisterRecordFields, &TranslatedEntry<&RecordingRegisterRecordFields>);
}

// Each call makes new slots and points the table at them without freeing the old ones, so a heap
// measurement should be taken after it.
void MatchWorld::BuildSlots() {
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        const uint32_t slot = Alloc(sizeof(PlayerSlot));
        ConstructPlayerSlot(guest(), GuestPtr<PlayerSlot>(slot), i);
        Store32(kTitleAppSlotPointers + 4 * i, slot);
    }
    // Without a render manager each slot reports the render objects it could
    // not make; the match tests count their own reports only.
    ClearReports();
}

void MatchWorld::SetPadSides(int32_t pad0, int32_t pad1) {
    Store32(kPad0SideWord, uint32_t(pad0));
    Store32(kPad1SideWord, uint32_t(pad1));
}

// The caller owns the record and frees it after releasing the match's buffers.
GuestPtr<Match> MatchWorld::NewMatchRecord() {
    GuestPtr<Match> match(Alloc(sizeof(Match)));
    // What the allocator hands out is not cleared.
    std::memset(match.get(), 0xA5, sizeof(Match));
    return match;
}

GuestPtr<Match> MatchWorld::SetUpMatch(int32_t snapshot_mode) {
    BuildSlots();
    return InitMatch(guest(), NewMatchRecord(), snapshot_mode);
}

// Reads the table on each call, so it follows the latest BuildSlots and any pointer a test has
// changed.
GuestPtr<PlayerSlot> MatchWorld::Slot(int i) const {
    return GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers + 4 * i));
}
GuestPtr<Player> MatchWorld::SlotPlayer(int i) const { return GuestPtr<Player>(Slot(i)->player); }
GuestPtr<PlayerController> MatchWorld::SlotController(int i) const {
    return GuestPtr<PlayerController>(SlotPlayer(i)->controller);
}
GuestPtr<title::Team> MatchWorld::TeamOf(GuestPtr<Match> match, int side) const {
    return GuestPtr<title::Team>(side == 0 ? match->team0 : match->team1);
}

}  // namespace test
