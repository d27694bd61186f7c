#pragma once
// Where the scene layer's own constants and globals live: the scene classes'
// virtual tables, the custom element's property table, and the scene texts.

#include <cstdint>

namespace title::scenes_data {

constexpr uint32_t kSceneDataBase = 0x84768000;

// One 16-byte virtual table per scene class, by its place in kSceneClassOrder.
constexpr uint32_t kSceneVtables = kSceneDataBase;
constexpr uint32_t kSceneVtableStride = 16;
constexpr uint32_t SceneVtable(uint32_t index) { return kSceneVtables + kSceneVtableStride * index; }

// The custom element class's three property definitions (3 x 48 bytes) and
// the guard word whose bit 0 says they are built.
constexpr uint32_t kVisualElementPropertyTable = kSceneDataBase + 0x400;
constexpr uint32_t kVisualElementPropertyGuard = kSceneDataBase + 0x490;

// The presentation objects' tables (slot 0: the deleting destructor).
constexpr uint32_t kPresentationPairVtable = kSceneDataBase + 0x500;
constexpr uint32_t kAppPresentationObjectVtable = kSceneDataBase + 0x510;
constexpr uint32_t kMatchSessionVtable = kSceneDataBase + 0x520;

// What the scenes keep beside the front-end manager (ui_manager_fields.h).
constexpr uint32_t kSceneSideRecord = kSceneDataBase + 0x600;

// The front-end flags the message scene writes and its openers read
// (menus/front_end_flags.h): a byte, a word and a byte.
constexpr uint32_t kFrontEndRequestFlag = kSceneDataBase + 0x700;
constexpr uint32_t kMessageSceneKind = kSceneDataBase + 0x704;
constexpr uint32_t kFrontEndHoldFlag = kSceneDataBase + 0x708;

// Scene texts: one 64-byte slot each (wide texts of at most 31 characters).
constexpr uint32_t kSceneTexts = kSceneDataBase + 0x1000;
constexpr uint32_t kSceneTextStride = 64;
constexpr uint32_t SceneText(uint32_t index) { return kSceneTexts + kSceneTextStride * index; }

}  // namespace title::scenes_data
