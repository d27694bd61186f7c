#pragma once
// Addresses of the render-object classes' constants and globals: the image's
// class names, type names, virtual tables and floats, and our region for the
// texts and tuning values the image gives no address for.

#include <cstdint>

#include "generated/default/render/render_manager_data.h"

namespace title::objects_data {

// Names the factory compares, in its order (classes 1 to 15).
inline constexpr uint32_t kClassNames[15] = {
    0x8200c8e4, 0x8200c840, 0x8200c820, 0x8200c844, 0x8200cb4c, 0x8200c8b4, 0x8200c850, 0x8200c860,
    0x8200c8c4, 0x8200c8bc, 0x8200c8dc, 0x8200e498, 0x8200c8d0, 0x8200c830, 0x8200c818,
};

// Virtual tables of the image.
inline constexpr uint32_t kModelRenderObjectVtable = 0x820105a0;
inline constexpr uint32_t kPlacedModelVtable = 0x8201001c;
inline constexpr uint32_t kUiFrameHookVtable = 0x820119fc;
inline constexpr uint32_t kColoredQuadVtable = 0x8200fd80;
inline constexpr uint32_t kTexturedBandVtable = 0x820117f0;
inline constexpr uint32_t kWeightedModelVtable = 0x82011908;
inline constexpr uint32_t kDigitDisplayVtable = 0x820117b4;
inline constexpr uint32_t kBlendedModelVtable = 0x82010b68;
inline constexpr uint32_t kSceneModelVtable = 0x82010d90;
inline constexpr uint32_t kPosedModelVtable = 0x82010270;

// Type names the constructors copy into the object's name.
inline constexpr uint32_t kPlacedModelTypeName = 0x820017a8;
inline constexpr uint32_t kUiFrameHookTypeName = 0x82011a20;
inline constexpr uint32_t kColoredQuadTypeName = 0x8200fdac;
inline constexpr uint32_t kTexturedBandTypeName = 0x820118f0;
inline constexpr uint32_t kWeightedModelTypeName = 0x82011928;
inline constexpr uint32_t kDigitDisplayTypeName = 0x820117d4;
inline constexpr uint32_t kBlendedModelTypeName = 0x82010c00;
inline constexpr uint32_t kSceneModelTypeName = 0x82010db4;
inline constexpr uint32_t kPosedModelTypeName = 0x82010294;

// The registered UI frame hook object (RenderFrameHook), null at load.
inline constexpr uint32_t kRenderFrameHook = 0x822c5780;

// The coloured quad's projection: width (narrow, wide display), height, near, far.
inline constexpr uint32_t kQuadWidthNarrow = 0x8200fda4;
inline constexpr uint32_t kQuadWidthWide = 0x8200fda8;
inline constexpr uint32_t kQuadHeight = 0x8200fda0;
inline constexpr uint32_t kQuadNear = 0x8200f46c;
inline constexpr uint32_t kQuadFar = 0x8200f470;  // the image float the pads also read

// Floats of the image shared with the rest of the drawing side.
inline constexpr uint32_t kFloatZero = 0x82001324;
inline constexpr uint32_t kFloatOne = 0x8200107c;
inline constexpr uint32_t kSpriteHalfSize = 0x820015c0;

// Our region: the placed model's model, the two scene lights it uploads, its scale.
inline constexpr uint32_t kPlacedModelResourceName = 0x840e0600;
inline constexpr uint32_t kPlacedModelLightA = 0x840e0640;
inline constexpr uint32_t kPlacedModelLightB = 0x840e0680;
inline constexpr uint32_t kPlacedModelScale = 0x840e06c0;

// Our region: the textured band's five textures (modes 1, 0, 2, 3, 4 in that
// order), its blend option byte and its bad-mode message.
inline constexpr uint32_t kBandTextureNames = 0x840e7d80;  // 5 texts of 64 bytes
inline constexpr uint32_t kBandTextureNameSize = 64;
inline constexpr uint32_t kBandBlendOption = 0x840e7ec0;
inline constexpr uint32_t kBandBadModeMessage = 0x840e7f00;

// The weighted model: model paths by mode (a table of text pointers), the
// label format and texts of the mode-10 and mode-11 dressings.
inline constexpr uint32_t kWeightedModelPaths = 0x822933e8;
inline constexpr uint32_t kWeightedModelPathCount = 13;  // modes 0 to 12
inline constexpr uint32_t kWeightedLabelFormat = 0x8200fbbc;
inline constexpr uint32_t kWeightedLabelMaterialTexture = 0x82011964;
inline constexpr uint32_t kWeightedMode11Texture = 0x8201193c;
inline constexpr uint32_t kWeightedMode11Material = 0x8201192c;
// Our region: the texts the path table points at.
inline constexpr uint32_t kWeightedModelPathTexts = 0x840e8000;  // 13 texts of 32 bytes
inline constexpr uint32_t kWeightedModelPathTextSize = 32;

// The digit display: model, label format, texture and effect names, material
// names, the fourteen part names in lookup order and the two scene lights.
inline constexpr uint32_t kDigitModelName = 0x8200e6d4;
inline constexpr uint32_t kDigitLabelFormat = 0x8200faf0;
inline constexpr uint32_t kDigitStageThreeTexture = 0x82011780;
inline constexpr uint32_t kDigitEffectOne = 0x82011770;
inline constexpr uint32_t kDigitEffectTwo = 0x82011760;
inline constexpr uint32_t kDigitEffectFormat = 0x600b;
inline constexpr uint32_t kDigitMaterialEffectA = 0x82011710;
inline constexpr uint32_t kDigitMaterialEffectB = 0x82011720;
inline constexpr uint32_t kDigitMaterialLabelled = 0x82011734;
inline constexpr uint32_t kDigitMaterialTexturedA = 0x82011740;
inline constexpr uint32_t kDigitMaterialTexturedB = 0x8200fdd8;
inline constexpr uint32_t kDigitMaterialEffectOne = 0x82011754;
inline constexpr uint32_t kDigitPartNames[14] = {
    0x820116fc, 0x820116e0, 0x820116c8, 0x820116ac, 0x82011690, 0x82011678, 0x82011660,
    0x82011648, 0x82011630, 0x82011614, 0x820115f8, 0x820115e8, 0x820115d8, 0x820115c8,
};
inline constexpr uint32_t kDigitLightSideZero = 0x820115a0;
inline constexpr uint32_t kDigitLightOtherSide = 0x820115b4;
// Our region: the wrap limit (a double), model scale, placement distance and angle.
inline constexpr uint32_t kDigitWrapLimit = 0x840e6d80;
inline constexpr uint32_t kDigitModelScale = 0x840e6d88;
inline constexpr uint32_t kDigitPlacementDistance = 0x840e6d8c;
inline constexpr uint32_t kDigitPlacementAngle = 0x840e6d90;

// The blended model: the image's part-offset floats; our region: model, three
// variant textures, the text matched in stage-0 texture names, four part names.
inline constexpr uint32_t kBlendedPartScale = kSpriteHalfSize;
inline constexpr uint32_t kBlendedPartY = 0x82010b2c;
inline constexpr uint32_t kBlendedModelName = 0x840e3e80;
inline constexpr uint32_t kBlendedVariantTextures = 0x840e3ec0;  // 3 texts of 64 bytes
inline constexpr uint32_t kBlendedVariantTextureSize = 64;
inline constexpr uint32_t kBlendedTextureMatch = 0x840e3f80;
inline constexpr uint32_t kBlendedPartNames = 0x840e3fc0;  // 4 texts of 32 bytes
inline constexpr uint32_t kBlendedPartNameSize = 32;

// The scene model: the constructor's two floats and the two scales of the
// image; our region: path, scene lights, eight textures, four descriptions
// and three material names.
inline constexpr uint32_t kSceneModelFloatA = 0x82010a9c;
inline constexpr uint32_t kSceneModelFloatB = 0x82010a98;
inline constexpr uint32_t kSceneModelScaleChosen = 0x82003818;
inline constexpr uint32_t kSceneModelScale = 0x82010ca4;
inline constexpr uint32_t kSceneModelBaseTurn = 0x82009f68;
inline constexpr uint32_t kSceneModelPath = 0x840e5080;
inline constexpr uint32_t kSceneModelLights = 0x840e50c0;        // 2 texts of 32 bytes
inline constexpr uint32_t kSceneModelTextures = 0x840e5100;      // 8 texts of 32 bytes
inline constexpr uint32_t kSceneModelDescriptions = 0x840e5200;  // 4 texts of 32 bytes
inline constexpr uint32_t kSceneModelMaterials = 0x840e5280;     // 3 texts of 32 bytes
inline constexpr uint32_t kSceneModelTextSize = 32;

// Draw-description format code of the model dressings.
inline constexpr uint32_t kModelDressingFormat = 0x780B;

// The player figure's team-material names that the posed model shares: two
// materials, the stage-3 texture and the two draw descriptions (our region).
inline constexpr uint32_t kFigureMaterialBody = 0x840e2e00;   // N3
inline constexpr uint32_t kFigureMaterialShoes = 0x840e2e20;  // N5
inline constexpr uint32_t kFigureStageThreeTexture = 0x840e2e40;
inline constexpr uint32_t kFigureDescriptionA = 0x840e2e60;
inline constexpr uint32_t kFigureDescriptionB = 0x840e2e80;

// The posed model (our region): model, the three variant parts, the four
// variant textures, its own material, label format and the text of codes 30
// and 31, three textures and its scale.
inline constexpr uint32_t kPosedModelName = 0x840e0b00;
inline constexpr uint32_t kPosedVariantParts = 0x840e0b20;     // 3 texts of 32 bytes
inline constexpr uint32_t kPosedVariantTextures = 0x840e0b80;  // 4 texts of 32 bytes
inline constexpr uint32_t kPosedMaterial = 0x840e0c00;         // N9
inline constexpr uint32_t kPosedLabelFormat = 0x840e0c20;
inline constexpr uint32_t kPosedFixedLabel = 0x840e0c40;
inline constexpr uint32_t kPosedTextures = 0x840e0c60;  // T13, T14, T15: 3 texts of 32 bytes
inline constexpr uint32_t kPosedScale = 0x840e0cc0;
inline constexpr uint32_t kPosedVariantCounter = 0x840e0ce0;  // shared by every posed model
inline constexpr uint32_t kPosedTextSize = 32;

// The composite scene: its table, type name and (our region) the report of an
// entry kind it cannot make.
inline constexpr uint32_t kCompositeSceneVtable = 0x8201057c;
inline constexpr uint32_t kCompositeSceneTypeName = 0x8200e5c4;
inline constexpr uint32_t kCompositeUnknownKindMessage = 0x840e2100;

// The part-group model: its table and type name; our region: the six part
// names, the four material names, the three label formats, the three fixed
// textures, the draw description and the two scales.
inline constexpr uint32_t kPartGroupVtable = 0x8200ffcc;
inline constexpr uint32_t kPartGroupTypeName = 0x8200ffc4;       // 8 bytes before the table
inline constexpr uint32_t kPartGroupPartNames = 0x840e0000;      // P1 to P6: 6 texts of 32 bytes
inline constexpr uint32_t kPartGroupMaterialNames = 0x840e00c0;  // N1 to N4: 4 texts of 32 bytes
inline constexpr uint32_t kPartGroupLabelFormats = 0x840e0140;   // 3 texts of 32 bytes
inline constexpr uint32_t kPartGroupTextures = 0x840e01a0;       // F1, F2, F3: 3 texts of 32 bytes
inline constexpr uint32_t kPartGroupDescription = 0x840e0200;
inline constexpr uint32_t kPartGroupPartScale = 0x840e0220;   // s1
inline constexpr uint32_t kPartGroupModelScale = 0x840e0224;  // s2
inline constexpr uint32_t kPartGroupModelName = 0x840e0240;
inline constexpr uint32_t kPartGroupTextSize = 32;
inline constexpr uint32_t kPartGroupDescriptionFormat = 0x180B;

// The impostor grid: its table; our region: its type name, the shared model
// (five variants) and material (fifteen sets) tables its constructor reads,
// the seven grid records and its floats.
inline constexpr uint32_t kImpostorGridVtable = 0x82010544;
inline constexpr uint32_t kImpostorTypeName = 0x840e1200;
// The crowd's five models (their mesh groups, 0 for none) and fifteen shirt
// textures: the render manager's shared resources.
inline constexpr uint32_t kImpostorModelTable = render_manager_data::kSharedRenderModelData;
inline constexpr uint32_t kImpostorMaterialTable = render_manager_data::kSharedRenderTextures;
inline constexpr uint32_t kImpostorGridRecords = 0x840e1280;    // 7 records of 44 bytes
inline constexpr uint32_t kImpostorGroupThreshold = 0x840e13c0;
inline constexpr uint32_t kImpostorModelScale = 0x840e13c4;
inline constexpr uint32_t kImpostorOrtho = 0x840e13c8;            // width, height, near, far
inline constexpr uint32_t kImpostorViewTranslation = 0x840e13d8;  // x, y, z
inline constexpr uint32_t kImpostorViewAngle = 0x840e13e4;
inline constexpr uint32_t kImpostorJitter = 0x840e13e8;
inline constexpr uint32_t kImpostorSizes = 0x840e13ec;  // width, height: grids 1 to 5, grid 0, grid 6
inline constexpr uint32_t kImpostorTileScale = 0x840e1404;
inline constexpr uint32_t kImpostorChannels = 0x840e1408;  // three channel values
inline constexpr uint32_t kImpostorLevel = 0x840e1414;

// The screen filter: its table and type name; our region: the five draw
// descriptions, the ramp speed K and the constants of its ramps and tints.
inline constexpr uint32_t kScreenFilterVtable = 0x82010c14;
inline constexpr uint32_t kScreenFilterTypeName = 0x82010c88;
inline constexpr uint32_t kFilterDescriptionNames = 0x840e4400;  // 5 texts of 32 bytes
inline constexpr uint32_t kFilterDescriptionNameSize = 32;
inline constexpr uint32_t kFilterDescriptionFormat = 11;
inline constexpr uint32_t kFilterRampSpeed = 0x840e44a0;  // K
// The letters a to m of the ramp bounds and tints (k is the graphics layer's grey level).
inline constexpr uint32_t kFilterConstantA = 0x840e44a4;
inline constexpr uint32_t kFilterConstantB = 0x840e44a8;
inline constexpr uint32_t kFilterConstantC = 0x840e44ac;
inline constexpr uint32_t kFilterConstantD = 0x840e44b0;
inline constexpr uint32_t kFilterConstantE = 0x840e44b4;
inline constexpr uint32_t kFilterConstantG = 0x840e44b8;
inline constexpr uint32_t kFilterConstantH = 0x840e44bc;
inline constexpr uint32_t kFilterConstantI = 0x840e44c0;
inline constexpr uint32_t kFilterConstantJ = 0x840e44c4;
inline constexpr uint32_t kFilterConstantM = 0x840e44c8;

// The arena model: its table and type name, the image's constants of its
// draw, the strip and selector textures and the blink cycle's skipped value.
inline constexpr uint32_t kArenaModelVtable = 0x82011568;
inline constexpr uint32_t kArenaModelTypeName = 0x82011588;
inline constexpr uint32_t kArenaClockThreshold = 0x820016e0;
// The 60 Hz frame period (1/60), written with the frame timing; the clock below
// the threshold reads clock x period, whole minutes.
inline constexpr uint32_t kFramePeriod60 = 0x8200de38;
inline constexpr uint32_t kArenaMinuteScale = 0x820010c8;
inline constexpr uint32_t kArenaSkippedCycle = 0x822933bc;  // a word
inline constexpr uint32_t kArenaGaugeScale = 0x820112c4;
inline constexpr uint32_t kArenaCellScale = kSceneModelFloatA;
inline constexpr uint32_t kArenaCellWidth = 0x8201082c;
inline constexpr uint32_t kArenaBlinkRaise = kSpriteHalfSize;
inline constexpr uint32_t kArenaBlinkScale = 0x820010c0;
inline constexpr uint32_t kArenaBlinkGaugeScale = 0x820112c8;
inline constexpr uint32_t kArenaOffsetRowA = 0x820112bc;
inline constexpr uint32_t kArenaOffsetRowB = 0x820112c0;
inline constexpr uint32_t kArenaStripTexture = 0x82011248;
inline constexpr uint32_t kArenaStripX = 0x82011244;
inline constexpr uint32_t kArenaStripOffRow = 0x82000de4;
inline constexpr uint32_t kArenaSelectorTexture = 0x82011288;
// Our region: model, scale, selector offsets, descriptions, textures,
// materials, the 28 part names, the 45-entry part-name table and the formats.
inline constexpr uint32_t kArenaTextSize = 32;
inline constexpr uint32_t kArenaModelPath = 0x840e5b00;
inline constexpr uint32_t kArenaModelScale = 0x840e5b20;
inline constexpr uint32_t kArenaSelectorOn = 0x840e5b24;
inline constexpr uint32_t kArenaSelectorOff = 0x840e5b28;
inline constexpr uint32_t kArenaSelectorRowStep = 0x840e5b2c;
inline constexpr uint32_t kArenaDescription11 = 0x840e5b40;
inline constexpr uint32_t kArenaDescription9 = 0x840e5b60;
inline constexpr uint32_t kArenaSharedTexture = 0x840e5b80;  // R
inline constexpr uint32_t kArenaTeamTextureFormat = 0x840e5ba0;
inline constexpr uint32_t kArenaTeamMaterials = 0x840e5bc0;    // side 0, side 1
inline constexpr uint32_t kArenaSharedMaterials = 0x840e5c00;  // 2: D9 and R
inline constexpr uint32_t kArenaRegisteredModelName = 0x840e5c40;
inline constexpr uint32_t kArenaSideMaterials = 0x840e5c60;    // side 0, side 1
inline constexpr uint32_t kArenaFixedMaterials = 0x840e5ca0;   // 2
inline constexpr uint32_t kArenaFixedTextures = 0x840e5ce0;    // 2
inline constexpr uint32_t kArenaNumberedFormats = 0x840e5d20;  // A, B, C, D
inline constexpr uint32_t kArenaNameFormatN = 0x840e5da0;
inline constexpr uint32_t kArenaNameFormatF = 0x840e5dc0;
inline constexpr uint32_t kArenaReplacementLabel = 0x840e5de0;
inline constexpr uint32_t kArenaSideTexts = 0x840e5e00;      // side 0, side 1
inline constexpr uint32_t kArenaPartNames = 0x840e5e40;      // 28 texts
inline constexpr uint32_t kArenaPartNameTable = 0x840e6200;  // 45 text pointers
inline constexpr uint32_t kArenaPartNameTexts = 0x840e62c0;  // 45 texts

}  // namespace title::objects_data
