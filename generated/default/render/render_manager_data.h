#pragma once
// Addresses of the render manager's own constants and globals: the image's
// singletons and shared-resource tables, and our region for the texts, names
// and tuning values the image gives no address for.

#include <cstdint>

namespace title::render_manager_data {

// Globals of the image.
inline constexpr uint32_t kRenderManagerGlobal = 0x822c56e0;    // RenderManager*
inline constexpr uint32_t kNodeEffectRigGlobal = 0x822c577c;    // NodeEffectRig*
inline constexpr uint32_t kSharedRenderModels = 0x822c5714;     // 5 model resources
inline constexpr uint32_t kSharedRenderTextures = 0x822c5728;   // 15 textures
inline constexpr uint32_t kSharedRenderModelData = 0x822c5764;  // 5 words
inline constexpr uint32_t kSharedModelNames = 0x82293090;       // 5 text pointers
inline constexpr uint32_t kSharedTextureNames = 0x822930a4;     // 15 text pointers
inline constexpr uint32_t kDrawDescriptionLibraryGlobal = 0x823aa240;

// Texts of the image.
inline constexpr uint32_t kScreenTargetMessage = 0x8200f94c;
inline constexpr uint32_t kRigDescriptionA = 0x820119b0;  // format code 5
inline constexpr uint32_t kRigDescriptionB = 0x820119a4;  // format code 0x800d
inline constexpr uint32_t kRigDescriptionC = 0x82011990;  // format code 0x780b

// Floats of the image the rig and the orbit parameters start from.
inline constexpr uint32_t kFloatZero = 0x82001324;
inline constexpr uint32_t kFloatOne = 0x8200107c;
inline constexpr uint32_t kFloatMinusOne = 0x82000de4;
inline constexpr uint32_t kRigValue = 0x820016c4;
inline constexpr uint32_t kRigLimit = 0x820119bc;
inline constexpr uint32_t kRampAcceleration = 0x82001288;
inline constexpr uint32_t kRampDeceleration = 0x82009ef0;
inline constexpr uint32_t kRigUpper =
    0x820017b8;  // the image float the cameras read as the stick threshold (listed there)
inline constexpr uint32_t kOrbitQuadLimit = 0x8201198c;
inline constexpr uint32_t kOrbitQuadDeceleration = 0x82009f88;
inline constexpr uint32_t kOrbitDollyValue = 0x82011988;
inline constexpr uint32_t kOrbitDollyLimit = 0x82011984;
inline constexpr uint32_t kOrbitAcceleration = 0x820037f8;
inline constexpr uint32_t kOrbitDollyUpper = 0x820033e8;
inline constexpr uint32_t kOrbitSecondLimit = 0x82003818;

// Our region: assertion texts.
inline constexpr uint32_t kSharedFontMissingMessage = 0x840dd000;
inline constexpr uint32_t kRigOneMissingMessage = 0x840dd040;
inline constexpr uint32_t kSharedModelMissingMessage = 0x840dd080;
inline constexpr uint32_t kSharedModelDataMissingMessage = 0x840dd0c0;
inline constexpr uint32_t kSharedTextureMissingMessage = 0x840dd100;
inline constexpr uint32_t kNoControllerMessage = 0x840dd140;
inline constexpr uint32_t kRigTwoMissingMessage = 0x840dd180;

// The light definition file's path, an image text.
inline constexpr uint32_t kTransformTreePath = 0x8200fcdc;

// Our region: names and paths.
inline constexpr uint32_t kTargetNames = 0x840dd200;      // 5 text pointers
inline constexpr uint32_t kTargetNameTexts = 0x840dd220;  // 5 texts of 32 bytes
inline constexpr uint32_t kMatchCameraSettingsPath = 0x840dd2c0;
inline constexpr uint32_t kSharedFontPathPointer = 0x840dd340;
inline constexpr uint32_t kSharedFontPath = 0x840dd344;
inline constexpr uint32_t kSharedFontGlobal = 0x840dd380;  // BitmapFont*

// Our region: tuning floats.
inline constexpr uint32_t kScaledViewFactor = 0x840dd600;
inline constexpr uint32_t kStartPosition = 0x840dd604;  // 3 floats
inline constexpr uint32_t kStartPitch = 0x840dd610;
inline constexpr uint32_t kStartYaw = 0x840dd614;
inline constexpr uint32_t kFocusScale = 0x840dd620;
inline constexpr uint32_t kFocusMinimum = 0x840dd624;
inline constexpr uint32_t kFocusMaximum = 0x840dd628;
inline constexpr uint32_t kSweepStep = 0x840dd62c;
inline constexpr uint32_t kSweepTop = 0x840dd630;  // a double
inline constexpr uint32_t kSweepBottom = 0x840dd638;
inline constexpr uint32_t kDollyRise = 0x840dd63c;
inline constexpr uint32_t kDollyCap = 0x840dd640;
inline constexpr uint32_t kDollyThreshold = 0x840dd644;
inline constexpr uint32_t kDollyUpperLimit = 0x840dd648;
inline constexpr uint32_t kDollyLowerLimit = 0x840dd64c;
inline constexpr uint32_t kDollyStep = 0x840dd650;
inline constexpr uint32_t kRigTwoProjection = 0x840dd654;  // 4 floats
inline constexpr uint32_t kDefaultEye = 0x840dd670;        // 4 floats, set up on first use
inline constexpr uint32_t kDefaultEyeY = 0x840dd680;
inline constexpr uint32_t kDefaultEyeZ = 0x840dd684;
inline constexpr uint32_t kDefaultViewAngle = 0x840dd688;
inline constexpr uint32_t kDefaultProjectionWidth = 0x840dd68c;
inline constexpr uint32_t kDefaultProjectionHeight = 0x840dd690;
inline constexpr uint32_t kDefaultProjectionFar = 0x840dd694;
inline constexpr uint32_t kDefaultEyeReady = 0x840dd698;  // byte

}  // namespace title::render_manager_data
