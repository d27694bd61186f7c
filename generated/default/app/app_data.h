#pragma once
// Where the application core's constants and globals live. Those the image
// gives an address for sit there; the rest lives in the application core's part
// of the title-data region (0x846E0000 to 0x846EFFFF). app_data.cpp lists
// their values.

#include <cstdint>

namespace title::app_data {

// Shared record block: the pointer word, the snapshot label of the block and
// the 32 index labels (label i at kIndexLabel0 - 4 i, three characters at most).
inline constexpr uint32_t kSharedRecordBlockPointer = 0x822c4980;
inline constexpr uint32_t kSharedRecordLabel = 0x8200c2c8;
inline constexpr uint32_t kIndexLabel0 = 0x8200c2c4;
inline constexpr int32_t kIndexLabelCount = 32;

// The block's snapshot field table and its row count. The table is ours: it
// leaves out the counts credited on live steps only, which takes more rows than
// the image's own table has room for, so both live in our region.
inline constexpr uint32_t kSharedRecordFieldTable = 0x846E0000;  // 82 rows of 16 bytes
inline constexpr uint32_t kSharedRecordFieldCount = 0x846E0600;
inline constexpr uint32_t kFieldNameBase = 0x846E0700;
constexpr uint32_t FieldName(uint32_t i) { return kFieldNameBase + 0x20 * i; }

// Title audio: the cue table word, the three resolved group indexes, the group
// names and the cue that the front end starts in group 3.
inline constexpr uint32_t kSoundCueTable = 0x822c50b4;
inline constexpr uint32_t kSoundGroupIndex1 = 0x82292d50;
inline constexpr uint32_t kSoundGroupIndex2 = 0x82292d54;
inline constexpr uint32_t kSoundGroupIndex3 = 0x82292d58;
inline constexpr uint32_t kSoundGroupName1 = 0x8200e3b0;  // seven characters at most
inline constexpr uint32_t kSoundGroupName2 = 0x8200e3ac;  // three characters at most
inline constexpr uint32_t kSoundGroupName3 = 0x8200e39c;
inline constexpr uint32_t kFrontEndCueName = 0x82003cd0;

// Reported when the shared empty text is found not empty.
inline constexpr uint32_t kEmptyTextNotEmptyMessage = 0x82004354;

// Our own report of a pointer array whose words could not be allocated.
inline constexpr uint32_t kTextBase = 0x846E0C00;
constexpr uint32_t Text(uint32_t i) { return kTextBase + 0x40 * i; }
inline constexpr uint32_t kPointerArrayNoWordsMessage = Text(0);  // index, count

// Match input log and session exchange.
inline constexpr uint32_t kTitleAppMatch = 0x90;         // TitleApp word: the Match
inline constexpr uint32_t kInputModeTable = 0x82292a68;  // nine 24-byte descriptors
inline constexpr uint32_t kInputWindowSize = 0x82292b40;
inline constexpr uint32_t kInputFloatOne = 0x8200107c;         // written by the core's math data
inline constexpr uint32_t kInputPeriod = 0x8200c060;           // C, seconds
inline constexpr uint32_t kStickAngle = 0x8200c068;            // A
inline constexpr uint32_t kStickScale = 0x82009ee8;            // S
// Seconds per member-word unit: the image float the orbit rig also reads (its
// value is listed with the render manager's data).
inline constexpr uint32_t kStartDelayScale = 0x82009f88;
inline constexpr uint32_t kSessionHandshakeText = 0x8200c17c;  // six bytes with the zero
inline constexpr uint32_t kInMatchSceneHandle = 0x822c4684;
inline constexpr uint32_t kInputMessageIndexMessage = Text(1);  // index
inline constexpr uint32_t kInputMessageFullMessage = Text(2);
inline constexpr uint32_t kInputQueueFullMessage = Text(3);
inline constexpr uint32_t kInputModeRangeMessage = Text(4);    // index
inline constexpr uint32_t kInputWindowFullMessage = Text(5);   // frame
inline constexpr uint32_t kInputTakeNotHeadMessage = Text(6);  // frame
inline constexpr uint32_t kInputNotRecordedMessage = Text(7);  // frame
inline constexpr uint32_t kNoLocalPlayersMessage = Text(8);

}  // namespace title::app_data
