#pragma once
// The title's start-up before the render thread exists and its shutdown after
// the render thread has ended, the application object's own start step and the
// roster record tables that the menus read.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/users/game_pad.h"

namespace title {

namespace title_startup_data {
// Path aliases of every language, then those of language 1 and of languages 2, 3 and 5.
inline constexpr uint32_t kBaseAliases[2][2] = {{0x8200e350, 0x8200e364}, {0x8200e324, 0x8200e338}};
inline constexpr uint32_t kLanguage1Aliases[4][2] = {
    {0x8200df34, 0x8200df50}, {0x8200df18, 0x8200df50}, {0x8200dee8, 0x8200df04}, {0x8200decc, 0x8200df04}};
inline constexpr uint32_t kLocalisedAliasTexts[5] = {0x8200e2c8, 0x8200e26c, 0x8200e210, 0x8200e1b4,
                                                     0x8200df78};
// Targets of the five localised aliases for languages 2, 3 and 5, in that order.
inline constexpr uint32_t kLocalisedLanguages[3] = {2, 3, 5};
inline constexpr uint32_t kLocalisedAliasTargets[3][5] = {
    {0x8200e064, 0x8200e034, 0x8200e004, 0x8200dfd4, 0x8200dfa4},
    {0x8200e154, 0x8200e124, 0x8200e0f4, 0x8200e0c4, 0x8200e094},
    {0x8200e2f4, 0x8200e298, 0x8200e23c, 0x8200e1e0, 0x8200e184}};

inline constexpr uint32_t kTextTableName = 0x8200dec0;
inline constexpr uint32_t kMatchFromFileKey = 0x8200deb0;
inline constexpr uint32_t kStartupArchivePath = 0x8200dea4;
inline constexpr uint32_t kStartupLoadingDefinition = 0x8200de90;
inline constexpr uint32_t kStartupLoadingSequence = 0x8200de80;
inline constexpr uint32_t kParticleFile = 0x8200de64;
inline constexpr uint32_t kTimedObjectFile = 0x8200de50;
// The double the title clock starts from.
inline constexpr uint32_t kClockStart = 0x82007be0;
// Cleared before the resource registry is created.
inline constexpr uint32_t kPreRegistryWord = 0x82294378;
// The UI system shutdown's callback.
inline constexpr uint32_t kUiShutdownCallback = 0x820c7d90;
inline constexpr uint32_t kHoldCounterStart = 2;
inline constexpr int32_t kFrameCounterStart = -20;
}  // namespace title_startup_data

void InitTitle(Guest& g, GuestPtr<char> command_line);
void StartApp(Guest& g, GuestPtr<GuestPtr<GamePad>> pads, GuestPtr<char> command_line);
void ShutdownTitle(Guest& g);
// What the front end needs from start-up beside its scenes: its loading
// sequence on the UI worker, the roster tables and its sound groups.
void PrepareFrontEndData(Guest& g);
void CreateRecordTables(Guest& g);
void DestroyRecordTables(Guest& g);

}  // namespace title
