/*
 * Writes shader constant registers through two setters that share one checked path, SetConstants,
 * which works out a dirty mask and calls the platform. The other operations build their values
 * from device fields such as view, projection and modulateColor, place them in guest stack buffers
 * where needed, and upload them to fixed registers. Bone matrices are cached by address to avoid
 * repeated uploads. GfxUpdateDerivedConstants uploads nothing: it uses GfxUnprojectScreenPoint to
 * work out camera values and leaves them on the device.
 */
#include "generated/default/gfx/shader_constants.h"

#include <cmath>
#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_device.h"

namespace title {
namespace {

uint32_t FieldOf(GraphicsDevicePtr d, size_t offset) { return d.address() + uint32_t(offset); }

void UploadRegister(Guest& g, bool pixel, uint32_t reg, const float (&v)[4]) {
    StackBuffer data(g, 16);
    for (int i = 0; i < 4; ++i) StoreF32(data.address() + 4 * i, v[i]);
    if (pixel)
        GfxSetPixelShaderConstants(g, reg, data.address(), 1);
    else
        GfxSetVertexShaderConstants(g, reg, data.address(), 1);
}

void SetConstants(Guest& g, uint32_t start, uint32_t data, uint32_t count, uint32_t file, bool pixel) {
    AssertGraphicsLockHeld(g);
    // The end may equal the file size: start 252 with count 4 reaches 256 and is the last full
    // matrix that fits the vertex file.
    AssertMsg(g, int32_t(start + count) <= int32_t(file), gfx_data::kConstantRangeMessage, start, count);
    const uint64_t mask = ConstantDirtyMask(start, count);
    if (pixel)
        pgl::SetPixelShaderConstantF(g, ThePlatformDevice(), start, data, count, mask);
    else
        pgl::SetVertexShaderConstantF(g, ThePlatformDevice(), start, data, count, mask);
}

}  // namespace

uint64_t ConstantDirtyMask(uint32_t start, uint32_t count) {
    // The zero count needs its own exit: with start 0, start + count - 1 would wrap to the largest
    // value and mark all 64 groups.
    if (start >= kVertexConstantRegisters || count == 0) return 0;
    const uint32_t first = start / 4;
    // The cap keeps the shift below from going negative: start 254 with count 8 would end in group
    // 65.
    const uint32_t last = std::min<uint32_t>((start + count - 1) / 4, 63);
    uint64_t mask = 0;
    // Group 0 is the top bit. Start 57 with count 4 touches registers 57 to 60, which are groups
    // 14 and 15, so bits 49 and 48 are set.
    for (uint32_t group = first; group <= last; ++group) mask |= uint64_t(1) << (63 - group);
    return mask;
}

void GfxSetVertexShaderConstants(Guest& g, uint32_t start, uint32_t data, uint32_t count) {
    SetConstants(g, start, data, count, kVertexConstantRegisters, false);
}
TITLE_FUNCTION(0x82110e30, GfxSetVertexShaderConstants);

void GfxSetPixelShaderConstants(Guest& g, uint32_t start, uint32_t data, uint32_t count) {
    SetConstants(g, start, data, count, kPixelConstantRegisters, true);
}
TITLE_FUNCTION(0x82110d98, GfxSetPixelShaderConstants);

void GfxSetTransformConstants(Guest& g, MatrixPtr world) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    uint32_t matrix = world.address();
    uint32_t inverse = matrix;
    StackBuffer buffer(g, sizeof(Matrix44));
    if (!world) {
        // One matrix stands in for both the world and its inverse, which fits because the identity
        // is its own inverse.
        matrix = inverse = FieldOf(d, offsetof(GraphicsDevice, defaultView));
    } else {
        ConvertMatrixParams(g, MatrixPtr(buffer.address()), world);
        inverse = buffer.address();
    }
    GfxSetVertexShaderConstants(g, 0, matrix, 4);
    GfxSetVertexShaderConstants(g, 57, inverse, 4);
    GfxSetPixelShaderConstants(g, 31, matrix, 4);
    GfxSetPixelShaderConstants(g, 35, inverse, 4);
}
TITLE_FUNCTION(0x82112178, GfxSetTransformConstants);

void GfxSetTextureMatrixConstant(Guest& g, MatrixPtr matrix, uint32_t slot) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    if (slot != 0) {
        // Only slot 0 has registers; another slot's matrix goes nowhere.
        ReportDeviceFault(g, kFaultTextureMatrixSlot);
        return;
    }
    // Only the address is remembered, and null is kept as 0 even though the default matrix is
    // uploaded for it.
    d->textureMatrices[0] = matrix.address();
    GfxSetVertexShaderConstants(
        g, 16, matrix ? matrix.address() : FieldOf(d, offsetof(GraphicsDevice, defaultView)), 4);
}
TITLE_FUNCTION(0x82112720, GfxSetTextureMatrixConstant);

void GfxSetObjectMatrix(Guest& g, MatrixPtr m) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    StackBuffer t(g, sizeof(Matrix44));
    StackBuffer product(g, sizeof(Matrix44));
    // The first product is m x view and the second multiplies that by projection; swapping the
    // factors would give a different transform.
    MatrixMultiply(g, MatrixPtr(t.address()), m, MatrixPtr(FieldOf(d, offsetof(GraphicsDevice, view))));
    MatrixMultiply(g, MatrixPtr(product.address()), MatrixPtr(t.address()),
                   MatrixPtr(FieldOf(d, offsetof(GraphicsDevice, projection))));
    GfxSetVertexShaderConstants(g, 77, product.address(), 4);
}
TITLE_FUNCTION(0x82112230, GfxSetObjectMatrix);

void GfxUploadBoneMatrices(Guest& g, GuestPtr<be<uint32_t>> matrices, int32_t count) {
    // 32 matrices of four registers fill 120 to 247, which stays inside the 256 vertex registers.
    if (count > 32) {
        ReportDeviceFault(g, kFaultTooManyBones);
        count = 32;
    }
    if (!matrices || count <= 0) return;
    GraphicsDevicePtr d = TheGraphicsDevice();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = matrices[i];
        // The cache compares addresses, not contents. A null entry leaves that bone's registers as
        // they were.
        if (p == 0 || p == uint32_t(d->boneMatrices[i])) continue;
        d->boneMatrices[i] = p;
        // Bone 5, for example, goes to registers 140 to 143.
        GfxSetVertexShaderConstants(g, 120 + 4 * uint32_t(i), p, 4);
    }
}
TITLE_FUNCTION_SYNTHETIC(GfxUploadBoneMatrices);

void GfxSetColorConstants(Guest& g, FloatPtr colour) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    // The colour may be modulateColor itself, as when GfxSetRenderFlag switches bit 512 on; the
    // loop then copies each element onto itself.
    for (int i = 0; i < 4; ++i) d->modulateColor[i] = float(colour[i]);
    // Moves alpha from first to last: 1, 0.2, 0.4, 0.6 becomes 0.2, 0.4, 0.6, 1. The scales below
    // leave alpha alone.
    float c0[4] = {colour[1], colour[2], colour[3], colour[0]};
    if (uint32_t(d->renderFlags) & kRenderFlagModulateColour) {
        const float scale = LoadF32(gfx_data::kColourScale);
        for (int i = 0; i < 3; ++i) c0[i] *= scale;
    }
    UploadRegister(g, true, 0, c0);
    const float second = LoadF32(gfx_data::kSecondColourScale);
    // Built from the already scaled colour, so with bit 512 set both factors apply to this
    // register.
    const float c1[4] = {c0[0] * second, c0[1] * second, c0[2] * second, c0[3]};
    UploadRegister(g, true, 1, c1);
}
TITLE_FUNCTION(0x821122a8, GfxSetColorConstants);

void GfxSetLightingConstants(Guest& g, FloatPtr vector) {
    // A null vector uploads 0, 0, 0, 1. The vertex and pixel registers receive the same value.
    float v[4] = {0, 0, 0, 1};
    if (vector)
        for (int i = 0; i < 4; ++i) v[i] = vector[i];
    UploadRegister(g, false, 48, v);
    UploadRegister(g, true, 30, v);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetLightingConstants);

void GfxSetVertexConstantMode(Guest& g, uint8_t enable) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    // Compares the raw byte and sends nothing when it is unchanged, so a new auxVector does not
    // reach the register through a repeated call.
    if (enable == d->auxEnabled) return;
    d->auxEnabled = enable;
    float v[4] = {0, 0, 0, 0};
    // A nonzero auxSuppress uploads zeros, although the mode is still recorded as on.
    if (enable && float(d->auxSuppress) == 0.0f)
        for (int i = 0; i < 4; ++i) v[i] = d->auxVector[i];
    UploadRegister(g, false, 20, v);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetVertexConstantMode);

void GfxUnprojectScreenPoint(Guest& g, FloatPtr out, FloatPtr p) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    const float z = p[2];
    StackBuffer q(g, 16);
    FloatPtr qv(q.address());
    // Multiplying by the depth undoes the perspective divide before the inverse projection.
    qv[0] = float(p[0]) * z;
    qv[1] = float(p[1]) * z;
    qv[2] = z;
    Vec3InverseTransform(g, out, MatrixPtr(FieldOf(d, offsetof(GraphicsDevice, projection))), qv);
    // The depth is set directly rather than taken from the inverse projection: an input depth of
    // 10 gives -10 in view space.
    out[2] = -z;
    StackBuffer copy(g, 16);
    FloatPtr cv(copy.address());
    // The second transform writes to out, so its input is copied to a separate buffer first.
    for (int i = 0; i < 3; ++i) cv[i] = float(out[i]);
    Vec3InverseTransform(g, out, MatrixPtr(FieldOf(d, offsetof(GraphicsDevice, view))), cv);
}
TITLE_FUNCTION_SYNTHETIC(GfxUnprojectScreenPoint);

void GfxUpdateDerivedConstants(Guest& g) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    // Without a perspective projection the earlier derived values stay as they are.
    if (!d->perspective) return;
    const float k = LoadF32(gfx_data::kAxisSign);
    const float depth = LoadF32(gfx_data::kCornerDepth);
    // The corners run around the rectangle, so each corner and the next one, with the last
    // wrapping to the first, share an edge. The plane loop below relies on this order.
    const float points[4][2] = {{k, k}, {k, 1}, {1, 1}, {1, k}};
    StackBuffer scratch(g, 16 * 6);
    // Slot 4 holds the input of each transform and slot 5 its result, both in guest memory.
    auto vec = [&](int i) { return FloatPtr(scratch.address() + 16 * i); };
    float corners[4][3];
    for (int c = 0; c < 4; ++c) {
        vec(4)[0] = points[c][0];
        vec(4)[1] = points[c][1];
        vec(4)[2] = depth;
        GfxUnprojectScreenPoint(g, vec(5), vec(4));
        for (int i = 0; i < 3; ++i) corners[c][i] = vec(5)[i];
    }
    const MatrixPtr view(FieldOf(d, offsetof(GraphicsDevice, view)));
    for (int i = 0; i < 3; ++i) vec(4)[i] = 0.0f;
    // The view origin taken back through the view transform is the camera position in world space.
    // It fills elements 0 to 2.
    Vec3InverseTransform(g, vec(5), view, vec(4));
    float eye[3];
    for (int i = 0; i < 3; ++i) d->derivedConstants[i] = eye[i] = vec(5)[i];
    auto store_normalised = [&](int at, const float(&n)[3]) {
        const float inv = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i) d->derivedConstants[at + i] = n[i] * inv;
    };
    for (int c = 0; c < 4; ++c) {
        const float* a = corners[c];
        const float* b = corners[(c + 1) % 4];
        const float u[3] = {eye[0] - a[0], eye[1] - a[1], eye[2] - a[2]};
        const float v[3] = {eye[0] - b[0], eye[1] - b[1], eye[2] - b[2]};
        // The cross product of the two lines from the corners to the eye is perpendicular to the
        // side plane through all three points. Swapping the factors would flip every normal. The
        // four normals fill elements 3 to 14.
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        store_normalised(3 + 3 * c, n);
    }
    // The other two elements are still zero from the eye step, so only the z axis is transformed.
    // The unit direction fills elements 15 to 17.
    vec(4)[2] = k;
    Vec3TransformNormal(g, vec(5), view, vec(4));
    const float dir[3] = {vec(5)[0], vec(5)[1], vec(5)[2]};
    store_normalised(15, dir);
}
TITLE_FUNCTION_SYNTHETIC(GfxUpdateDerivedConstants);

void GfxClearConstantShadows(Guest&) {
    // Each register takes 16 bytes, so this clears 2048 bytes and the vertex block 4096. Nothing
    // is sent to the platform.
    std::memset(GuestToHost(gfx_data::kPixelConstantShadow), 0, kPixelConstantRegisters * 16);
    std::memset(GuestToHost(gfx_data::kVertexConstantShadow), 0, kVertexConstantRegisters * 16);
}
TITLE_FUNCTION_SYNTHETIC(GfxClearConstantShadows);

}  // namespace title
