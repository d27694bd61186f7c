#pragma once
// Where the match presentation feed keeps its state and reads its constants.
// The words the image gives an address for sit there; the rest lives in the
// presentation's part of the title-data region (0x840D9000 to 0x840DBFFF).
// feed_data.cpp lists the constants' values.

#include <cstdint>

namespace title::feed_data {

// State values of the feed: plain globals, zero at start.
inline constexpr uint32_t kPresentationMood = 0x822c5120;    // word: 0 none, 1 timed, 2 held
inline constexpr uint32_t kFollowEffectObject = 0x822c5138;  // timed object, 0 when none
inline constexpr uint32_t kHeldEventTimer = 0x822c513c;      // float, seconds
inline constexpr uint32_t kOverlaySlots = 0x822c5140;        // 200 PresentationObject words
inline constexpr uint32_t kOverlaySlotCount = 200;

inline constexpr uint32_t kStateBase = 0x840D9000;
inline constexpr uint32_t kPresentationClock = kStateBase + 0x00;      // float, seconds
inline constexpr uint32_t kFollowEffectKind = kStateBase + 0x04;       // word
inline constexpr uint32_t kFollowEffectTimer = kStateBase + 0x08;      // float, seconds
inline constexpr uint32_t kPresentationMoodTimer = kStateBase + 0x0c;  // float, seconds
inline constexpr uint32_t kDelayedCueTimer = kStateBase + 0x10;        // float, seconds
inline constexpr uint32_t kCooldownCueTimer = kStateBase + 0x14;       // float, seconds
inline constexpr uint32_t kSecondCooldownTimer = kStateBase + 0x18;    // float, seconds
// Two words: the sound table entries of the primary and the secondary cue bank.
// The front end's cue scene plays the secondary bank through the second word.
inline constexpr uint32_t kCueBankIndices = kStateBase + 0x20;
inline constexpr uint32_t kPrimaryCueBankIndex = kCueBankIndices;
inline constexpr uint32_t kSecondaryCueBankIndex = kCueBankIndices + 4;

// Sound group keys of started play instances.
inline constexpr uint32_t kNoSoundGroup = 0;
inline constexpr uint32_t kSoundGroupOne = 0xF0010001;
inline constexpr uint32_t kSoundGroupTwo = 0xF0010002;

// Float constants, seconds.
inline constexpr uint32_t kFloatBase = 0x840D9100;
inline constexpr uint32_t kCueCooldown = kFloatBase + 0x00;         // FireCooldownCue
inline constexpr uint32_t kHeldEventHoldTime = kFloatBase + 0x04;   // FireHeldEventCue
inline constexpr uint32_t kDelayStep = kFloatBase + 0x08;           // ScheduleDelayedCue's random delay unit
inline constexpr uint32_t kLateClockThreshold = kFloatBase + 0x0c;  // FireLevelStateCue
inline constexpr uint32_t kLevelChangeDelay = kFloatBase + 0x10;    // FireLevelChangeCue

// Cue names the image holds at these addresses.
inline constexpr uint32_t kRangedCueName = 0x8200eea8;
inline constexpr uint32_t kMatchCue02Name = 0x8200eeb4;
inline constexpr uint32_t kLiveCue1Name = 0x8200eec4;
inline constexpr uint32_t kMatchCue03Name = 0x8200eecc;
inline constexpr uint32_t kMatchCue04Name = 0x8200eed8;
inline constexpr uint32_t kLiveCue2Name = 0x8200eefc;
inline constexpr uint32_t kMatchCue05Name = 0x8200ef0c;
inline constexpr uint32_t kMatchCue11Name = 0x8200ef18;
inline constexpr uint32_t kMatchCue10Name = 0x8200ef20;
inline constexpr uint32_t kHeldEventCueName = 0x8200ef30;
inline constexpr uint32_t kChanceCueName = 0x8200ef3c;
inline constexpr uint32_t kMatchCue08Name = 0x8200ef54;  // also the cooldown cue
inline constexpr uint32_t kMatchCue06Name = 0x8200ef7c;
inline constexpr uint32_t kMatchCue07Name = 0x8200f200;
inline constexpr uint32_t kLiveCue4Name = 0x8200f244;
inline constexpr uint32_t kGroupFadeCueName = 0x8200f264;  // FireMatchCueWithGroup

// Texts the image gives no address for.
inline constexpr uint32_t kTextBase = 0x840D9200;
constexpr uint32_t Text(uint32_t i) { return kTextBase + 0x20 * i; }
inline constexpr uint32_t kPrimaryCueBankName = Text(0);
inline constexpr uint32_t kSecondaryCueBankName = Text(1);
inline constexpr uint32_t kNegativeCueIndexMessage = Text(2);  // index
inline constexpr uint32_t kSecondaryCueDebugFormat = Text(3);  // cue name
inline constexpr uint32_t kMatchCue01Name = Text(4);
inline constexpr uint32_t kPairFirstCueName = Text(5);
inline constexpr uint32_t kPairSecondCueName = Text(6);
inline constexpr uint32_t kFixedMatchCueName = Text(7);
inline constexpr uint32_t kMatchCue09Name = Text(8);  // secondary bank
inline constexpr uint32_t kLiveCue3Name = Text(9);
inline constexpr uint32_t kDelayedCueName = Text(10);
inline constexpr uint32_t kLevelStateCueName = Text(11);  // primary bank, group two
inline constexpr uint32_t kHighLevelCueName = Text(12);   // secondary bank
inline constexpr uint32_t kLateCueName = Text(13);        // secondary bank
inline constexpr uint32_t kEarlyCueName = Text(14);       // secondary bank
inline constexpr uint32_t kLevelCueName = Text(15);
inline constexpr uint32_t kKind2ChangeCueName = Text(16);
inline constexpr uint32_t kKind3ChangeCueName = Text(17);
inline constexpr uint32_t kGeneralChangeCueName = Text(18);
// Announcement cue n for the codes 1 to 13 (codes 4, 5 and 12 have none of
// their own), and overlay panel n for the codes 6 to 13. A panel name is a
// wide text: the overlay looks it up as a key of the string table.
constexpr uint32_t AnnouncementCueName(uint32_t code) { return Text(19 + code); }    // Text(20)..Text(32)
constexpr uint32_t AnnouncementPanelName(uint32_t code) { return Text(33 + code); }  // Text(39)..Text(46)
// The restart cues: the secondary bank's first, then the primary bank's in group two.
inline constexpr uint32_t kRestartSecondaryCueName = Text(47);
inline constexpr uint32_t kRestartPrimaryCueName = Text(48);
inline constexpr uint32_t kFollowEffectCueName = Text(49);
// Scoring, recovery and ball-event cues.
inline constexpr uint32_t kOnePointCueName = Text(50);
inline constexpr uint32_t kTwoPointCueName = Text(51);
inline constexpr uint32_t kThreePointCueName = Text(52);
inline constexpr uint32_t kReboundCueName = Text(53);
inline constexpr uint32_t kEvent0CueName = Text(54);
inline constexpr uint32_t kMadeCueName = Text(55);
inline constexpr uint32_t kEvent3CueName = Text(56);
inline constexpr uint32_t kEvent4CueName = Text(57);
inline constexpr uint32_t kEvent5CueName = Text(58);
inline constexpr uint32_t kHighThreePointCueName = Text(59);
inline constexpr uint32_t kThreePointEventCueName = Text(60);
// The overlay cue of the ball-event overlay kinds 4 to 8.
constexpr uint32_t OverlayCueName(int32_t kind) { return Text(57 + uint32_t(kind)); }  // Text(61)..Text(65)
inline constexpr uint32_t kOverlaySlotsFullMessage = Text(66);                         // kind

// Overlays (0x840DBE50 to 0x840DBEFF). Globals, zero at start: the match
// overlay object the application holds, and the colour overlays' chance,
// attempts per frame and whether the level test held at the last call.
inline constexpr uint32_t kOverlayBase = 0x840DBE50;
inline constexpr uint32_t kMatchOverlayObject = kOverlayBase + 0x00;     // PresentationObject
inline constexpr uint32_t kColourOverlayChance = kOverlayBase + 0x04;    // float
inline constexpr uint32_t kColourOverlayAttempts = kOverlayBase + 0x08;  // word
inline constexpr uint32_t kLevelWasHigh = kOverlayBase + 0x0c;           // byte
// Constants: the chance outside the level test, its step down while the test
// holds, the three tier thresholds of 4, 3 and 2 attempts, the range count and
// the ranges (low red, green, blue, high red, green, blue).
inline constexpr uint32_t kColourBaseChance = kOverlayBase + 0x10;
inline constexpr uint32_t kColourChanceStep = kOverlayBase + 0x14;
inline constexpr uint32_t kColourTierThresholds = kOverlayBase + 0x18;  // 3 floats
inline constexpr uint32_t kColourRangeCount = kOverlayBase + 0x24;      // word
inline constexpr uint32_t kColourOverlayRanges = kOverlayBase + 0x30;   // 5 x 6 floats
inline constexpr int32_t kColourRangeEntries = 5;

}  // namespace title::feed_data
