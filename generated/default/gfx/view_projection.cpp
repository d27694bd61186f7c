/*
 * Builds projection and view matrices in the graphics device and copies them to vertex shader
 * constants. Each setter writes the device's matrix first and then uploads it, ending with an
 * update of the derived constants. Setting a view also stores two inverses, one of the full view
 * and one of its rotation alone. Matrices use row vectors, with the translation in elements 12 to
 * 14, and the device's leftHanded flag selects the signs. The orthographic size recorded with a
 * projection later serves as the default size of the 2D view.
 */
#include "generated/default/gfx/view_projection.h"

#include <cmath>

#include "generated/default/core/assert.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/shader_constants.h"

namespace title {
namespace {

MatrixPtr DeviceMatrix(GraphicsDevicePtr d, size_t offset) {
    return MatrixPtr(d.address() + uint32_t(offset));
}
MatrixPtr Projection(GraphicsDevicePtr d) { return DeviceMatrix(d, offsetof(GraphicsDevice, projection)); }
MatrixPtr View(GraphicsDevicePtr d) { return DeviceMatrix(d, offsetof(GraphicsDevice, view)); }

// A volume with no extent gets the identity, reported and not uploaded.
bool RefuseDegenerate(Guest& g, GraphicsDevicePtr d, float w, float h, float n, float f) {
    if (!(n == f || w == 0.0f || h == 0.0f)) return false;
    MatrixInit(g, Projection(d), MatrixModeIdentity);
    AssertMsgValue(g, 0, gfx_data::kDegenerateProjectionMessage);
    return true;
}

void UploadProjection(Guest& g, GraphicsDevicePtr d, uint8_t perspective) {
    d->perspective = perspective;
    GfxSetVertexShaderConstants(g, 8, Projection(d).address(), 4);
    GfxUpdateDerivedConstants(g);
}

void StoreRotationInverse(Guest& g, GraphicsDevicePtr d) {
    MatrixPtr rotation = DeviceMatrix(d, offsetof(GraphicsDevice, viewRotationInverse));
    for (int i = 0; i < 16; ++i) rotation->m[i] = float(d->view.m[i]);
    for (int i = 12; i < 15; ++i) rotation->m[i] = 0.0f;
    // The conversion reads from a copy because its destination is the rotation matrix itself; its
    // input must not change while the result is written.
    StackBuffer copy(g, sizeof(Matrix44));
    for (int i = 0; i < 16; ++i) MatrixPtr(copy.address())->m[i] = float(rotation->m[i]);
    ConvertMatrixParams(g, rotation, MatrixPtr(copy.address()));
}

void UploadView(Guest& g, GraphicsDevicePtr d) {
    GfxSetVertexShaderConstants(g, 4, View(d).address(), 4);
    MatrixPtr inverse = DeviceMatrix(d, offsetof(GraphicsDevice, viewInverse));
    ConvertMatrixParams(g, inverse, View(d));
    GfxSetVertexShaderConstants(g, 53, inverse.address(), 4);
    GfxUpdateDerivedConstants(g);
}

}  // namespace

void GfxSetPerspectiveProjection(Guest& g, float w, float h, float n, float f) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    if (RefuseDegenerate(g, d, w, h, n, f)) return;
    const float k = LoadF32(gfx_data::kProjectionScale);
    const float depth = n - f;
    std::array<float, 16> m{};
    m[0] = (k * n) / w;
    m[5] = (k * n) / h;
    // Handedness flips the sign: with planes at 1 and 101 this is 1.01 for a left-handed device
    // and -1.01 for a right-handed one.
    m[10] = d->leftHanded ? f / (f - n) : f / depth;
    m[11] = d->leftHanded ? 1.0f : LoadF32(gfx_data::kAxisSign);
    m[14] = ((n / depth) * f) * k;
    StoreMatrix(Projection(d), m);
    UploadProjection(g, d, 1);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetPerspectiveProjection);

void GfxSetFrustumProjection(Guest& g, float w, float h, float n, float f) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    if (RefuseDegenerate(g, d, w, h, n, f)) return;
    // GfxSetDefaultView falls back to this size when it is given 0. It is recorded after the
    // refusal test, so a refused volume leaves the old size.
    d->orthoWidth = w;
    d->orthoHeight = h;
    const float k = LoadF32(gfx_data::kProjectionScale);
    std::array<float, 16> m{};
    m[0] = k / w;
    m[5] = k / h;
    // With the offset in element 14, depth runs from 0 at the near plane to 1 at the far one. For
    // planes at 1 and 11, left-handed, the pair is 0.1 and -0.1: z = 1 gives 0 and z = 11 gives 1.
    // Right-handed, both are -0.1 and z runs from -1 to -11.
    m[10] = d->leftHanded ? 1.0f / (f - n) : 1.0f / (n - f);
    m[14] = d->leftHanded ? -(n / (f - n)) : n / (n - f);
    m[15] = 1.0f;
    StoreMatrix(Projection(d), m);
    UploadProjection(g, d, 0);
}
TITLE_FUNCTION(0x821136e8, GfxSetFrustumProjection);

void GfxSetProjectionMatrix(Guest& g, MatrixPtr m, uint8_t is_perspective) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    StoreMatrix(Projection(d), LoadMatrix(m));
    UploadProjection(g, d, is_perspective);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetProjectionMatrix);

void GfxSetProjectionFromCamera(Guest& g, NodeTreePtr camera) {
    GfxSetProjectionMatrix(g, camera.At(&NodeTree::projection), camera->perspective);
}
TITLE_FUNCTION(0x82113da0, GfxSetProjectionFromCamera);

void GfxSetViewMatrix(Guest& g, MatrixPtr m) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    StoreMatrix(View(d), LoadMatrix(m ? m : DeviceMatrix(d, offsetof(GraphicsDevice, defaultView))));
    StoreRotationInverse(g, d);
    UploadView(g, d);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetViewMatrix);

// Builds the view from three axes. The eye and target must differ and up must not be parallel to
// the line between them, as otherwise a vector of length 0 is normalised and the matrix fills with
// NaN.
void GfxSetViewTransform(Guest& g, FloatPtr eye_in, FloatPtr target_in, FloatPtr up_in) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    float eye[3], target[3], up[3];
    for (int i = 0; i < 3; ++i) {
        eye[i] = eye_in[i];
        target[i] = target_in[i];
        up[i] = up_in[i];
    }
    auto normalise = [](float(&v)[3]) {
        const float inv = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (float& c : v) c *= inv;
    };
    auto cross = [](const float(&a)[3], const float(&b)[3], float(&out)[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    float z[3], x[3], y[3];
    for (int i = 0; i < 3; ++i) z[i] = d->leftHanded ? target[i] - eye[i] : eye[i] - target[i];
    normalise(z);
    cross(up, z, x);
    normalise(x);
    // Needs no normalising, because z and x are already perpendicular unit vectors.
    cross(z, x, y);
    for (int r = 0; r < 3; ++r) {
        d->view.m[r * 4 + 0] = x[r];
        d->view.m[r * 4 + 1] = y[r];
        d->view.m[r * 4 + 2] = z[r];
        d->view.m[r * 4 + 3] = 0.0f;
    }
    // Can run before the translation is written, since it clears those three elements in its own
    // copy.
    StoreRotationInverse(g, d);
    auto dot = [&](const float(&a)[3]) { return a[0] * eye[0] + a[1] * eye[1] + a[2] * eye[2]; };
    // Places the eye at the origin of view space. Right-handed, with the eye at (0, 0, 5), the
    // target at the origin and up (0, 1, 0), the axes are the unit axes and element 14 becomes -5.
    d->view.m[12] = -dot(x);
    d->view.m[13] = -dot(y);
    d->view.m[14] = -dot(z);
    d->view.m[15] = 1.0f;
    UploadView(g, d);
}
TITLE_FUNCTION_SYNTHETIC(GfxSetViewTransform);

void GfxSetDefaultView(Guest& g, int32_t width, int32_t height) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    if (d->perspective) ReportDeviceFault(g, kFaultDefaultViewUnderPerspective);
    // The conversion drops any fraction: a recorded width of 640.5 becomes 640.
    if (width == 0) width = int32_t(float(d->orthoWidth));
    if (height == 0) height = int32_t(float(d->orthoHeight));
    const float s = LoadF32(gfx_data::kScreenScale);
    const float axis = LoadF32(gfx_data::kAxisSign);
    StackBuffer vectors(g, 48);
    FloatPtr eye(vectors.address()), target(vectors.address() + 16), up(vectors.address() + 32);
    // Eye and target share x and y, so the view looks straight along the z axis and only shifts
    // the picture.
    eye[0] = target[0] = s * float(width);
    eye[1] = target[1] = s * float(height);
    eye[2] = d->leftHanded ? 1.0f : axis;
    target[2] = 0.0f;
    up[0] = 0.0f;
    up[1] = axis;
    up[2] = 0.0f;
    GfxSetViewTransform(g, eye, target, up);
}
TITLE_FUNCTION(0x82113c90, GfxSetDefaultView);

}  // namespace title
