/*
 * Names fixed places in guest memory for the cue code. Apart from kModeValues, the constants are
 * addresses and not the values found there, so a float, text or table must be loaded through its
 * constant. Addresses that start with 0x8200 or 0x8201 belong to the image and cannot be moved to
 * make room; those built on kOwnBase are laid out here. Texts that spell the same can share one
 * address, so one constant's place may serve a keyword, a property key and a mode name.
 */
#pragma once
// Guest addresses of the image texts, floats and virtual tables that the cue
// definition tree, its loader and the cue player read, and of the few texts and
// tables of our own that the image has no place for. Values in
// cue_definition_data.cpp.

#include <cstdint>

namespace title::cue_data {

// Shared floats of the image.
inline constexpr uint32_t kFloatZero = 0x82001324;
// The address of the float, not 1.0 itself.
inline constexpr uint32_t kFloatOne = 0x8200107c;

// Virtual tables of the definition classes (three slots: delete, SetProperty, Resolve).
inline constexpr uint32_t kDefinitionNodeVtable = 0x82014120;
// Three slots of four bytes make 12, so this table starts right where the one at 0x82014120 ends.
// In each table SetProperty is at offset 4 and Resolve at offset 8.
inline constexpr uint32_t kRootNodeVtable = 0x8201412c;
inline constexpr uint32_t kFloatSetListVtable = 0x82014138;
inline constexpr uint32_t kResourceGroupVtable = 0x820141dc;
inline constexpr uint32_t kCueGroupVtable = 0x820141f8;
inline constexpr uint32_t kTextPropertyVtable = 0x82014208;
inline constexpr uint32_t kTextItemVtable = 0x8201428c;
inline constexpr uint32_t kFloatSetVtable = 0x82014298;
inline constexpr uint32_t kNamedLevelVtable = 0x82014318;
inline constexpr uint32_t kResourceRefVtable = 0x82014340;
inline constexpr uint32_t kVariationModeVtable = 0x82014430;
inline constexpr uint32_t kGroupLevelVtable = 0x8201447c;
inline constexpr uint32_t kModeNameVtable = 0x820144e0;
inline constexpr uint32_t kLevelVtable = 0x820144ec;
inline constexpr uint32_t kIntValueVtable = 0x82014588;
inline constexpr uint32_t kIdPairVtable = 0x820145f4;
inline constexpr uint32_t kIntPairVtable = 0x8201463c;
inline constexpr uint32_t kCueVtable = 0x82014664;
inline constexpr uint32_t kCueVariationVtable = 0x820146e0;
inline constexpr uint32_t kIntItemVtable = 0x82014760;

// Keyword lines that create the classes.
inline constexpr uint32_t kKeyDefinitions = 0x820148d8;
// There are 35 keywords for 20 tables, so a keyword cannot be matched to its table by position.
// The constants are not in address order either.
inline constexpr uint32_t kKeyFloatSetList = 0x820148c8;
inline constexpr uint32_t kKeyNamedLevel = 0x82014754;
inline constexpr uint32_t kKeyModeName = 0x820144d0;
inline constexpr uint32_t kKeyOption = 0x820146b8;
inline constexpr uint32_t kKeyBank = 0x820148bc;
inline constexpr uint32_t kKeyFloatSet = 0x820148b0;
inline constexpr uint32_t kKeyText = 0x820148ac;
inline constexpr uint32_t kKeyTextProperty = 0x820148a0;
inline constexpr uint32_t kKeyTextItem = 0x8201427c;
inline constexpr uint32_t kKeySettings = 0x82014894;
inline constexpr uint32_t kKeyGlobals = 0x82014880;
inline constexpr uint32_t kKeyResourceGroup = 0x82014874;
inline constexpr uint32_t kKeyResourceRef = 0x820141f0;
inline constexpr uint32_t kKeyMusic = 0x8201486c;
inline constexpr uint32_t kKeyCueGroup = 0x82014860;
// The same text as the second entry of kPropGroupAccepted.
inline constexpr uint32_t kKeyGroupLevel = 0x8201422c;
inline constexpr uint32_t kKeyMixer = 0x82014854;
inline constexpr uint32_t kKeyLevel = 0x8201484c;
inline constexpr uint32_t kKeyComment = 0x8201483c;
inline constexpr uint32_t kKeyIntItem = 0x8201482c;
inline constexpr uint32_t kKeyIntValue = 0x8201481c;
inline constexpr uint32_t kKeyEffect = 0x8201480c;
inline constexpr uint32_t kKeyVariationMode = 0x820146d4;
inline constexpr uint32_t kKeyIdPair = 0x82014800;
// Only four bytes lie between this text and kTextPropertyVtable, room for three characters and the
// NUL.
inline constexpr uint32_t kKeyCue = 0x82014204;
inline constexpr uint32_t kKeyCueVariation = 0x820146c8;
inline constexpr uint32_t kKeyFilter = 0x820147f4;
inline constexpr uint32_t kKeyEnvelope = 0x820147e0;
inline constexpr uint32_t kKeyReverb = 0x820147d4;
inline constexpr uint32_t kKeyDuck = 0x820147cc;
inline constexpr uint32_t kKeyPriority = 0x820147bc;
inline constexpr uint32_t kKeyListener = 0x820147a8;
inline constexpr uint32_t kKeyChannel = 0x8201479c;
inline constexpr uint32_t kKeyCategory = 0x82014788;

// Property keys.
inline constexpr uint32_t kPropName = 0x820141e8;
inline constexpr uint32_t kPropLevel = 0x82014324;
// The size comes from the initialiser, so a loop over the array should take its bound from it too.
// The addresses fall as the index rises, with uneven gaps, so they cannot be computed from the
// first one.
inline constexpr uint32_t kPropInfo[] = {0x820141d0, 0x820141c0, 0x820141b4, 0x8201419c,
                                         0x82014184, 0x82014170, 0x8201415c};
inline constexpr uint32_t kPropGroupAccepted[] = {0x82014234, 0x8201422c, 0x82014220, 0x82014214};
// The second entry, 0x82014308, is also the fourth of kModeNames.
inline constexpr uint32_t kPropFloatSetAccepted[] = {0x82014310, 0x82014308, 0x820142fc, 0x820142f0,
                                                     0x820142e4, 0x820142d8, 0x820142cc, 0x820142c4};
// The four keys run downwards in memory, from 0x820142bc for 0 to 0x820142a4 for 3, so adding an
// index to this address does not reach the others.
inline constexpr uint32_t kPropFloatSet0 = 0x820142bc;
inline constexpr uint32_t kPropFloatSet1 = 0x820142ac;
inline constexpr uint32_t kPropFloatSet2 = 0x820142a8;
inline constexpr uint32_t kPropFloatSet3 = 0x820142a4;
inline constexpr uint32_t kPropNamedLevelAccepted = 0x8201432c;
inline constexpr uint32_t kPropResourceName = 0x820143c4;
inline constexpr uint32_t kPropResourceAccepted[] = {0x82014388, 0x82014364, 0x8201434c};
inline constexpr uint32_t kPropSelectionMode = 0x8201446c;
inline constexpr uint32_t kPropRepeatMode = 0x82014454;
inline constexpr uint32_t kPropModeValue = 0x8201443c;
// Lies far from the other keys, as kPropPairFlags does, so an address range cannot tell whether a
// text is a property key.
inline constexpr uint32_t kPropGroupLevelValue = 0x82009f34;
inline constexpr uint32_t kPropGroupLevelAccepted = 0x82014488;
inline constexpr uint32_t kPropIntValue = 0x8201457c;
inline constexpr uint32_t kPropIntValueAccepted[] = {0x82014570, 0x82014558, 0x82014544,
                                                     0x82014524, 0x8201450c, 0x820144f8};
inline constexpr uint32_t kPropLoop = 0x820145e8;
inline constexpr uint32_t kPropChecked = 0x820145dc;
inline constexpr uint32_t kPropLoopAccepted[] = {0x820145a4, 0x82014594};
inline constexpr uint32_t kPropPairBank = 0x82014630;
inline constexpr uint32_t kPropPairFirst = 0x82014624;
inline constexpr uint32_t kPropPairUnit = 0x82014618;
inline constexpr uint32_t kPropPairSecond = 0x8201460c;
inline constexpr uint32_t kPropPairFlags = 0x8200cce4;
inline constexpr uint32_t kPropPairWeight = 0x82014600;
inline constexpr uint32_t kPropIdGroup = 0x82014654;
inline constexpr uint32_t kPropIdIndex = 0x82014648;
inline constexpr uint32_t kPropCueAccepted = 0x82014670;
inline constexpr uint32_t kPropVariationLayer = 0x82014738;
inline constexpr uint32_t kPropVariationTempo = 0x8201472c;
inline constexpr uint32_t kPropVariationSpeed = 0x82014720;
inline constexpr uint32_t kPropVariationVolume = 0x82014714;
inline constexpr uint32_t kPropVariationLow = 0x82014704;
inline constexpr uint32_t kPropVariationHigh = 0x820146f4;
inline constexpr uint32_t kPropVariationNote = 0x820146ec;

// Level conversion: pow(D, x × A × B).
inline constexpr uint32_t kLevelScaleA = 0x82003818;
// The factors multiply the exponent, so x = 0 gives pow(D, 0) = 1 whatever the three constants
// hold.
inline constexpr uint32_t kLevelScaleB = 0x82001844;
// Takes eight bytes, up to kDefinitionNodeVtable at 0x82014120. A four-byte load would read only
// half of the number.
inline constexpr uint32_t kLevelBase = 0x82014118;  // double

// Resource names.
inline constexpr uint32_t kResourcePrefix = 0x820143b8;  // 10 characters compared, 9 skipped
// Comparing ten characters but skipping nine leaves the tenth character of the prefix as the first
// of what remains of the name.
inline constexpr uint32_t kResourceSuffix = 0x820143b4;
// Four characters and the NUL end at 0x820143b1, before kResourceSuffix at 0x820143b4.
inline constexpr uint32_t kResourceReplacement = 0x820143ac;  // 5 bytes, NUL included

// Mode names of a group level, in the order they are compared.
inline constexpr uint32_t kModeNames[] = {0x820144c8, 0x820144c0, 0x820144b4, 0x82014308,
                                          0x820144ac, 0x820144a8, 0x820144a4};
// Runs parallel to kModeNames, seven entries each: the names at index 1 and 2 give 1, the others
// 0. A name added there needs its value at the same index here.
inline constexpr int32_t kModeValues[] = {0, 1, 1, 0, 0, 0, 0};
inline constexpr uint32_t kTextItemRequired = 0x82014270;

// Report messages of the image.
inline constexpr uint32_t kUnknownKeyMessage = 0x82014144;
// The messages are not grouped in memory: this one lies between property keys and keywords, so its
// text cannot grow in place.
inline constexpr uint32_t kBadCueIndexMessage = 0x82014740;
inline constexpr uint32_t kUnknownKeywordFormat = 0x8201476c;
inline constexpr uint32_t kCheckedKeyMessage = 0x820145b8;
inline constexpr uint32_t kMissingResourceMessage = 0x820143d0;
inline constexpr uint32_t kUnknownModeNameMessage = 0x82014494;
inline constexpr uint32_t kBadSelectionModeMessage = 0x8201469c;
inline constexpr uint32_t kBadRepeatModeMessage = 0x82014678;
inline constexpr uint32_t kTextItemMessage = 0x82014240;
inline constexpr uint32_t kNoDefinitionFileMessage = 0x820148e8;
inline constexpr uint32_t kBadSoundGroupMessage = 0x82014920;
inline constexpr uint32_t kNoFreeStreamMessage = 0x82014938;
inline constexpr uint32_t kLevelItemMessage = 0x8201495c;

// The definition file and its line syntax.
inline constexpr uint32_t kCueFilePath = 0x8200e3b8;
inline constexpr uint32_t kPropertySeparator = 0x820148e0;
// Four bytes after the separator and four before kNoDefinitionFileMessage, so each of the two
// texts has room for at most three characters and the NUL.
inline constexpr uint32_t kPropertyTerminator = 0x820148e4;
inline constexpr uint32_t kStreamName = 0x8201490c;

// Selection values by title language; kSelectionOther for the rest.
inline constexpr uint32_t kSelectionLanguage2 = 0x82001208;
// The addresses follow no stride, so each language needs its own case. Language 1 has no entry and
// takes kSelectionOther, although LocaleText in the UI code gives it a locale of its own.
inline constexpr uint32_t kSelectionLanguage3 = 0x820033e0;
inline constexpr uint32_t kSelectionLanguage4 = 0x82001114;
inline constexpr uint32_t kSelectionLanguage5 = 0x820015b8;
inline constexpr uint32_t kSelectionOther = 0x8201491c;

// Cue player.
inline constexpr uint32_t kMillisecondsPerSecond = 0x820015cc;
// The one address in this header that is not a multiple of four, so it must not be read as an
// aligned word or float.
inline constexpr uint32_t kLevelChainStop = 0x820124de;

// Our own region (0x84640000-0x8464FFFF): reports of the faults the title left
// open, and the tables of the XML definition reader.
inline constexpr uint32_t kOwnBase = 0x84640000;
// The reports stand 0x40 bytes apart, so each has 64 bytes with its terminator. The eighth starts
// at 0x1c0 and its room ends at 0x200, where the tables begin; a ninth report needs a place after
// them.
inline constexpr uint32_t kNoVariationsToChooseMessage = kOwnBase + 0x000;
inline constexpr uint32_t kSingleVariationRedrawMessage = kOwnBase + 0x040;
inline constexpr uint32_t kUnknownSelectionModeMessage = kOwnBase + 0x080;
inline constexpr uint32_t kVariationOutOfRangeMessage = kOwnBase + 0x0c0;
inline constexpr uint32_t kMissingModeNodeMessage = kOwnBase + 0x100;
inline constexpr uint32_t kLevelChainLoopMessage = kOwnBase + 0x140;
inline constexpr uint32_t kItemIncompleteMessage = kOwnBase + 0x180;
inline constexpr uint32_t kMissingModeNameMessage = kOwnBase + 0x1c0;
inline constexpr uint32_t kXmlDefinitionStartVtable = kOwnBase + 0x200;
// Eight bytes after the table before it, room for two four-byte slots, where the definition
// classes have three.
inline constexpr uint32_t kXmlDefinitionAttributeVtable = kOwnBase + 0x208;
// With two slots this table ends at 0x218, the first offset free for an addition.
inline constexpr uint32_t kXmlDefinitionEndVtable = kOwnBase + 0x210;

}  // namespace title::cue_data
