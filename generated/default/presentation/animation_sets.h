#pragma once
// The skeletons and clip tables that the figure, side-figure and clip-figure
// controllers share: filled by the match set-up, emptied at its tear-down. The
// loaders own only the pointer arrays; skeletons and clips stay the registry's.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

namespace animation_sets {
inline constexpr uint32_t kSideFigureClips = 0x822c50d8;  // PointerArray of 5 clips
inline constexpr uint32_t kSideFigureSkeleton = 0x822c50dc;
inline constexpr uint32_t kFigureClipSets = 0x822c50f0;  // 5 PointerArray words, sets 1 to 5
inline constexpr uint32_t kFigureSkeleton = 0x822c5104;
inline constexpr uint32_t kClipFigureSkeleton = 0x822c5108;
inline constexpr uint32_t kClipFigureClips = 0x822c510c;  // PointerArray of 2 clips
inline constexpr uint32_t kFigureClipSetCount = 5;
inline constexpr int32_t kFigureClipsPerSet = 172;
inline constexpr int32_t kClipFigureClipCount = 2;
inline constexpr int32_t kSideFigureClipCount = 5;

// Our region: three bone indices, the two side marks, the anchor (four floats).
inline constexpr uint32_t kFigureBoneIndices = 0x840DA400;
inline constexpr uint32_t kFigureSideMarks = 0x840DA410;
inline constexpr uint32_t kFigureBoneAnchor = 0x840DA420;

// Our region: names of the models, clips and bones, and the clip-name format.
inline constexpr uint32_t kFigureModelName = 0x840DA440;
inline constexpr uint32_t kClipFigureModelName = 0x840DA460;
inline constexpr uint32_t kSideFigureModelName = 0x8200e6d4;  // the image's, shared
inline constexpr uint32_t kClipFigureClipNames = 0x840DA480;  // 2 texts of 32 bytes
inline constexpr uint32_t kSideFigureClipNames = 0x840DA4C0;  // 5 texts of 32 bytes
inline constexpr uint32_t kFigureBoneNames = 0x840DA560;      // 3 texts of 32 bytes
inline constexpr uint32_t kClipNameFormat = 0x840DA5C0;
inline constexpr uint32_t kClipNameTooLongMessage = 0x840DA5E0;
inline constexpr uint32_t kFigureBaseClipNames = 0x840DB000;  // 172 texts of 16 bytes
inline constexpr uint32_t kNameSize = 32;
inline constexpr uint32_t kBaseClipNameSize = 16;
// Room for a formatted clip name with its terminator.
inline constexpr uint32_t kClipNameBufferSize = 64;
}  // namespace animation_sets

void LoadFigureClipSets(Guest& g);
void LoadClipFigureClips(Guest& g);
void LoadSideFigureClips(Guest& g);
void ReleaseFigureClipSets(Guest& g);
void ReleaseClipFigureClips(Guest& g);
void ReleaseSideFigureClips(Guest& g);

}  // namespace title
