#pragma once
// Camera controllers over a scripted pad 0: the pad reads are patched in the
// function lookup table, the pad table holds one pad object, and a camera node
// with identity axes and view takes the controller.

#include <cmath>
#include <cstring>

#include "generated/default/models/camera_node.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/camera_controller_internal.h"
#include "generated/default/render/camera_data.h"
#include "runtime/memory/guest_layout.h"
#include "tests/core/zip_fixture.h"
#include "tests/support/function_patch.h"

namespace test {

struct ScriptedCameraPad {
    float sticks[4] = {};  // left x, left y, right x, right y
    bool down[8] = {};
};
inline ScriptedCameraPad camera_pad;

namespace camera_pad_fakes {
inline float LeftX(Guest&, uint32_t, float) { return camera_pad.sticks[0]; }
inline float LeftY(Guest&, uint32_t, float) { return camera_pad.sticks[1]; }
inline float RightX(Guest&, uint32_t, float) { return camera_pad.sticks[2]; }
inline float RightY(Guest&, uint32_t, float) { return camera_pad.sticks[3]; }
inline uint32_t Down(Guest&, uint32_t, int32_t channel) {
    return channel >= 0 && channel < 8 && camera_pad.down[channel] ? 1 : 0;
}
}  // namespace camera_pad_fakes

class CameraFixture : public GameFolderFixture {
  protected:
    CameraFixture() {
        using namespace title;
        camera_pad = {};
        Patch(kPadLeftStickXEntry, &TranslatedEntry<&camera_pad_fakes::LeftX>);
        Patch(kPadLeftStickYEntry, &TranslatedEntry<&camera_pad_fakes::LeftY>);
        Patch(kPadRightStickXEntry, &TranslatedEntry<&camera_pad_fakes::RightX>);
        Patch(kPadRightStickYEntry, &TranslatedEntry<&camera_pad_fakes::RightY>);
        Patch(kIsPadChannelDownEntry, &TranslatedEntry<&camera_pad_fakes::Down>);
        Store32(camera_data::kPadTable, Alloc(88));
        title::MatchCameraSnapDone() = 0;
    }

    void Patch(uint32_t address, PPCFunc* fn) {
        using namespace tern::memory;
        test::PatchFunction(base(), address, fn);
    }

    title::NodeTreePtr NewNode() {
        auto node = New<title::NodeTree>();
        std::memset(node.get(), 0, sizeof(title::NodeTree));
        for (int i = 0; i < 3; ++i) node->axes[4 * i] = 1.0f;
        SetIdentity(node.At(&title::NodeTree::view));
        return node;
    }
    static void SetIdentity(title::MatrixPtr m) {
        for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    // A bound controller of `kind`, updated once so that its ramp object exists.
    template <class T>
    GuestPtr<T> Bound(GuestPtr<T> c) {
        title::AttachNodeTreeEffect(guest(), NewNode(), c.address());
        return c;
    }
    uint32_t Update(uint32_t controller) {
        auto node = title::NodeTreePtr(Load32(controller + 8));
        return title::CallVirtual<uint32_t>(guest(), controller, title::kCameraControllerUpdate,
                                            node.At(&title::NodeTree::view), 1.0f);
    }
    title::NodeTreePtr NodeOf(uint32_t controller) { return title::NodeTreePtr(Load32(controller + 8)); }
};

}  // namespace test
