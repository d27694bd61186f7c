#pragma once
// The graphics device of GfxDeviceFixture with its display state set, the
// graphics lock held by the test thread, and helpers that build draw
// descriptions over shader records made from small blobs.

#include <vector>

#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/shader_record.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "tests/gfx/gfx_device_fixture.h"
#include "tests/support/gfx_test_effect.h"

namespace test {

class GfxDrawFixture : public GfxDeviceFixture {
  protected:
    GfxDrawFixture() {
        title::InitGraphicsDeviceState(guest(), 1280, 720, 1);
        title::GfxAcquireDevice(guest());
        recorder().ClearLog();
        ClearReports();
    }
    ~GfxDrawFixture() override {
        if (title::GraphicsLockHeld()) title::GfxReleaseDevice(guest());
    }

    // A record holding a platform shader of the kind (nonzero: vertex).
    GuestPtr<title::ShaderRecord> Shader(uint32_t kind) {
        auto record = New<title::ShaderRecord>();
        const uint32_t blob = GuestText("compiled shader");
        const uint32_t device = title::ThePlatformDevice();
        if (kind)
            record->vertexShader = title::pgl::CreateVertexShader(guest(), device, blob, 15);
        else
            record->pixelShader = title::pgl::CreatePixelShader(guest(), device, blob, 15);
        return record;
    }
    // A description over fresh shaders, with selector 1.
    GuestPtr<title::DrawDescription> Description(uint8_t to_vertex = 0, uint8_t to_pixel = 0) {
        return Description(Shader(1).address(), Shader(0).address(), to_vertex, to_pixel);
    }
    GuestPtr<title::DrawDescription> Description(uint32_t vertex, uint32_t pixel, uint8_t to_vertex,
                                                 uint8_t to_pixel) {
        auto d = New<title::DrawDescription>();
        d->vertexShader = vertex;
        d->pixelShader = pixel;
        d->passSelector = 1;
        d->toVertex = to_vertex;
        d->toPixel = to_pixel;
        return d;
    }
    GuestPtr<GfxTestEffect> Effect() {
        auto effect = New<GfxTestEffect>();
        MakeGfxTestEffect(effect, Alloc(16));
        return effect;
    }
    void MakeCurrent(GuestPtr<title::DrawDescription> d) { device_->currentDrawDesc = d.address(); }
    size_t Count(title::pgl::Op op) const { return title::pgl::TheRecorder().Count(op); }
    // The platform calls logged since the last ClearLog, by kind.
    std::vector<title::pgl::Op> Ops() const {
        std::vector<title::pgl::Op> ops;
        for (auto& c : title::pgl::TheRecorder().Commands()) ops.push_back(c.op);
        return ops;
    }
};

}  // namespace test
