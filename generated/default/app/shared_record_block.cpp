/*
 * Creates, registers and frees the one heap block of match records, and reads and writes the
 * records in it. The block's address lives in a fixed guest global that is read afresh on each
 * use, so creation has to come before registration and lookups, and destruction puts 0 back.
 * Callers turn an index into a record address with the two lookups, then pass a record to the
 * reset, the getters or the setters, which work on that record alone and accept null. The label
 * lookup at the end uses no block, only address arithmetic.
 */
#include "generated/default/app/shared_record_block.h"

#include "generated/default/app/app_data.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_data.h"
#include "generated/default/snapshots/snapshot_store.h"

namespace title {

namespace {

using namespace app_data;

// Null before creation, after destruction and after a failed allocation.
GuestPtr<SharedRecordBlock> Block() { return GuestPtr<SharedRecordBlock>(Load32(kSharedRecordBlockPointer)); }

// Only ever an answer: forcing the top level never writes it into the record.
constexpr int32_t kTopLevel = 4;

// The title computes the address whatever its asserts say; an index outside the
// block, or no block at all, would give an address near guest 0 that callers
// write through, so those give 0 after the report.
GuestPtr<SharedRecordBlock> CheckedBlock(Guest& g, int32_t i) {
    Assert(g, i >= 0);
    Assert(g, i < kSharedRecordCount);
    GuestPtr<SharedRecordBlock> block = Block();
    Assert(g, block.address() != 0);
    // Assert reports and execution goes on, hence this second test of the index. A missing block
    // needs no test of its own, since its null pointer is returned as it is.
    if (i < 0 || i >= kSharedRecordCount) return GuestPtr<SharedRecordBlock>();
    return block;
}

// The member pointer picks the level word, so the getters share one rule. The force test comes
// first: a null record gives 4 when forced and 0 otherwise.
int32_t LevelOrTop(SharedRecord64Ptr record, be<int32_t> SharedRecord64::*level, uint32_t force_top) {
    if (force_top != 0) return kTopLevel;
    return record ? int32_t(record.get()->*level) : 0;
}

// The value is stored as given; no range is applied, not even the 4 of the top level.
void SetLevel(SharedRecord64Ptr record, be<int32_t> SharedRecord64::*level, int32_t value) {
    if (record) record.get()->*level = value;
}

}  // namespace

// Sets only the fields named here. The 28-byte records are not among them; ResetSharedRecord28
// gives those their starting values one at a time.
void CreateSharedRecordBlock(Guest& g) {
    Assert(g, Block().address() == 0);
    GuestPtr<SharedRecordBlock> block(AllocTracked(g, sizeof(SharedRecordBlock)));
    if (block) {
        for (SharedRecord64& r : block->records64) {
            // 0 means no buffer. DestroySharedRecordBlock frees any other value, so this has to be
            // set before the block can be destroyed.
            r.owned_buffer = 0u;
            r.word4 = 2;
            r.word36 = 69;
            r.level40 = 0;
            r.level44 = 0;
            r.level48 = 0;
            r.level52 = 0;
            r.level56 = 0;
            r.flag60 = 0;
        }
    }
    // Stored whether or not the allocation worked, so a failure leaves 0 in the global.
    Store32(kSharedRecordBlockPointer, block.address());
    // Without a block there are no trailer bytes to clear; every accessor then reports.
    if (block) {
        block->team_bytes[0] = 0;
        block->team_bytes[1] = 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(CreateSharedRecordBlock);

void DestroySharedRecordBlock(Guest& g) {
    GuestPtr<SharedRecordBlock> block = Block();
    Assert(g, block.address() != 0);
    if (block) {
        // The buffers go before the block, because their addresses are stored inside it.
        for (int32_t i = kSharedRecordCount - 1; i >= 0; --i) {
            const uint32_t buffer = block->records64[i].owned_buffer;
            if (buffer != 0) FreeTracked(g, buffer);
        }
        FreeTracked(g, block.address());
    }
    // With 0 here later lookups give 0 instead of an address in freed memory, and the assert of
    // the next creation holds.
    Store32(kSharedRecordBlockPointer, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroySharedRecordBlock);

// Passes the block's address as it is at this moment, so the block must have been created first.
// The size covers the whole block, 1852 bytes with both record arrays and the trailer.
void RegisterSharedRecordBlock(Guest& g, GuestPtr<MatchSnapshotStore> store) {
    RegisterRecordFields(g, store, Block().address(), GuestPtr<char>(kSharedRecordLabel),
                         GuestPtr<FieldDescriptor>(kSharedRecordFieldTable),
                         int32_t(Load32(kSharedRecordFieldCount)), sizeof(SharedRecordBlock));
}
TITLE_FUNCTION(0x820c7278, RegisterSharedRecordBlock);

// The 64-byte records open the block, so i = 3 gives block + 192. The cast of i cannot wrap, as
// CheckedBlock has already turned negative indexes away.
uint32_t GetSharedRecord64(Guest& g, int32_t i) {
    GuestPtr<SharedRecordBlock> block = CheckedBlock(g, i);
    return block ? block.address() + offsetof(SharedRecordBlock, records64) +
                       sizeof(SharedRecord64) * uint32_t(i)
                 : 0;
}
TITLE_FUNCTION(0x820c6fc0, GetSharedRecord64);

// These records follow the twenty 64-byte ones: i = 3 gives block + 1280 + 84, that is block +
// 1364.
uint32_t GetSharedRecord28(Guest& g, int32_t i) {
    GuestPtr<SharedRecordBlock> block = CheckedBlock(g, i);
    return block ? block.address() + offsetof(SharedRecordBlock, records28) +
                       sizeof(SharedRecord28) * uint32_t(i)
                 : 0;
}
TITLE_FUNCTION(0x820c7038, GetSharedRecord28);

void ResetSharedRecord28(Guest&, SharedRecord28Ptr record) {
    if (!record) return;
    const float one = LoadF32(data::kFloatUnit);
    record->value0 = one;
    record->value4 = one;
    record->value8 = LoadF32(data::kFloatOrigin);
    record->fouls = 0;
    record->points = 0;
    record->assists = 0;
    record->rebounds = 0;
}
TITLE_FUNCTION(0x820c6f38, ResetSharedRecord28);

int32_t GetMatchSettingWord40(Guest&, SharedRecord64Ptr record, uint32_t force_top) {
    return LevelOrTop(record, &SharedRecord64::level40, force_top);
}
int32_t GetMatchSettingWord44(Guest&, SharedRecord64Ptr record, uint32_t force_top) {
    return LevelOrTop(record, &SharedRecord64::level44, force_top);
}
int32_t GetMatchSettingWord52(Guest&, SharedRecord64Ptr record, uint32_t force_top) {
    return LevelOrTop(record, &SharedRecord64::level52, force_top);
}
TITLE_FUNCTION(0x820c6ed8, GetMatchSettingWord52);
int32_t GetMatchSettingWord56(Guest&, SharedRecord64Ptr record, uint32_t force_top) {
    return LevelOrTop(record, &SharedRecord64::level56, force_top);
}

uint8_t GetMatchSettingByte60(Guest&, SharedRecord64Ptr record) { return record ? record->flag60 : 0; }
TITLE_FUNCTION(0x820c6f08, GetMatchSettingByte60);

void SetWord40(Guest&, SharedRecord64Ptr record, int32_t value) {
    SetLevel(record, &SharedRecord64::level40, value);
}
void SetMatchSettingWord48(Guest&, SharedRecord64Ptr record, int32_t value) {
    SetLevel(record, &SharedRecord64::level48, value);
}
void SetMatchSettingWord52(Guest&, SharedRecord64Ptr record, int32_t value) {
    SetLevel(record, &SharedRecord64::level52, value);
}
void SetMatchSettingWord56(Guest&, SharedRecord64Ptr record, int32_t value) {
    SetLevel(record, &SharedRecord64::level56, value);
}
void SetMatchSettingByte60(Guest&, SharedRecord64Ptr record, uint8_t value) {
    if (record) record->flag60 = value;
}

// The labels lie in descending order, each 4 bytes below the one before: i = 3 gives kIndexLabel0
// - 12.
uint32_t GetIndexLabel(Guest& g, int32_t i) {
    const bool valid = i >= 0 && i < kIndexLabelCount;
    Assert(g, valid);
    // Past the title's 32-entry table there is no label to give.
    return valid ? kIndexLabel0 - 4 * uint32_t(i) : 0;
}
TITLE_FUNCTION(0x820c70b8, GetIndexLabel);

}  // namespace title
