#pragma once
// Where the title texts of the side rosters, roster pictures, tagged values
// and the roster entry scene live (values in the files that use them).

#include <cstdint>

namespace title::roster_data {

// Roster pictures.
constexpr uint32_t kAllowedNameCharactersPointer = 0x8468e000;  // word: the wide allowed set
constexpr uint32_t kAllowedNameCharacters = 0x8468e040;         // wide
constexpr uint32_t kSidePictureFormatCount = 5;
// Narrow, one narrow argument: the side's short name.
constexpr uint32_t SidePictureFormat(uint32_t i) { return 0x8468e100 + 0x40 * i; }
constexpr uint32_t kMemberPictureFormat = 0x8468e240;     // narrow, two wide arguments
constexpr uint32_t kPictureDisplayFormat = 0x8468e280;    // wide, two wide arguments
constexpr uint32_t kPicturePathPrefix = 0x8468e2c0;       // narrow
constexpr uint32_t kPictureExtension = 0x8468e300;        // narrow
constexpr uint32_t kPictureDefaultText = 0x8468e340;      // wide
constexpr uint32_t kUnfitMemberNameMessage = 0x8468e380;  // two wide arguments
constexpr uint32_t kUnfitShortNameMessage = 0x8468e3c0;   // one narrow argument

// Tagged values.
constexpr uint32_t kTaggedKindMessage = 0x8468e400;       // the kind
constexpr uint32_t kTaggedReadKindMessage = 0x8468e440;   // the kind
constexpr uint32_t kTaggedShortReadMessage = 0x8468e480;  // kind, bytes needed, bytes left

// Roster entry scene.
constexpr uint32_t kEntrySceneNoSelectionMessage = 0x8468e500;
constexpr uint32_t kEntrySceneElementCount = 28;
constexpr uint32_t EntrySceneElementId(uint32_t i) { return 0x8468e540 + 0x40 * i; }  // wide
constexpr uint32_t kEntrySceneTeamTextCount = 3;
constexpr uint32_t EntrySceneTeamFormat(uint32_t i) { return 0x8468ec40 + 0x40 * i; }  // wide
constexpr uint32_t kEntrySceneIdleAnimation = 0x8468ed00;                              // wide
constexpr uint32_t kEntrySceneStepAnimation = 0x8468ed40;                              // wide
// The bound elements by role: three team texts first, the arrow, the two
// direction buttons and the five position slots last.
constexpr uint32_t kEntrySceneArrowElement = 20;
constexpr uint32_t kEntrySceneBackElement = 21;
constexpr uint32_t kEntrySceneForwardElement = 22;
constexpr uint32_t kEntrySceneFirstSlotElement = 23;
constexpr uint32_t kEntrySceneSlotCount = 5;
// The press handler's button ids are the direction elements' own ids.
constexpr uint32_t kEntrySceneNextButtonId = EntrySceneElementId(kEntrySceneForwardElement);
constexpr uint32_t kEntrySceneBackButtonId = EntrySceneElementId(kEntrySceneBackElement);

}  // namespace title::roster_data
