#pragma once
// A guest world with the platform device made from the current video mode and
// the graphics device created over it.

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "runtime/kernel/video_mode.h"
#include "tests/support/guest_fixture.h"

namespace test {

class GfxDeviceFixture : public GuestFixture {
  protected:
    GfxDeviceFixture() {
        title::pgl::TheRecorder().Reset();
        tern::kernel::SetVideoMode({});
        display_ = Alloc(8);
        title::QueryVideoMode(guest(), display_);
        EXPECT_EQ(title::CreatePlatformDevice(guest(), display_), 1);
        title::GfxCreateDevice(guest(), 0);
        device_ = title::TheGraphicsDevice();
    }
    ~GfxDeviceFixture() override {
        if (title::TheGraphicsDevice()) title::DestroyGraphicsDevice(guest());
        tern::kernel::SetVideoMode({});
    }
    title::pgl::Recorder& recorder() { return title::pgl::TheRecorder(); }
    // The constant uploads logged since the last ClearLog, in order.
    std::vector<title::pgl::Command> Uploads() const {
        std::vector<title::pgl::Command> out;
        for (auto& c : title::pgl::TheRecorder().Commands()) {
            if (c.op == title::pgl::Op::kSetVertexShaderConstants ||
                c.op == title::pgl::Op::kSetPixelShaderConstants)
                out.push_back(c);
        }
        return out;
    }
    // A guest matrix of 16 floats.
    title::MatrixPtr Matrix(std::initializer_list<float> values) {
        title::MatrixPtr m(Alloc(64));
        int i = 0;
        for (float v : values) m->m[i++] = v;
        return m;
    }

    uint32_t display_ = 0;
    title::GraphicsDevicePtr device_;
};

}  // namespace test
