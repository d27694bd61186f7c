#pragma once
// Addresses of the match's team render data: the match text block with its
// parse state, the team description texts and path formats, the render
// resource sets' paths and names, and the player figure's names, formats and
// tuning values. The image gives none of them an address, so they live in
// our title-data region (0x840e9000-0x840eafff); the figure's constructor
// names, floats and shared team-material names are the image's or another
// table's, listed here where they are read.

#include <cstdint>

namespace title::team_render_data {

// ---- match team resources ----

// The text block itself and the parse state (side, selectors A, B and C).
inline constexpr uint32_t kMatchTextBlock = 0x840e9000;  // 2 x 3 x 2 x 3 records of four words
inline constexpr uint32_t kMatchTextBlockSize = 576;
inline constexpr uint32_t kMatchParseState = 0x840e9240;  // four words
// The description handler's class table: deleting destructor, attribute.
inline constexpr uint32_t kMatchDescriptionHandlerVtable = 0x840e9250;

inline constexpr uint32_t kTeamTextSize = 16;
// The label of team codes 30 and 31, and the two variant texts (the values of
// selector A that pick 0 and 1).
inline constexpr uint32_t kSpecialTeamLabel = 0x840e9260;
inline constexpr uint32_t kVariantTexts = 0x840e9270;  // 2 texts
// The seven attribute names: selectors A, B, C, then values 0 to 3.
inline constexpr uint32_t kDescriptionAttributes = 0x840e9290;  // 7 texts
// Accepted selector values: A's three, B's two, C's three.
inline constexpr uint32_t kSelectorAValues = 0x840e9300;  // 3 texts
inline constexpr uint32_t kSelectorBValues = 0x840e9330;  // 2 texts
inline constexpr uint32_t kSelectorCValues = 0x840e9350;  // 3 texts
// Path formats P1 to P10, 32 bytes apart.
inline constexpr uint32_t kTeamPathFormats = 0x840e9380;
inline constexpr uint32_t kTeamPathFormatSize = 32;
inline constexpr uint32_t TeamPathFormat(uint32_t n) {
    return kTeamPathFormats + (n - 1) * kTeamPathFormatSize;
}
// Reports.
inline constexpr uint32_t kDescriptionMissingMessage = 0x840e94c0;
inline constexpr uint32_t kBadSelectorMessage = 0x840e9500;
inline constexpr uint32_t kUnknownAttributeMessage = 0x840e9540;

// ---- render resource sets ----

inline constexpr uint32_t kSetTextSize = 32;
inline constexpr uint32_t kSharedTexturePaths = 0x840e9600;  // A, B, C
inline constexpr uint32_t kSharedModelDescription = 0x840e9660;
inline constexpr uint32_t kSharedTexturesModel = 0x840e9680;
inline constexpr uint32_t kSharedDescriptionName = 0x840e96a0;  // the groups' shared name
inline constexpr uint32_t kGroupOneDescriptions = 0x840e96c0;   // calls 1 and 2 of group 1
inline constexpr uint32_t kGroupPrefixes = 0x840e9700;    // 8: group 1's three, 2's one, 3's three, 4's one
inline constexpr uint32_t kGroupModelPaths = 0x840e9800;  // 30: groups 1 to 4 in order
inline constexpr uint32_t kPresenceFormat = 0x840e9bc0;
inline constexpr uint32_t kPresenceMissingMessage = 0x840e9be0;  // 64 bytes
inline constexpr uint32_t kPresenceNames = 0x840e9c20;           // 172 texts
inline constexpr uint32_t kPresenceNameSize = 16;
inline constexpr uint32_t kPresenceNameCount = 172;
inline constexpr uint32_t kSharedModelDescriptionFormat = 0x180b;

// ---- player figure ----

// The image's constructor names, floats and label font.
inline constexpr uint32_t kFigureTypeName = 0x82000e18;  // the match data's "player" text
inline constexpr uint32_t kFloorMarkerTexture = 0x82010b08;
inline constexpr uint32_t kMarkerTextureKind1 = 0x82010ae4;
inline constexpr uint32_t kMarkerTextureKind2 = 0x82010ac4;  // kind 4 too, until a load
inline constexpr uint32_t kMarkerTextureKind3 = 0x82010aa0;
inline constexpr uint32_t kLabelFontName = 0x8200df34;
inline constexpr uint32_t kFigureFloatA = 0x82010a9c;  // shared with the scene model
inline constexpr uint32_t kFigureFloatB = 0x82010a98;

inline constexpr uint32_t kFigureTextSize = 32;
// Loader: icon format, its two group texts and five slot texts, the kind-4
// marker, the body model format and the secondary model.
inline constexpr uint32_t kIconFormat = 0x840ea700;
inline constexpr uint32_t kIconGroupTexts = 0x840ea720;  // 2 texts of 16
inline constexpr uint32_t kIconSlotTexts = 0x840ea740;   // 5 texts of 16
inline constexpr uint32_t kMarkerTextureKind4 = 0x840ea790;
inline constexpr uint32_t kBodyModelFormat = 0x840ea7b0;
inline constexpr uint32_t kSecondaryModelName = 0x840ea7d0;

// Team materials: the two prefixes (of 16), texture names and formats T1 to
// T12, the four draw descriptions of their own, six material names of their
// own, the marker part and the 25 part names.
inline constexpr uint32_t kTeamPrefixes = 0x840ea830;
inline constexpr uint32_t kTextureT2Format = 0x840ea850;
inline constexpr uint32_t kTextureT3Format = 0x840ea870;
inline constexpr uint32_t kTextureT4Format = 0x840ea890;
inline constexpr uint32_t kTextureT5Format = 0x840ea8b0;
inline constexpr uint32_t kTextureT6Formats = 0x840ea8d0;  // style 0, then nonzero
inline constexpr uint32_t kTexturesT7ToT11 = 0x840ea910;   // 5 texts
inline constexpr uint32_t kTexturesT12 = 0x840ea9b0;       // word B 1, other nonzero, 0
inline constexpr uint32_t kDescriptionC = 0x840eaa10;
inline constexpr uint32_t kDescriptionD = 0x840eaa30;
inline constexpr uint32_t kDescriptionE = 0x840eaa50;
inline constexpr uint32_t kDescriptionF = 0x840eaa70;
inline constexpr uint32_t kMaterialN1 = 0x840eaa90;
inline constexpr uint32_t kMaterialN2 = 0x840eaab0;
inline constexpr uint32_t kMaterialN4 = 0x840eaad0;
inline constexpr uint32_t kMaterialN6 = 0x840eaaf0;
inline constexpr uint32_t kMaterialN7 = 0x840eab10;
inline constexpr uint32_t kMaterialN8 = 0x840eab30;
inline constexpr uint32_t kMarkerPartName = 0x840eab50;
inline constexpr uint32_t kFigurePartNames = 0x840eab70;  // 25 texts of 16
inline constexpr uint32_t kFigurePartNameSize = 16;
inline constexpr uint32_t kFigurePartCount = 25;

// Rendering: tuning floats (after the part names, to 0x840eae80).
inline constexpr uint32_t kFigureFloats = 0x840eae00;
inline constexpr uint32_t kFigureScale = kFigureFloats + 0;
inline constexpr uint32_t kLabelPull = kFigureFloats + 4;
inline constexpr uint32_t kFloorMarkerHeight = kFigureFloats + 8;  // also the base model scale
inline constexpr uint32_t kFloorMarkerHalfWidth = kFigureFloats + 12;
inline constexpr uint32_t kFloorMarkerHalfDepth = kFigureFloats + 16;
inline constexpr uint32_t kLabelOffsetA = kFigureFloats + 20;
inline constexpr uint32_t kLabelOffsetB = kFigureFloats + 24;
inline constexpr uint32_t kLiftHeightTwo = kFigureFloats + 28;    // variants 2 and 5
inline constexpr uint32_t kLiftHeightThree = kFigureFloats + 32;  // variant 3
inline constexpr uint32_t kMarkerSize = kFigureFloats + 36;
inline constexpr uint32_t kMarkerSizeKind4 = kFigureFloats + 40;
inline constexpr uint32_t kMarkerLeftBound = kFigureFloats + 44;
inline constexpr uint32_t kMarkerRightBound = kFigureFloats + 48;
inline constexpr uint32_t kMarkerAngleOffset = kFigureFloats + 52;
inline constexpr uint32_t kIconSize = kFigureFloats + 56;
inline constexpr uint32_t kLabelDrop = kFigureFloats + 60;
inline constexpr uint32_t kRectUvScale = kFigureFloats + 64;    // k
inline constexpr uint32_t kRectUvDefault = kFigureFloats + 68;  // c

}  // namespace title::team_render_data
