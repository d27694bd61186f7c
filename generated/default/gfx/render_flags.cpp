/*
 * Turns single bits of the device's renderFlags word into platform render states.
 * GfxApplyRenderFlags compares the word with the wanted bits and hands the differing ones, one at
 * a time, to GfxSetRenderFlag, which updates the word first and then runs that bit's recipe. The
 * cull mode is worked out from the device's handedness and kept there, so that the cull recipes
 * can send it again. Pushed viewports form a linked list headed on the device. GfxResetDeviceState
 * drives all but that list in a fixed order, between GfxAcquireDevice and GfxReleaseDevice.
 */
#include "generated/default/gfx/render_flags.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/sdk/gfx/pgl_device.h"

namespace title {
namespace {

using pgl::RenderState;

// These numbers go through SetState to the platform unchanged, so they follow its encoding and
// have nothing to do with the flag bits of the header.
constexpr uint32_t kCullNone = 0;
constexpr uint32_t kCullClockwise = 2;
constexpr uint32_t kCullCounterClockwise = 6;
constexpr uint32_t kBlendZero = 0;
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendInvSrcColour = 5;
constexpr uint32_t kBlendSrcAlpha = 6;
constexpr uint32_t kBlendInvSrcAlpha = 7;
constexpr uint32_t kBlendDestAlpha = 10;
constexpr uint32_t kCompareLessEqual = 3;
constexpr uint32_t kCompareGreaterEqual = 6;
constexpr uint32_t kCompareAlways = 7;
constexpr uint32_t kDrawDescriptionDefault = 13;

void SetState(Guest& g, RenderState state, uint32_t value) {
    pgl::SetRenderState(g, ThePlatformDevice(), state, value);
}

// Edits only the word and sends no render state, so the platform keeps the cleared bit's settings
// until another recipe overwrites them.
void ClearFlags(GraphicsDevicePtr d, uint32_t bits) { d->renderFlags = uint32_t(d->renderFlags) & ~bits; }

// The constant setters read from a guest address, so the four host floats are first stored in a
// guest stack buffer, 4 bytes apart.
void UploadFlagRegister(Guest& g, bool pixel, uint32_t reg, const float (&v)[4]) {
    StackBuffer data(g, 16);
    for (uint32_t i = 0; i < 4; ++i) StoreF32(data.address() + 4 * i, v[i]);
    if (pixel)
        GfxSetPixelShaderConstants(g, reg, data.address(), 1);
    else
        GfxSetVertexShaderConstants(g, reg, data.address(), 1);
}

void UploadVector(Guest& g, bool pixel, uint32_t reg, const be<float> (&v)[4]) {
    const float values[4] = {v[0], v[1], v[2], v[3]};
    UploadFlagRegister(g, pixel, reg, values);
}

// The depth range is fixed at 0 to 1. The lock is not checked here, so callers must already hold
// it.
void ApplyPlatformViewport(Guest& g, int32_t x, int32_t y, int32_t width, int32_t height) {
    StackBuffer buffer(g, sizeof(pgl::Viewport));
    GuestPtr<pgl::Viewport> v(buffer.address());
    v->x = uint32_t(x);
    v->y = uint32_t(y);
    v->width = uint32_t(width);
    v->height = uint32_t(height);
    v->min_z = 0.0f;
    v->max_z = 1.0f;
    pgl::SetViewport(g, ThePlatformDevice(), v);
}

}  // namespace

// Pass exactly one bit. The switch matches the whole value, so 4 | 64 = 68 would mark both bits in
// the word yet match no case and send nothing. The word changes before the recipe runs, and the
// colour recipe depends on that.
void GfxSetRenderFlag(Guest& g, uint32_t flag, uint8_t on) {
    AssertGraphicsLockHeld(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    if (on)
        d->renderFlags = uint32_t(d->renderFlags) | flag;
    else
        ClearFlags(d, flag);
    switch (flag) {
        case kRenderFlagNoCull:
            // Switching the bit off brings back the mode last stored in cullMode, not a fixed one.
            SetState(g, RenderState::kCullMode, on ? kCullNone : uint32_t(d->cullMode));
            break;
        case kRenderFlagCull:
            // The stored mode is sent whether the bit goes on or off.
            SetState(g, RenderState::kCullMode, d->cullMode);
            break;
        case kRenderFlagAlphaBlend:
            SetState(g, RenderState::kAlphaBlendEnable, on ? 1 : 0);
            break;
        case kRenderFlagBlendAlpha:
            // Going off needs no states for a blend recipe: the factors stay until the next recipe
            // that goes on replaces them.
            if (!on) break;
            // Keeps at most one blend bit after a blend recipe goes on. With the word at 16,
            // setting 8 gives 24, and clearing 16 and 32 leaves 8. If the old bit stayed set,
            // GfxApplyRenderFlags would later take that recipe as already active and skip it.
            ClearFlags(d, kRenderFlagBlendAdditive | kRenderFlagBlendInvert);
            SetState(g, RenderState::kSrcBlend, kBlendSrcAlpha);
            SetState(g, RenderState::kDestBlend, kBlendInvSrcAlpha);
            // From here alpha has its own pair of factors, source alpha with destination alpha,
            // while colour keeps source alpha with its inverse.
            SetState(g, RenderState::kSeparateAlphaBlendEnable, 1);
            SetState(g, RenderState::kSrcBlendAlpha, kBlendSrcAlpha);
            SetState(g, RenderState::kDestBlendAlpha, kBlendDestAlpha);
            break;
        case kRenderFlagBlendAdditive:
            if (!on) break;
            ClearFlags(d, kRenderFlagBlendAlpha | kRenderFlagBlendInvert);
            SetState(g, RenderState::kSrcBlend, kBlendSrcAlpha);
            SetState(g, RenderState::kDestBlend, kBlendOne);
            break;
        case kRenderFlagBlendInvert:
            if (!on) break;
            ClearFlags(d, kRenderFlagBlendAlpha | kRenderFlagBlendAdditive);
            // The source adds nothing itself and only darkens what is there. With an additive
            // blend operation, a destination of 0.8 under a source of 0.25 becomes 0.8 * 0.75 =
            // 0.6.
            SetState(g, RenderState::kSrcBlend, kBlendZero);
            SetState(g, RenderState::kDestBlend, kBlendInvSrcColour);
            break;
        case kRenderFlagDepthWrite:
            SetState(g, RenderState::kZWriteEnable, on ? 1 : 0);
            break;
        case kRenderFlagDepthLessEqual:
            // Less-or-equal is also what kRenderFlagDepthAlways falls back to. When both bits go
            // on in one GfxApplyRenderFlags pass, 256 comes after 128, so the always comparison
            // wins.
            SetState(g, RenderState::kZFunc, kCompareLessEqual);
            break;
        case kRenderFlagDepthAlways:
            SetState(g, RenderState::kZFunc, on ? kCompareAlways : kCompareLessEqual);
            break;
        case kRenderFlagModulateColour:
            if (on) {
                // Passes the device's own stored colour back in. The upload is what matters: bit
                // 512 is already set in the word, so GfxSetColorConstants now applies
                // kColourScale.
                GfxSetColorConstants(g, FloatPtr(d.address() + offsetof(GraphicsDevice, modulateColor)));
            } else {
                // This vector also replaces the stored modulateColor, so switching the bit on
                // again uploads it until a new colour is set. The bit is already clear, so
                // kColourScale is not applied.
                StackBuffer white(g, 16);
                GfxSetColorConstants(g, Vec4SetAxis(g, FloatPtr(white.address()), 2));
            }
            break;
        case kRenderFlagFill:
            if (!on) break;
            d->flag1024Value = uint32_t(on);
            SetState(g, RenderState::kFillMode, 0);
            break;
        // A bit without a recipe is still recorded in the word.
        default:
            break;
    }
}
TITLE_FUNCTION(0x82111268, GfxSetRenderFlag);

void GfxApplyRenderFlags(Guest& g, uint32_t wanted, uint32_t mask) {
    for (uint32_t shift = 0; shift < 32; ++shift) {
        const uint32_t bit = 1u << shift;
        if (!(mask & bit)) continue;
        // Read afresh for each bit, because a blend recipe can clear other bits. With the word at
        // 8, wanted 16 and mask 56, bit 8 goes off, bit 16 goes on and bit 32 already matches. If
        // several blend bits are wanted, the highest is the one left set.
        const uint32_t flags = TheGraphicsDevice()->renderFlags;
        if ((flags & bit) != (wanted & bit)) GfxSetRenderFlag(g, bit, (wanted & bit) ? 1 : 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(GfxApplyRenderFlags);

void GfxSetCullMode(Guest& g, uint32_t reverse) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    // Exactly one of reverse and leftHanded being nonzero gives counter-clockwise (6); both or
    // neither gives clockwise (2).
    d->cullMode = ((reverse != 0) != (d->leftHanded != 0)) ? kCullCounterClockwise : kCullClockwise;
    SetState(g, RenderState::kCullMode, d->cullMode);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetCullMode);

void GfxSetAlphaTest(Guest& g, uint8_t reference) {
    // Only the enable state is touched, so the old reference and comparison stay on the platform,
    // unused while the test is off.
    if (reference == 0) {
        SetState(g, RenderState::kAlphaTestEnable, 0);
        return;
    }
    SetState(g, RenderState::kAlphaRef, reference);
    SetState(g, RenderState::kAlphaTestEnable, 1);
    // Alpha equal to the reference passes: with 128, a pixel at 128 is kept and one at 127 is
    // dropped.
    SetState(g, RenderState::kAlphaFunc, kCompareGreaterEqual);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetAlphaTest);

void GfxSetViewport(Guest& g, int32_t x, int32_t y, int32_t width, int32_t height) {
    AssertGraphicsLockHeld(g);
    ApplyPlatformViewport(g, x, y, width, height);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetViewport);

void GfxPushViewport(Guest& g, int32_t x, int32_t y, int32_t width, int32_t height) {
    AssertGraphicsLockHeld(g);
    GuestPtr<ViewportNode> node(AllocTracked(g, sizeof(ViewportNode)));
    // Without a node neither the stack nor the current viewport changes.
    if (!node) return;
    GraphicsDevicePtr d = TheGraphicsDevice();
    node->next = uint32_t(d->viewportStack);
    node->x = x;
    node->y = y;
    node->width = width;
    node->height = height;
    d->viewportStack = node.address();
    GfxSetViewport(g, x, y, width, height);
}
TITLE_FUNCTION_SYNTHETIC(GfxPushViewport);

void GfxPopViewport(Guest& g) {
    AssertGraphicsLockHeld(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    GuestPtr<ViewportNode> top(d->viewportStack);
    if (!top) return;
    // The link is read out of the node before the node is freed.
    d->viewportStack = uint32_t(top->next);
    FreeTracked(g, top.address());
    // Popping the last node leaves its viewport in force, since no saved one remains to go back
    // to.
    if (GuestPtr<ViewportNode> next{uint32_t(d->viewportStack)})
        GfxSetViewport(g, next->x, next->y, next->width, next->height);
}
TITLE_FUNCTION_SYNTHETIC(GfxPopViewport);

void GfxResetDeviceState(Guest& g) {
    GfxAcquireDevice(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    {
        StackBuffer size(g, 8);
        GfxGetDisplaySize(g, GuestPtr<be<int32_t>>(size.address()),
                          GuestPtr<be<int32_t>>(size.address() + 4));
        // Covers the whole display and leaves the viewport stack alone.
        ApplyPlatformViewport(g, 0, 0, int32_t(Load32(size.address())), int32_t(Load32(size.address() + 4)));
    }
    Vec4SetAxis(g, FloatPtr(d.address() + offsetof(GraphicsDevice, clearColor)), 1);
    // The same result as GfxSetCullMode with reverse 0.
    d->cullMode = d->leftHanded ? kCullCounterClockwise : kCullClockwise;
    SetState(g, RenderState::kCullMode, d->cullMode);
    SetState(g, RenderState::kZFunc, kCompareLessEqual);
    GfxSetAlphaTest(g, 0);
    // Every flag's off recipe runs once, lowest bit first.
    d->renderFlags = 0xFFFFFFFFu;
    // The all-ones word makes each bit differ from the wanted 0; with the true word, bits already
    // off would be skipped and their states left unsent. The word ends at 0, so the next call
    // leaves just kRenderFlagAlphaBlend set.
    GfxApplyRenderFlags(g, 0, 0xFFFFFFFFu);
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 1);
    UploadFlagRegister(g, true, 4, {0.0f, 0.0f, 0.0f, 0.0f});
    UploadFlagRegister(g, false, 22, {0.0f, 0.0f, 0.0f, 0.0f});
    UploadVector(g, true, 3, d->auxVector2);
    UploadVector(g, false, 20, d->auxVector);
    // Stored on the device first, as GfxCommitDrawState is given no description as an argument.
    d->currentDrawDesc = GfxFindDrawDescription(g, kDrawDescriptionDefault).address();
    GfxCommitDrawState(g);
    // The off recipe of bit 512 has already written this register through GfxSetColorConstants, so
    // this write has to come later to decide its value.
    UploadFlagRegister(g, true, 0, {1.0f, 1.0f, 1.0f, 1.0f});
    DebugPrintf(g, gfx_data::kResetTrace);
    GfxReleaseDevice(g);
}
TITLE_FUNCTION_SYNTHETIC(GfxResetDeviceState);

void GfxInvalidateStateCache(Guest& g) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    if (!d) return;
    // Zero matches no live address, so the next bind cannot be mistaken for a repeat.
    // GfxUploadBoneMatrices, for one, skips a matrix whose address equals the cached one.
    for (auto& t : d->stageTextures) t = 0u;
    for (auto& m : d->textureMatrices) m = 0u;
    d->currentEffect = 0u;
    d->currentDrawDesc = 0u;
    d->pendingDrawState = 0u;
    d->currentShaderA = 0u;
    d->currentShaderB = 0u;
    // A target still selected is reported, then forgotten like the rest.
    if (uint32_t(d->currentRenderTarget) != 0) ReportDeviceFault(g, kFaultRenderTargetStillSelected);
    d->currentRenderTarget = 0u;
    for (auto& m : d->boneMatrices) m = 0u;
    ResetLightingState(g, GuestPtr<LightingState>(d.address() + offsetof(GraphicsDevice, appliedDrawState)));
}
TITLE_FUNCTION_SYNTHETIC(GfxInvalidateStateCache);

void GfxGetDisplaySize(Guest&, GuestPtr<be<int32_t>> width, GuestPtr<be<int32_t>> height) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    *width = int32_t(d->displayWidth);
    *height = int32_t(d->displayHeight);
}
TITLE_FUNCTION_SYNTHETIC(GfxGetDisplaySize);

void GfxTakeDeviceOwnership(Guest& g) { pgl::AcquireThreadOwnership(g, ThePlatformDevice()); }
TITLE_FUNCTION_SYNTHETIC(GfxTakeDeviceOwnership);

void GfxReleaseDeviceOwnership(Guest& g) { pgl::ReleaseThreadOwnership(g, ThePlatformDevice()); }
TITLE_FUNCTION_SYNTHETIC(GfxReleaseDeviceOwnership);

}  // namespace title
