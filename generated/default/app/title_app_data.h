#pragma once
// The application object's constants: the direct-match mode names and options
// file, the loading displays and scene of the front-end moves, and the
// application object's report texts. Those the image gives no address for live
// in the application core's title-data region from 0x846EC000.

#include <cstdint>

namespace title::title_app_data {

// Nine text pointers: the input-mode names a direct match's command line may hold.
inline constexpr uint32_t kModeNameTable = 0x82292cb8;
inline constexpr uint32_t kModeNameCount = 9;
// The separator that joined the command-line arguments.
inline constexpr uint32_t kArgumentSeparator = 0x8200ddfc;
// The word that holds the address of the direct match's options-file path.
inline constexpr uint32_t kOptionsFilePathWord = 0x82292cdc;
inline constexpr uint32_t kOptionsFileMissingMessage = 0x8200d8dc;  // result
// Loading displays and sequences of the match entry and of the front-end reload.
inline constexpr uint32_t kMatchLoadingDefinition = 0x8200d908;
inline constexpr uint32_t kMatchLoadingSequence = 0x8200d8f8;
inline constexpr uint32_t kFrontEndLoadingDefinition = 0x8200424c;
inline constexpr uint32_t kFrontEndLoadingSequence = 0x82004238;
// The scene the front end goes back to when the connection is lost.
inline constexpr uint32_t kTitleSceneName = 0x8200d7b4;
// The two placements of the match overlay: the core's floats 0.0 and 1.0.
inline constexpr uint32_t kOverlayPlacementA = 0x82001324;
inline constexpr uint32_t kOverlayPlacementB = 0x8200107c;

// Our region.
inline constexpr uint32_t kRegionBase = 0x846EC000;
inline constexpr uint32_t kModeNameTexts = kRegionBase;  // nine texts of 32 bytes
inline constexpr uint32_t kModeNameTextSize = 0x20;
inline constexpr uint32_t kOptionsFilePath = kRegionBase + 0x140;

// Where the command line is copied before it is split.
inline constexpr uint32_t kCommandLineCopySize = 200;

}  // namespace title::title_app_data
