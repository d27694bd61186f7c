#pragma once
// Guest addresses of the title-image constants that the matrix, vector and
// rotation routines, the number parsers, the XML reader and the keyed text table
// read. The values are listed in math_data.cpp; title code reads them from guest
// memory at these addresses.

#include <cstdint>

namespace title::data {

// Shared float constants of the whole title.
inline constexpr uint32_t kFloatOrigin = 0x82001324;  // 0.0
inline constexpr uint32_t kFloatUnit = 0x8200107c;    // 1.0

// Matrix operations.
inline constexpr uint32_t kBadMatrixModeMessage = 0x8405c000;
inline constexpr uint32_t kSingularMatrixMessage = 0x8405c040;

// Vec4Init code 3: the colour-channel scale of the graphics layer.
inline constexpr uint32_t kColourChannelScale = 0x8405c080;

// AngleFromComponents.
inline constexpr uint32_t kAngleBandLower = 0x8405c088;  // double
inline constexpr uint32_t kAngleBandUpper = 0x8405c090;  // double
inline constexpr uint32_t kAngleBandThreshold = 0x8405c098;
inline constexpr uint32_t kAngleBandAbove = 0x8405c09c;
inline constexpr uint32_t kAngleBandOther = 0x8405c0a0;
inline constexpr uint32_t kAngleHalfTurn = 0x8405c0a4;

// QuaternionToMatrix and BuildAngleRotation.
inline constexpr uint32_t kQuaternionScale = 0x8405c0a8;
inline constexpr uint32_t kSlerpSignFactor = 0x8405c0ac;
inline constexpr uint32_t kSlerpEpsilon = 0x82001188;

// MatrixSolve (doubles).
inline constexpr uint32_t kPivotBandLower = 0x8405c0b0;
inline constexpr uint32_t kPivotBandUpper = 0x8405c0b8;
inline constexpr uint32_t kPivotNumerator = 0x8405c0c0;
inline constexpr uint32_t kPivotSubstitutePositive = 0x8405c0c8;
inline constexpr uint32_t kPivotSubstituteNegative = 0x8405c0d0;
inline constexpr uint32_t kPivotNotNumberMessage = 0x8405c0e0;

// Number parsers: separator set, number character set and report format of each.
inline constexpr uint32_t kVector4Separators = 0x8405c120;
inline constexpr uint32_t kVector4NumberChars = 0x8405c128;
inline constexpr uint32_t kVector4Format = 0x8405c140;
inline constexpr uint32_t kVector4AltSeparators = 0x8405c170;
inline constexpr uint32_t kVector4AltNumberChars = 0x8405c178;
inline constexpr uint32_t kVector4AltFormat = 0x8405c190;
inline constexpr uint32_t kVector2Separators = 0x8405c1c0;
inline constexpr uint32_t kVector2NumberChars = 0x8405c1c8;
inline constexpr uint32_t kVector2Format = 0x8405c1e0;
inline constexpr uint32_t kParseBoolWord = 0x820132b0;

// XML reader.
inline constexpr uint32_t kXmlWhitespace = 0x8405c220;
inline constexpr uint32_t kXmlNameChars = 0x8405c228;
inline constexpr uint32_t kXmlCommentOpener = 0x8405c270;
inline constexpr uint32_t kXmlCommentCloser = 0x8405c278;
inline constexpr uint32_t kXmlInstructionOpener = 0x8405c27c;
inline constexpr uint32_t kXmlInstructionCloser = 0x8405c280;
inline constexpr uint32_t kXmlEncodingWord = 0x8405c284;
inline constexpr uint32_t kXmlEncodingValue = 0x8405c290;
inline constexpr uint32_t kXmlTokenMagic = 0x8405c298;
inline constexpr uint32_t kXmlEntityPatterns[3] = {0x8405c2a0, 0x8405c2a8, 0x8405c2b0};
inline constexpr uint32_t kXmlEntityReplacements[3] = {0x8405c2b8, 0x8405c2bc, 0x8405c2c0};
inline constexpr uint32_t kXmlMissingEqualsFormat = 0x8405c2d0;
inline constexpr uint32_t kXmlMissingQuoteFormat = 0x8405c300;
inline constexpr uint32_t kXmlEncodingFormat = 0x8405c330;
inline constexpr uint32_t kXmlEncodingSyntaxFormat = 0x8405c360;
// Virtual tables (deleting destructor, Handle) of the handler classes; their
// entries are listed beside the functions they name.
inline constexpr uint32_t kXmlIgnoreHandlerVtable = 0x8405c480;
inline constexpr uint32_t kTextTableElementVtable = 0x8405c488;
inline constexpr uint32_t kTextTableAttributeVtable = 0x8405c490;
inline constexpr uint32_t kTextTableTextVtable = 0x8405c498;

// Keyed text table.
inline constexpr uint32_t kTextTableRootKeyword = 0x8405c3a0;
inline constexpr uint32_t kTextTableAttributeMessage = 0x8405c3c0;
inline constexpr uint32_t kTextTableFullMessage = 0x8405c400;
inline constexpr uint32_t kTextTableLongKeyMessage = 0x8405c440;

}  // namespace title::data
