#pragma once
// Where the effect system's constants, texts and static objects live: the
// effects' part of the title-data region (0x84680000 to 0x8468FFFF, shared
// with the other neighbours that the core's static set-up reaches).
// effects_data.cpp lists their values.

#include <cstdint>

namespace title::effects_data {

// The 24 built-in expression-function records, in initialisation order.
constexpr uint32_t kBuiltinRecords = 0x84680000;  // 24 records of 52 bytes
// The evaluator's result cell: the one value cell that every program writes
// its result to, reset by the core's static set-up at exit.
constexpr uint32_t kExpressionResultCell = 0x84680500;

// The shared evaluator, the count of its acquisitions, and the extension
// handler of the keyword constructs (an object; 0 when none is installed).
constexpr uint32_t kSharedExpressionEvaluator = 0x84680510;
constexpr uint32_t kExpressionEvaluatorRefCount = 0x84680514;
constexpr uint32_t kExpressionExtensionHandler = 0x84680518;
// The timed evaluator's virtual table, seven slots.
constexpr uint32_t kTimedEvaluatorVtable = 0x84680520;

// Curve constants.
constexpr uint32_t kSineFactor = 0x84680540;     // K1
constexpr uint32_t kTriangleSplit = 0x84680544;  // P (also H)
constexpr uint32_t kTriangleScale = 0x84680548;  // S
constexpr uint32_t kEaseFactor = 0x8468054c;     // K2
constexpr uint32_t kRandomScale = 0x84680550;    // R

// Names of the built-ins by registry slot, 16 bytes apart, then the five
// category texts, 8 bytes apart.
constexpr uint32_t kBuiltinNameCount = 24;
constexpr uint32_t kExpressionNames = 0x84680600;
constexpr uint32_t ExpressionName(uint32_t slot) { return kExpressionNames + 16 * slot; }
constexpr uint32_t kExpressionCategories = 0x84680800;
constexpr uint32_t ExpressionCategory(uint32_t c) { return kExpressionCategories + 8 * c; }  // A = 0 .. E = 4
// The evaluator's time function: its name follows the built-ins' names, its
// category is the built-ins' category C.
constexpr uint32_t kTimeFunctionName = ExpressionName(kBuiltinNameCount);
constexpr uint32_t kTimeFunctionCategory = ExpressionCategory(2);

// Model material binding: the two-character marker skipped at the start of a
// texture name, the extension replaced in composed paths, the path format
// (prefix, name), and the message for a composed path that does not fit.
constexpr uint32_t kMaterialSkipMarker = 0x84680840;
constexpr uint32_t kMaterialSourceExtension = 0x84680848;
constexpr uint32_t kMaterialPathFormat = 0x84680850;
constexpr uint32_t kMaterialPathTooLongMessage = 0x846808c0;  // %s %s: model, prefix

// Virtual tables of the expression nodes, four slots each (Evaluate, deleting
// destructor, Parse, ConditionResult).
constexpr uint32_t kExpressionNodeVtable = 0x84680900;
constexpr uint32_t kSequenceNodeVtable = 0x84680910;
constexpr uint32_t kLiteralNodeVtable = 0x84680920;
constexpr uint32_t kCallNodeVtable = 0x84680930;

// The expression parser's character sets, 128 bytes apart.
constexpr uint32_t kExpressionBlankSet = 0x84680940;
constexpr uint32_t kExpressionNumberSet = 0x846809c0;
constexpr uint32_t kExpressionNameSet = 0x84680a40;
constexpr uint32_t kExpressionStringTerminators = 0x84680ac0;

// The keyword table: five pointers to the keyword texts (indexes 0 to 4), then
// the texts themselves, 16 bytes apart.
constexpr uint32_t kExpressionKeywordCount = 5;
constexpr uint32_t kExpressionKeywordTable = 0x84680b40;
constexpr uint32_t kExpressionKeywordTexts = 0x84680b60;
constexpr uint32_t ExpressionKeywordText(uint32_t i) { return kExpressionKeywordTexts + 16 * i; }

// Messages of the function table, the nodes, the parser and the keyword
// constructs, 64 bytes apart.
constexpr uint32_t kExpressionMessages = 0x84680c00;
constexpr uint32_t ExpressionMessage(uint32_t i) { return kExpressionMessages + 64 * i; }
constexpr uint32_t kFunctionTableFullMessage = ExpressionMessage(0);
constexpr uint32_t kNodeNotKeywordMessage = ExpressionMessage(1);
constexpr uint32_t kCallNotKeywordMessage = ExpressionMessage(2);
constexpr uint32_t kNoElementMessage = ExpressionMessage(3);        // %s: the text
constexpr uint32_t kUnknownNameMessage = ExpressionMessage(4);      // %s: the name
constexpr uint32_t kUnbalancedGroupMessage = ExpressionMessage(5);  // %s: the text
constexpr uint32_t kEmptyGroupMessage = ExpressionMessage(6);
constexpr uint32_t kTooManyArgumentsMessage = ExpressionMessage(7);  // %s: the function's name
constexpr uint32_t kGroupTooDeepMessage = ExpressionMessage(8);      // %s: the text
constexpr uint32_t kBadKeywordMessage = ExpressionMessage(9);        // %d: the index
constexpr uint32_t kEvaluatorNotReadyMessage = ExpressionMessage(10);
constexpr uint32_t kLoopGuardMessage = ExpressionMessage(11);  // %d: the passes
constexpr uint32_t kNoExtensionHandlerMessage = ExpressionMessage(12);
constexpr uint32_t kMaterialNoModelMessage = ExpressionMessage(13);         // %s: texture name
constexpr uint32_t kMaterialSharedMissingMessage = ExpressionMessage(14);   // %s %s: model, texture name
constexpr uint32_t kMaterialTextureMissingMessage = ExpressionMessage(15);  // %s %s: model, path

}  // namespace title::effects_data

namespace title::effects_data {
// The timed-entry pool: 2048 entries of 192 bytes (0x60000 bytes), in the
// upper title-data region, which nothing else uses.
constexpr uint32_t kTimedEntryPool = 0x84700000;
constexpr uint32_t kTimedEntryCount = 2048;
constexpr uint32_t kTimedEntrySize = 192;
}  // namespace title::effects_data

namespace title::effects_data {
// The particle system's globals and texts, in the upper title-data region
// (0x84780000 to 0x8478FFFF), which nothing else uses.
constexpr uint32_t kParticleDefinitionTable = 0x84780000;      // 680 pointers
constexpr uint32_t kParticleDefinitionResources = 0x84780c00;  // 680 pointers
constexpr uint32_t kParticleDefinitionModels = 0x84781800;     // 680 pointers
constexpr uint32_t kParticleFreeNext = 0x84782400;             // 2048 signed words
constexpr uint32_t kParticleSineTable = 0x84784400;            // 360 floats
constexpr uint32_t kParticleTextures = 0x84784a00;             // 2 pointers
constexpr uint32_t kCurrentParticleDefinition = 0x84784a08;
constexpr uint32_t kParticleFreeHead = 0x84784a0c;
constexpr uint32_t kParticleClock = 0x84784a10;
constexpr uint32_t kParticleViewAngle = 0x84784a14;
constexpr uint32_t kParticleViewOrigin = 0x84784a20;  // 4 floats
constexpr uint32_t kParticleViewOffset = 0x84784a30;  // 4 floats

constexpr uint32_t kParticleSineStep = 0x84784b00;  // k, float
// Curve text keywords K1 to K4, 16 bytes apart, and the malformed-curve message.
constexpr uint32_t kCurveKeywords = 0x84784b10;
constexpr uint32_t CurveKeyword(uint32_t i) { return kCurveKeywords + 16 * (i - 1); }  // i = 1..4
constexpr uint32_t kCurveMalformedMessage = 0x84784b60;
constexpr uint32_t kParticleDefinitionTag = 0x84784ba0;
// The 18 attribute names in comparison order, 16 bytes apart.
constexpr uint32_t kParticleAttributeCount = 18;
constexpr uint32_t kParticleAttributeNames = 0x84784c00;
constexpr uint32_t ParticleAttributeName(uint32_t i) { return kParticleAttributeNames + 16 * i; }
// The four flag keywords that are no attribute name (move, bounce, spin, view-relative).
constexpr uint32_t kParticleOwnKeywords = 0x84784d40;
constexpr uint32_t ParticleOwnKeyword(uint32_t i) { return kParticleOwnKeywords + 16 * i; }
constexpr uint32_t kParticleTableFullFormat = 0x84784dc0;  // %d: the capacity
constexpr uint32_t kParticlePathFormat = 0x84784e00;       // %s
constexpr uint32_t kParticleTextureExtension = 0x84784e10;
constexpr uint32_t kParticleModelMarker = 0x84784e20;
constexpr uint32_t kParticleModelMarkerMessage = 0x84784e40;  // %s: the model name
constexpr uint32_t kParticleDrawObjectName0 = 0x84784e80;
constexpr uint32_t kParticleDrawObjectName1 = 0x84784ea0;
constexpr uint32_t kParticleHandlerMissingMessage = 0x84785200;  // 128 bytes
constexpr uint32_t kParticleIndexMessage = 0x84785280;           // %d: the index
constexpr uint32_t kParticlePathTooLongMessage = 0x847852c0;     // %s: the texture name
// {name, function} pairs ended by a null name; the names 16 bytes apart.
constexpr uint32_t kCurveFunctionTable = 0x84784f00;
constexpr uint32_t kCurveFunctionCount = 8;
constexpr uint32_t kCurveFunctionNames = 0x84785000;
constexpr uint32_t CurveFunctionName(uint32_t i) { return kCurveFunctionNames + 16 * i; }
// Virtual tables of the two particle file handlers, two slots each.
constexpr uint32_t kParticleElementHandlerVtable = 0x84785100;
constexpr uint32_t kParticleAttributeHandlerVtable = 0x84785108;
// The particle definition file (a text of the image's start-up).
constexpr uint32_t kParticleDefinitionPath = 0x8200de64;
}  // namespace title::effects_data
