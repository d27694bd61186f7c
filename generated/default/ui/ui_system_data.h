#pragma once
// Where the UI system's globals, texts and constants live: the UI's part of
// the title-data region. ui_system_data.cpp lists their values.

#include <cstdint>

namespace title::ui_data {

// Globals.
constexpr uint32_t kFrontEndLock = 0x84687000;         // title lock handle
constexpr uint32_t kUiDrawContext = 0x84687004;        // framework draw context
constexpr uint32_t kUiLayerTable = 0x84687008;         // four layer handles
constexpr uint32_t kUiSystemInitialised = 0x84687018;  // byte
constexpr uint32_t kCurrentSceneHandle = 0x8468701c;

// The two words the framework's renderer is set up with: the texture hook and
// a reserved word. The hook's word is filled when the system starts.
constexpr uint32_t kUiRenderInitWords = 0x84687020;

// Texts.
constexpr uint32_t kLayerClassName = 0x84687100;  // wide
constexpr uint32_t kLocaleTexts = 0x84687140;     // six wide texts, kLocaleTextStride bytes apart
constexpr uint32_t kLocaleTextStride = 32;
constexpr uint32_t kGuardReenteredMessage = 0x84687200;
constexpr uint32_t kGuardAfterShutdownMessage = 0x84687240;
constexpr uint32_t kSceneBasePath = 0x84687300;         // wide
constexpr uint32_t kSceneNarrowExtension = 0x84687340;  // wide, at most 9 characters

// Scale of the framework's coordinate space to the display.
constexpr uint32_t kUiScaleXWide = 0x84687380;
constexpr uint32_t kUiScaleXNarrow = 0x84687384;
constexpr uint32_t kUiScaleY = 0x84687388;

// The texture hook's texts.
constexpr uint32_t kImageExtension = 0x84687400;   // replaces a name's extension
constexpr uint32_t kSourceTypeTexts = 0x84687410;  // eight texts, kSourceTypeTextStride bytes apart
constexpr uint32_t kSourceTypeTextStride = 16;
constexpr uint32_t kNullLocatorMessage = 0x84687500;
constexpr uint32_t kBadLocatorMessage = 0x84687540;
constexpr uint32_t kUnknownImageTypeMessage = 0x84687580;
constexpr uint32_t kUnknownSourceTypeMessage = 0x846875c0;

}  // namespace title::ui_data
