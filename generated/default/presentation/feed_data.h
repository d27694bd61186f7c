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
// their own), and overlay panel n for the codes 6 to 13.
constexpr uint32_t AnnouncementCueName(uint32_t code) { return Text(19 + code); }    // Text(20)..Text(32)
constexpr uint32_t AnnouncementPanelName(uint32_t code) { return Text(33 + code); }  // Text(39)..Text(46)

}  // namespace title::feed_data
