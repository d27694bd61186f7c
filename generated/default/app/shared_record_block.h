#pragma once
// The shared record block: twenty 64-byte setting records and twenty 28-byte
// per-entry match records, one heap block whose pointer lies in a fixed global.
// The match reaches a record by the index a player keeps; the block is one
// registered match-state record of the snapshot store. Also the accessors of the
// setting levels and the 32 index labels.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct MatchSnapshotStore;

struct SharedRecord64 {
    be<uint32_t> owned_buffer;  // freed with the block when not 0
    be<int32_t> word4;          // 2 at creation
    uint8_t unset8[28];
    be<int32_t> word36;  // 69 at creation
    be<int32_t> level40;
    be<int32_t> level44;
    be<int32_t> level48;
    be<int32_t> level52;
    be<int32_t> level56;
    uint8_t flag60;
    uint8_t unset61[3];
};
static_assert(sizeof(SharedRecord64) == 64);
static_assert(offsetof(SharedRecord64, word36) == 36);
static_assert(offsetof(SharedRecord64, flag60) == 60);

struct SharedRecord28 {
    be<float> value0;  // 1.0 after a reset
    be<float> value4;  // 1.0
    be<float> value8;  // 0.0
    be<int32_t> fouls;
    be<int32_t> points;
    be<int32_t> assists;
    be<int32_t> rebounds;
};
static_assert(sizeof(SharedRecord28) == 28);

inline constexpr int32_t kSharedRecordCount = 20;

struct SharedRecordBlock {
    SharedRecord64 records64[kSharedRecordCount];
    SharedRecord28 records28[kSharedRecordCount];
    be<int32_t> team_words[2];
    uint8_t team_bytes[2];  // cleared at creation
    uint8_t trailer_rest[2];
};
static_assert(sizeof(SharedRecordBlock) == 1852);
static_assert(offsetof(SharedRecordBlock, records28) == 1280);
static_assert(offsetof(SharedRecordBlock, team_bytes) == 0x738);

using SharedRecord64Ptr = GuestPtr<SharedRecord64>;
using SharedRecord28Ptr = GuestPtr<SharedRecord28>;

void CreateSharedRecordBlock(Guest& g);
void DestroySharedRecordBlock(Guest& g);
void RegisterSharedRecordBlock(Guest& g, GuestPtr<MatchSnapshotStore> store);

// The record of index i; 0 (reported) when there is no block or i is outside 0..19.
uint32_t GetSharedRecord64(Guest& g, int32_t i);
uint32_t GetSharedRecord28(Guest& g, int32_t i);
// Back to 1.0, 1.0, 0.0 and four zero counts; a null record is left alone.
void ResetSharedRecord28(Guest& g, SharedRecord28Ptr record);

// Getters answer 4 when `force_top` is set; a null record reads as zeroed.
// Setters given a null record change nothing.
int32_t GetMatchSettingWord40(Guest& g, SharedRecord64Ptr record, uint32_t force_top);
int32_t GetMatchSettingWord44(Guest& g, SharedRecord64Ptr record, uint32_t force_top);
int32_t GetMatchSettingWord52(Guest& g, SharedRecord64Ptr record, uint32_t force_top);
int32_t GetMatchSettingWord56(Guest& g, SharedRecord64Ptr record, uint32_t force_top);
uint8_t GetMatchSettingByte60(Guest& g, SharedRecord64Ptr record);
void SetWord40(Guest& g, SharedRecord64Ptr record, int32_t value);
void SetMatchSettingWord48(Guest& g, SharedRecord64Ptr record, int32_t value);
void SetMatchSettingWord52(Guest& g, SharedRecord64Ptr record, int32_t value);
void SetMatchSettingWord56(Guest& g, SharedRecord64Ptr record, int32_t value);
void SetMatchSettingByte60(Guest& g, SharedRecord64Ptr record, uint8_t value);

// The guest address of label i; 0 (reported) outside 0..31.
uint32_t GetIndexLabel(Guest& g, int32_t i);

}  // namespace title
