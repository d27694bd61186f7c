#pragma once
// Title data of the leaderboard screen and its result lists: the four shared
// globals, the read debounce times, the lists' static output buffers and the
// identifiers, animation names, keys and formats. The title image gives them
// no address, so they lie in a block of the scene region of their own.

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace leaderboard_data {
constexpr uint32_t kLeaderboardDataBase = scenes_data::kSceneDataBase + 0x15000;

// Globals (32-bit words).
constexpr uint32_t kListSceneInstance = kLeaderboardDataBase;     // the live MenuScene18, or 0
constexpr uint32_t kTabSceneInstance = kLeaderboardDataBase + 4;  // the live MenuScene30, or 0
constexpr uint32_t kFilterMode = kLeaderboardDataBase + 8;        // 0, 1 or 2
constexpr uint32_t kTeamIndex = kLeaderboardDataBase + 12;        // 0 to 29

// Doubles, seconds: a read request's armed time holds the marker while
// nothing is armed; a time below the threshold counts as not armed; a request
// goes out once it has stayed unchanged for longer than the delay.
constexpr uint32_t kNotArmedMarker = kLeaderboardDataBase + 0x10;
constexpr uint32_t kNotArmedThreshold = kLeaderboardDataBase + 0x18;
constexpr uint32_t kReadDebounceDelay = kLeaderboardDataBase + 0x20;

// The result lists' output buffers, one set per list class; a returned text
// stays valid until the next query of the same column.
constexpr uint32_t kListColumnChars = 32;    // wide characters of a column text
constexpr uint32_t kListScratchBytes = 32;   // the narrow scratch of column 1
constexpr uint32_t kListTeamTextChars = 55;  // MenuScene31's team text
struct ListBuffers {
    uint32_t column0;
    uint32_t column1;
    uint32_t scratch;
    uint32_t column2;
};
constexpr ListBuffers kResultListBuffers{kLeaderboardDataBase + 0x100, kLeaderboardDataBase + 0x140,
                                         kLeaderboardDataBase + 0x180, kLeaderboardDataBase + 0x1A0};
constexpr uint32_t kResultListTeamText = kLeaderboardDataBase + 0x1E0;  // 0x70 bytes
constexpr ListBuffers kFullListBuffers{kLeaderboardDataBase + 0x300, kLeaderboardDataBase + 0x340,
                                       kLeaderboardDataBase + 0x380, kLeaderboardDataBase + 0x3A0};

constexpr uint32_t kLeaderboardTexts = kLeaderboardDataBase + 0x400;
constexpr uint32_t kLeaderboardTextStride = 64;
}  // namespace leaderboard_data

enum class LeaderboardText : uint32_t {
    // The list scene's children, in binding order, and its gamer-card button.
    kList0Id,
    kList1Id,
    kList2Id,
    kList3Id,
    kFifthChildId,
    kPendingIndicatorId,
    kGamerCardButtonId,
    kNoInitData,  // narrow
    // The tab scene.
    kTabAnimationId,
    kMode0Animation,
    kMode1Animation,
    kMode2Animation,
    kOtherKey,  // narrow, one %x
    // The team browser.
    kTitleTextId,
    kViewTextId,
    kLabel1Id,
    kLabel2Id,
    kTeamListId,
    kViewKey,
    kLabelKey,
    kViewNumberFormat,  // wide, one integer
    // The result lists.
    kPlaceholderFormat,          // wide, no argument
    kNumberFormat,               // wide, one 64-bit integer
    kGamerTagPlaceholderKey,     // wide key
    kGamerTagPlaceholderFormat,  // narrow, one wide text
    kGamerTagFormat,             // narrow, one narrow text of at most 16 bytes
    kBadColumn,                  // narrow, one %d
    kCount,
};

constexpr uint32_t LeaderboardTextAddress(LeaderboardText text) {
    return leaderboard_data::kLeaderboardTexts + leaderboard_data::kLeaderboardTextStride * uint32_t(text);
}

}  // namespace title
