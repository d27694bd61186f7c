/*
 * Checks the camera node from its first state through projection building to the ownership of its
 * effect's parameter. The fixture publishes a graphics device through the title's global pointer,
 * and its leftHanded byte selects which of two depth conventions a projection follows. Expected
 * matrices are worked out here in single precision and compared exactly, in both conventions. The
 * effect and its parameter are fakes with guest function tables, so the title's virtual calls land
 * in functions of this test, which mark the view or count deletions in a global map.
 */
#include "generated/default/models/camera_node.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "generated/default/core/alloc.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/models/models_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using CameraMatrix = std::array<float, 16>;

// A camera effect and its parameter as far as a camera node sees them: the
// parameter counts its deletions (and keeps its memory, so that a second
// one is seen rather than undefined), the effect writes a mark into the view.
struct CameraFakeParameter {
    be<uint32_t> vtable;
};
// Attaching reads the parameter from here into the node's root and writes the node's address back
// into the last word.
struct CameraFakeEffect {
    be<uint32_t> vtable;
    be<uint32_t> parameter;
    be<uint32_t> node;
};

// Global because the fake functions are called through guest tables and have no fixture to reach.
// It is keyed by the parameter's guest address and has to be cleared between cases.
std::map<uint32_t, int> g_camera_parameter_deletes;

uint32_t CameraFakeParameterDelete(Guest&, uint32_t parameter, uint32_t) {
    ++g_camera_parameter_deletes[parameter];
    return parameter;
}
TITLE_FUNCTION_SYNTHETIC(CameraFakeParameterDelete);

// The effect's deleting destructor: like every camera effect it leaves its parameter alone.
uint32_t CameraFakeEffectDelete(Guest& g, uint32_t effect, uint32_t flags) {
    // Bit 0 of the flags asks for the memory to be released too; without it the object stays
    // allocated.
    if (flags & 1) FreeTracked(g, effect);
    return effect;
}
TITLE_FUNCTION_SYNTHETIC(CameraFakeEffectDelete);

uint32_t CameraFakeEffectUpdate(Guest&, uint32_t, MatrixPtr view, float step) {
    // The mark depends on the step, so a result of 42 proves both that this view was passed and
    // that the step was one.
    view->m[12] = 42.0f * step;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(CameraFakeEffectUpdate);

class CameraNodes : public test::GuestFixture {
  protected:
    CameraNodes() {
        g_camera_parameter_deletes.clear();
        device_ = New<GraphicsDevice>();
        Store32(gfx_data::kGraphicsDevicePointer, device_.address());
        // Function tables as the title's code indexes them: deletion in slot 0 and, for the effect
        // only, the update in the next word.
        parameter_table_ = Alloc(4);
        Store32(parameter_table_, GuestAddressOf<&CameraFakeParameterDelete>());
        effect_table_ = Alloc(8);
        Store32(effect_table_, GuestAddressOf<&CameraFakeEffectDelete>());
        Store32(effect_table_ + 4, GuestAddressOf<&CameraFakeEffectUpdate>());
    }
    ~CameraNodes() override {
        // Runs after every test here, also those that never asked for the table.
        DestroyNodeTreeTable(guest());
        Store32(gfx_data::kGraphicsDevicePointer, 0);
    }
    NodeTreePtr NewNode() { return ConstructNodeTree(guest(), New<NodeTree>()); }
    GuestPtr<CameraFakeParameter> NewParameter() {
        auto p = New<CameraFakeParameter>();
        p->vtable = parameter_table_;
        return p;
    }
    GuestPtr<CameraFakeEffect> NewEffect(uint32_t parameter) {
        // Tracked memory, to match the FreeTracked in the fake's deletion and at the end of the
        // attachment test. The parameter needs none, as its deletion only counts.
        GuestPtr<CameraFakeEffect> e(AllocTracked(guest(), sizeof(CameraFakeEffect)));
        e->vtable = effect_table_;
        e->parameter = parameter;
        e->node = 0u;
        return e;
    }
    static CameraMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
    static CameraMatrix Projection(NodeTreePtr node) { return LoadMatrix(node.At(&NodeTree::projection)); }

    GuestPtr<GraphicsDevice> device_;
    uint32_t parameter_table_ = 0, effect_table_ = 0;
};

TEST_F(CameraNodes, ANewNodeIsAPerspectiveCameraWithIdentityViewAndNoEffect) {
    NodeTreePtr node = NewNode();
    EXPECT_EQ(uint32_t(node->controller), 0u);
    EXPECT_EQ(LoadMatrix(node.At(&NodeTree::view)), Identity());
    EXPECT_EQ(LoadMatrix(node.At(&NodeTree::spare)), Identity());
    const std::array<float, 9> axes{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(float(node->axes[i]), axes[i]);
    EXPECT_EQ(node->changed, 1);
    EXPECT_EQ(node->perspective, 1);
    // The expected defaults are read from the title's data rather than written as numbers, so the
    // test checks which constant goes into which field.
    EXPECT_EQ(float(node->zoom), LoadF32(models_data::kCameraXScale));
    EXPECT_EQ(float(node->aspect), LoadF32(models_data::kCameraAspect));
    EXPECT_EQ(float(node->near_distance), LoadF32(models_data::kCameraNear));
    EXPECT_EQ(float(node->far_distance), LoadF32(models_data::kCameraFar));
    EXPECT_EQ(uint32_t(node->root.flags), 2u);
    EXPECT_EQ(uint32_t(node->root.controller), 0u);
    DestroyNodeTree(guest(), node);
}

TEST_F(CameraNodes, PerspectiveProjectionsMatchSinglePrecisionInBothDepthConventions) {
    struct Case {
        float s, a, n, f;
    };
    // The second case has its near distance beyond the far one and the third a negative near
    // distance. Neither is refused: only equal distances are degenerate.
    const Case cases[] = {
        {1.0f, 1.77777779f, 0.5f, 1000.0f}, {2.5f, 0.75f, 10.0f, 3.0f}, {0.3f, 1.1f, -1.0f, 1.0f}};
    for (uint8_t depth : {uint8_t(1), uint8_t(0)}) {
        device_->leftHanded = depth;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "depth " << int(depth) << " s " << c.s << " n " << c.n);
            NodeTreePtr node = NewNode();
            node->zoom = c.s, node->aspect = c.a, node->near_distance = c.n, node->far_distance = c.f;
            // Starts as the other kind, so the check after the build shows that building a
            // perspective view sets the flag.
            node->perspective = 0;
            BuildViewFrame(guest(), node);
            CameraMatrix expected = Identity();
            // Volatile rounds every step to a float, as the exact comparison requires. For near -1
            // and far 1 with the flag set, d is 2 and zz is 0.5, so element 14 becomes 0.5.
            volatile float d = depth ? c.f - c.n : c.n - c.f;
            volatile float zz = c.f / d;
            volatile float y = c.s * c.a;
            expected[0] = c.s;
            expected[5] = y;
            expected[10] = zz;
            expected[11] = depth ? 1.0f : -1.0f;
            expected[14] = -(c.n * zz);
            expected[15] = 0.0f;
            EXPECT_EQ(Projection(node), expected);
            EXPECT_EQ(node->perspective, 1);
            DestroyNodeTree(guest(), node);
        }
    }
}

TEST_F(CameraNodes, OrthographicProjectionsMatchSinglePrecisionInBothDepthConventions) {
    struct Case {
        float w, h, n, f;
    };
    const Case cases[] = {{640.0f, 480.0f, 0.0f, 1.0f}, {3.0f, 7.0f, 1.0f, 3.0f}, {2.0f, 0.1f, 5.0f, -5.0f}};
    for (uint8_t depth : {uint8_t(1), uint8_t(0)}) {
        device_->leftHanded = depth;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "depth " << int(depth) << " w " << c.w << " n " << c.n);
            NodeTreePtr node = NewNode();
            SetCameraOrthographic(guest(), node, c.w, c.h, c.n, c.f);
            // The scale comes from the title's data; each axis is that scale divided by the width
            // or the height.
            const float k = LoadF32(models_data::kOrthographicScale);
            CameraMatrix expected{};
            volatile float d = depth ? c.f - c.n : c.n - c.f;
            volatile float x = k / c.w, y = k / c.h, zz = 1.0f / d, shift = c.n / d;
            expected[0] = x;
            expected[5] = y;
            expected[10] = zz;
            // Both branches give the same number, since d changes sign with the convention: for
            // near 1 and far 3 it is -(1 / 2) or 1 / -2, both -0.5. Of the whole matrix only
            // element 10 changes sign.
            expected[14] = depth ? -shift : shift;
            expected[15] = 1.0f;
            EXPECT_EQ(Projection(node), expected);
            EXPECT_EQ(node->perspective, 0);
            EXPECT_EQ(float(node->ortho_width), c.w);
            EXPECT_EQ(float(node->ortho_height), c.h);
            DestroyNodeTree(guest(), node);
        }
    }
    // The same as fixed numbers, independent of the formula above: near 1 and far 3 make d = -2,
    // so elements 10 and 14 are 1 / -2 = -0.5.
    device_->leftHanded = 0;
    NodeTreePtr node = NewNode();
    SetCameraOrthographic(guest(), node, 4.0f, 4.0f, 1.0f, 3.0f);
    EXPECT_EQ(Projection(node)[10], -0.5f);
    EXPECT_EQ(Projection(node)[14], -0.5f);
    BuildViewFrame(guest(), node);
    EXPECT_EQ(node->perspective, 1) << "the next perspective build makes it a perspective camera again";
    DestroyNodeTree(guest(), node);
}

TEST_F(CameraNodes, ADegenerateVolumeGivesTheIdentityAndAReportAndChangesNothingElse) {
    struct Case {
        const char* what;
        bool orthographic;
        float w, h, n, f;
    };
    // Each case makes one divisor zero: the depth range, the width or the height. The negative
    // zero must be caught like the positive one. The perspective case leaves its width and height
    // at 0 because that build takes its volume from the node's own fields.
    const Case cases[] = {
        {"perspective, near = far", false, 0, 0, 2.0f, 2.0f},
        {"orthographic, near = far", true, 4.0f, 3.0f, 2.0f, 2.0f},
        {"orthographic, width 0", true, 0.0f, 3.0f, 0.0f, 1.0f},
        {"orthographic, height 0", true, 4.0f, -0.0f, 0.0f, 1.0f},
    };
    for (uint8_t depth : {uint8_t(1), uint8_t(0)}) {
        device_->leftHanded = depth;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            NodeTreePtr node = NewNode();
            node->near_distance = c.n, node->far_distance = c.f;
            // Sizes that no case passes in, so a refused call that had already stored its
            // arguments would be noticed.
            node->ortho_width = 9.0f, node->ortho_height = 8.0f;
            const uint8_t kind = c.orthographic ? 1 : 0;  // the other kind, kept
            node->perspective = kind;
            ClearReports();
            if (c.orthographic) {
                SetCameraOrthographic(guest(), node, c.w, c.h, c.n, c.f);
            } else {
                BuildViewFrame(guest(), node);
            }
            EXPECT_EQ(Projection(node), Identity());
            EXPECT_EQ(ReportCount(), 1u);
            EXPECT_EQ(node->perspective, kind);
            EXPECT_EQ(float(node->ortho_width), 9.0f);
            EXPECT_EQ(float(node->ortho_height), 8.0f);
            DestroyNodeTree(guest(), node);
        }
    }
}

TEST_F(CameraNodes, TheAttachedEffectWritesTheViewAndWithoutOneNothingChanges) {
    NodeTreePtr node = NewNode();
    // With no effect attached the update must return without touching the view.
    UpdateAttachedController(guest(), node);
    EXPECT_EQ(LoadMatrix(node.At(&NodeTree::view)), Identity());
    auto parameter = NewParameter();
    auto effect = NewEffect(parameter.address());
    AttachNodeTreeEffect(guest(), node, effect.address());
    EXPECT_EQ(uint32_t(node->controller), effect.address());
    EXPECT_EQ(uint32_t(node->root.controller), parameter.address());
    EXPECT_EQ(uint32_t(effect->node), node.address());
    UpdateAttachedController(guest(), node);
    EXPECT_EQ(float(node->view.m[12]), 42.0f) << "called with the view and a step of one";
    DestroyNodeTree(guest(), node);
    // The node does not own its effect, so the test releases the effect itself once the node is
    // gone.
    FreeTracked(guest(), effect.address());
}

TEST_F(CameraNodes, ACamerasParameterIsFreedOnceWhateverOwnsIt) {
    struct Case {
        const char* what;
        bool attached;
        bool detached;
    };
    for (const Case& c : {Case{"attached: the effect side deletes it", true, false},
                          Case{"attached and detached again: the effect side deletes it", true, true},
                          Case{"no effect: the node's root owns it", false, false}}) {
        SCOPED_TRACE(c.what);
        // The counts outlive a pass of the loop, so each case starts from none.
        g_camera_parameter_deletes.clear();
        GuestPtr<NodeTreeTable> table = GetNodeTreeTable(guest());
        // Made through the table, so that clearing the table below destroys this node as well.
        NodeTreePtr node(CreateNodeTree(guest(), table));
        ASSERT_TRUE(node);
        auto parameter = NewParameter();
        if (c.attached) {
            auto effect = NewEffect(parameter.address());
            // Enters the effect as the table's only slot object, so the clearing has both the node
            // and its effect to deal with.
            Store32(PtrArrayGet(guest(), table.At(&NodeTreeTable::slot_objects), 0), effect.address());
            table->slot_object_count = 1u;
            AttachNodeTreeEffect(guest(), node, effect.address());
            // Attaching 0 detaches. The parameter must then still not count as the node's own.
            if (c.detached) AttachNodeTreeEffect(guest(), node, 0);
            // The effect side gives its parameter back and leaves the node's word as it is.
            CallVirtual(guest(), parameter.address(), 0, 1u);
        } else {
            // Placed in the root directly, with no effect ever attached: this is the one case
            // where destroying the node has to delete the parameter.
            node->root.controller = parameter.address();
        }
        ClearNodeTreeTable(guest(), table);
        // In the attached cases the one deletion is the call made above and clearing must add
        // none; without an effect, clearing must make it. A count of 0 would be a leak and 2 a
        // double deletion.
        EXPECT_EQ(g_camera_parameter_deletes[parameter.address()], 1);
    }
}

}  // namespace
