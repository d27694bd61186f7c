#pragma once
// The title's own static initialisers and the teardown functions they put on
// the exit list, and where the objects they set up live.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

namespace static_data {
constexpr uint32_t kSharedColour = 0x84671000;        // alpha, red, green, blue
constexpr uint32_t kStartupSection = 0x84671020;      // ProfileSection
constexpr uint32_t kStartupScope = 0x84671080;        // the section the scope ends
constexpr uint32_t kStartupText = 0x84671090;         // WideTextRecord
constexpr uint32_t kSlotTable64 = 0x84671100;         // 64 records of 36 bytes
constexpr uint32_t kClockScaleConstant = 0x84671a00;  // double
constexpr uint32_t kClockStartConstant = 0x84671a08;  // double
constexpr uint32_t kStartupSectionName = 0x84671a10;
// The initialiser table: guest code addresses, 0 and -1 skipped.
constexpr uint32_t kInitializerTable = 0x84672000;
constexpr uint32_t kInitializerTableEnd = kInitializerTable + 4 * 64;
// Where the static tables' three initialisers and the audio float's stand in it.
constexpr uint32_t kStaticTableInitializerSlots = kInitializerTable;
constexpr uint32_t kAudioFloatInitializerSlot = kInitializerTable + 4 * 11;
// Where the 24 expression records' initialisers stand in it.
constexpr uint32_t kExpressionInitializerSlots = kInitializerTable + 4 * 32;
}  // namespace static_data

// Runs the title's initialiser table (what the C run-time start-up does).
void RunTitleInitializers(Guest& g);

// The title's teardown functions, in the order the exit list runs them.
void SharedValueCellTeardown(Guest& g);
void AppRequestListTeardown(Guest& g);
void OptionalSystemUiTeardown(Guest& g);
void StartupTextTeardown(Guest& g);
void StartupScopeTeardown(Guest& g);
void StartupSectionTeardown(Guest& g);
void FloatParameterTeardown(Guest& g);
void VoiceTextTeardown(Guest& g);
void VoiceTextTableTeardown(Guest& g);
void PathAliasTeardown(Guest& g);
void ClockTeardown(Guest& g);
void TitleAppTeardown(Guest& g);

}  // namespace title
