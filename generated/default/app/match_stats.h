#pragma once
// The statistics written when a match is left: offline, the local player's
// result record after a won, finished match; online, the win and loss totals
// of the session's players and, in a ranked session, their skill records, with
// an achievement at ten wins.

#include <cstdint>

#include "generated/default/app/title_app.h"
#include "generated/default/title_function.h"

namespace title {

// Property ids and views of the records.
inline constexpr uint32_t kOfflineResultProperty = 0x20000004;
inline constexpr uint32_t kWinsProperty = 0x20000002;
inline constexpr uint32_t kLossesProperty = 0x20000003;
inline constexpr uint32_t kRelativeScoreProperty = 0x1000800A;
inline constexpr uint32_t kTeamProperty = 0x1000800B;
inline constexpr uint32_t kOfflineTotalView = 3;
inline constexpr uint32_t kOfflineTeamViewBase = 4;  // + the team's id
inline constexpr uint32_t kUnrankedView = 1;
inline constexpr uint32_t kRankedView = 2;
inline constexpr uint32_t kSkillView = 0xFFFF0000;
inline constexpr uint32_t kTenWinsAchievement = 9;
inline constexpr uint64_t kTenWins = 10;

// In a ranked session both players of the session are written, each with its
// own side, result and team. While a quit is under way the online manager is
// not created again for it.
void WriteMatchStats(Guest& g, TitleAppPtr app);

}  // namespace title
