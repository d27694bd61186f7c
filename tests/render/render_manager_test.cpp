// The render manager's set-up and teardown, one frame's layer order, the frame
// view, the screen passes, controller registration and the node effect rig,
// over the recording graphics stand-in.

#include "generated/default/render/render_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/core/services_data.h"
#include "generated/default/core/system_services.h"
#include "generated/default/effects/particle_draw.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/models/camera_node.h"
#include "generated/default/models/ramped_transform.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/camera_registration.h"
#include "generated/default/render/node_effect_rig.h"
#include "generated/default/render/render_data.h"
#include "generated/default/render/render_frame.h"
#include "generated/default/render/render_layer.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_object.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/render/screen_pass.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/sdk/gfx/pgl_types.h"
#include "generated/default/sound/voice_statics.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/video_mode.h"
#include "tests/support/gfx_test_effect.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/shared_word.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;
using namespace title::render_manager_data;

// One draw a probe saw: layer, pass, target index (-1 default, 0..4 the
// manager's), alpha blending on.
using ProbeDraw = std::tuple<int32_t, uint32_t, int32_t, bool>;
std::vector<ProbeDraw> g_manager_draws;
// StartManager sets this, and the probes compare the device's current target with this manager's
// five. A probe must not draw before it is set.
RenderManagerPtr g_manager_probed;

// Turns the device's current target into a small number that can be written in a table of expected
// draws. A target that is neither the default nor one of the manager's gives 99, which matches no
// expected entry and so fails the comparison.
int32_t ProbeTargetIndex() {
    const uint32_t current = TheGraphicsDevice()->currentRenderTarget;
    if (current == 0) return -1;
    for (int32_t i = 0; i < 5; ++i)
        if (g_manager_probed->targets[i] == current) return i;
    return 99;
}

void ManagerProbeRender(Guest&, RenderObjectPtr object, uint32_t pass) {
    // Blending is read at the moment of the draw, because the frame switches it on and off between
    // layers and the state afterwards would tell nothing.
    const bool blend = (uint32_t(TheGraphicsDevice()->renderFlags) & kRenderFlagAlphaBlend) != 0;
    g_manager_draws.emplace_back(int32_t(object->layer), pass, ProbeTargetIndex(), blend);
}
TITLE_FUNCTION_SYNTHETIC(ManagerProbeRender);

// Replaces DrawParticles during a test. It logs -2 where a layer number would stand, so its place
// among the layers can be checked in the same list.
void ManagerProbeTimedObjects(Guest&) {
    const bool blend = (uint32_t(TheGraphicsDevice()->renderFlags) & kRenderFlagAlphaBlend) != 0;
    g_manager_draws.emplace_back(-2, 0u, ProbeTargetIndex(), blend);
}

std::atomic<int> g_manager_presents{0};
PPCFunc* g_manager_real_present = nullptr;
// Counts the call and then passes it on, so presenting still has its normal effect. The real
// function's pointer must be stored before any frame is presented.
void ManagerCountPresent(PPCContext& ctx, uint8_t* base) {
    ++g_manager_presents;
    g_manager_real_present(ctx, base);
}

// Brings up what the manager needs before it starts: an empty recorder, a video mode, the platform
// device, the services block with the display size, and the resource registry. The manager itself
// is left to each test, since some of them check its start-up and teardown.
class RenderManagerTest : public test::GuestFixture {
  protected:
    RenderManagerTest() {
        pgl::TheRecorder().Reset();
        tern::kernel::SetVideoMode({});
        const uint32_t display = Alloc(8);
        QueryVideoMode(guest(), display);
        EXPECT_EQ(CreatePlatformDevice(guest(), display), 1);
        services_ = New<SystemServices>();
        // The odd width shows how halving rounds: 1279 / 2 gives 639 for the filter targets, while
        // 720 / 2 gives 360 exactly.
        services_->display_width = 1279u;
        services_->display_height = 720u;
        Store32(services_data::kSystemServicesPointer, services_.address());
        InitResourceRegistry(guest(), 0x10000);
        g_manager_draws.clear();
        // The override returns the function it replaces, which the destructor puts back so that
        // later tests see the real one.
        timed_replaced_ = tern::runtime::OverrideFunction(GuestAddressOf<&DrawParticles>(),
                                                          &TranslatedEntry<&ManagerProbeTimedObjects>);
    }
    ~RenderManagerTest() override {
        tern::runtime::OverrideFunction(GuestAddressOf<&DrawParticles>(), timed_replaced_);
        // A test may already have destroyed its manager, which zeroes the global, so teardown runs
        // only for one that is still there.
        if (Load32(kRenderManagerGlobal) != 0)
            DestroyRenderManager(guest(), RenderManagerPtr(Load32(kRenderManagerGlobal)));
        tern::kernel::SetVideoMode({});
    }

    RenderManagerPtr StartManager() {
        RenderManagerPtr manager = GetRenderManager(guest());
        InitRenderManager(guest(), manager);
        g_manager_probed = manager;
        return manager;
    }
    RenderLayerPtr Layer(RenderManagerPtr manager, uint32_t i) { return RenderLayerPtr(manager->layers[i]); }
    GuestPtr<NodeTreeTable> Table() { return GetNodeTreeTable(guest()); }
    // A render object on layer `layer` whose render records the draw.
    RenderObjectPtr Probe(RenderManagerPtr manager, int32_t layer) {
        // One table is built on first use and shared by all the probes of a test.
        if (probe_vtable_ == 0) {
            probe_vtable_ = Alloc(32);
            Store32(probe_vtable_ + 0, GuestAddressOf<&DeleteRenderObject>());
            Store32(probe_vtable_ + 4, GuestAddressOf<&ManagerProbeRender>());
        }
        RenderObjectPtr object(AllocTracked(guest(), sizeof(RenderObject)));
        ConstructRenderObject(guest(), object);
        object->vtable = probe_vtable_;
        AttachToLayer(guest(), manager, object, layer);
        probes_.push_back(object);
        return object;
    }
    // Must run while the manager is alive, because destroying an attached object unlinks it from
    // its layer first.
    void DropProbes(RenderManagerPtr manager) {
        for (RenderObjectPtr p : probes_) DestroyRenderObject(guest(), manager, p);
        probes_.clear();
    }
    // The frame-data record of the write bank, written through the slot's lock.
    template <class Fill>
    void WriteFrameData(RenderManagerPtr manager, Fill fill) {
        RenderSlotTablePtr slots(manager->slot_table);
        GuestPtr<RenderManagerFrameData> data(
            LockRenderSlotForWrite(guest(), slots, manager->frame_data_handle));
        // On a null record the macro returns from this helper only, before the fill runs, and the
        // calling test carries on with a recorded failure.
        ASSERT_TRUE(data);
        fill(data);
        UnlockRenderSlotWrite(guest(), slots, manager->frame_data_handle);
    }
    // Makes the bank just written the one the render thread reads.
    void HandOver(RenderManagerPtr manager) {
        RenderSlotTablePtr slots(manager->slot_table);
        // The bank number has to be saved before the advance, which moves write_bank on. The read
        // bank is then stepped until it reaches the saved number.
        const uint32_t written = slots->write_bank;
        AdvanceWriteBank(guest(), slots);
        while (uint32_t(slots->read_bank) != written) AdvanceReadBank(guest(), slots);
    }

    GuestPtr<SystemServices> services_;
    uint32_t probe_vtable_ = 0;
    std::vector<RenderObjectPtr> probes_;
    PPCFunc* timed_replaced_ = nullptr;
};

TEST_F(RenderManagerTest, StartUpMakesTargetsLayersAndRigs) {
    RenderManagerPtr manager = StartManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(Load32(kRenderManagerGlobal), manager.address());
    EXPECT_EQ(manager->initialised, 1);
    EXPECT_EQ(int32_t(manager->sweep_direction), 1);
    EXPECT_TRUE(TheDrawDescriptionLibrary()) << "the draw descriptions are made with the device";

    struct TargetCase {
        uint32_t width, height;
        const char* name;
    };
    // The position in this table is the index in the manager's targets array, and it is also the
    // number the probes log.
    const TargetCase targets[] = {{512, 512, "ScaledViewTarget"},
                                  {512, 256, "LayerOneTarget"},
                                  {1279, 720, "SceneTarget"},
                                  {639, 360, "FilterTargetA"},
                                  {639, 360, "FilterTargetB"}};
    for (uint32_t i = 0; i < 5; ++i) {
        GuestPtr<TextureResource> t(manager->targets[i]);
        ASSERT_TRUE(t) << i;
        GuestPtr<pgl::TextureBlock> texture(t->texture);
        ASSERT_TRUE(texture) << i;
        EXPECT_EQ(uint32_t(texture->width), targets[i].width) << i;
        EXPECT_EQ(uint32_t(texture->height), targets[i].height) << i;
        EXPECT_EQ(std::string(t->name), targets[i].name) << i;
    }
    for (uint32_t i = 0; i < kRenderLayerCount; ++i) {
        ASSERT_TRUE(Layer(manager, i)) << i;
        // Layers 4 and 5 start switched off; the frame view later turns on one of them according
        // to the record.
        EXPECT_EQ(Layer(manager, i)->drawn, (i == 4 || i == 5) ? 0 : 1) << i;
    }

    const int32_t kinds[] = {kFreeCameraKind, kMatchCameraKind, kFixedTiltCameraKind, kPadOrbitCameraKind};
    for (uint32_t i = 0; i < 4; ++i) {
        NodeTreePtr rig(manager->rigs[i]);
        ASSERT_TRUE(rig) << i;
        GuestPtr<CameraControllerBase> controller(rig->controller);
        ASSERT_TRUE(controller) << i;
        EXPECT_EQ(int32_t(controller->kind), kinds[i]) << i;
        // The link runs both ways: the tree names its controller and the controller names its
        // tree.
        EXPECT_EQ(uint32_t(controller->node), rig.address()) << i;
    }
    // Rig 1, the match camera, starts as the current tree and rig 0, the free camera, as the
    // alternate.
    EXPECT_EQ(uint32_t(Table()->current_tree), uint32_t(manager->rigs[1]));
    EXPECT_EQ(uint32_t(Table()->alternate_tree), uint32_t(manager->rigs[0]));
    EXPECT_EQ(uint32_t(Table()->slot_object_count), 4u);

    NodeEffectRigPtr rig(Load32(kNodeEffectRigGlobal));
    ASSERT_TRUE(rig);
    // The effect rig is bound to the orbit camera's tree and to layer 9, so both must exist before
    // it is set up.
    EXPECT_EQ(uint32_t(rig->boundTree), uint32_t(manager->rigs[3]));
    EXPECT_EQ(uint32_t(rig->layer), uint32_t(manager->layers[9]));
    EXPECT_NE(uint32_t(GuestPtr<CameraControllerBase>(NodeTreePtr(manager->rigs[3])->controller)->ramp), 0u)
        << "the orbit camera got its ramped quad";

    EXPECT_NE(uint32_t(manager->frame_data_handle), kNoRenderSlotHandle);
    EXPECT_NE(uint32_t(manager->lock), 0u);
}

TEST_F(RenderManagerTest, TheFrameDataSlotStartsZeroInEveryBank) {
    RenderManagerPtr manager = StartManager();
    RenderSlotTablePtr slots(manager->slot_table);
    for (int bank = 0; bank < 3; ++bank) {
        GuestPtr<RenderManagerFrameData> data(
            LockRenderSlotForRead(guest(), slots, manager->frame_data_handle));
        // The read lock can give null for a bank without a record. There is then nothing to
        // compare, and no unlock is made either.
        if (data) {
            EXPECT_EQ(float(data->focusSource), 0.0f);
            EXPECT_EQ(int32_t(data->chaseMode), 0);
            UnlockRenderSlotRead(guest(), slots, manager->frame_data_handle);
        }
        // Handing over moves both banks on, so the next round looks at another one.
        HandOver(manager);
    }
}

TEST_F(RenderManagerTest, TeardownFreesEverythingAndReportsALayerStillInUse) {
    // The first start-up registers the shared font once for good; a second
    // cycle must give back every block it takes.
    DestroyRenderManager(guest(), StartManager());
    // The baseline is taken after a full start and teardown, so the one lasting registration is
    // already counted in it and the second cycle has to come out even.
    const uint32_t before = heap().bytes_in_use();
    ClearReports();
    RenderManagerPtr manager = StartManager();
    DestroyRenderManager(guest(), manager);
    EXPECT_EQ(Load32(kRenderManagerGlobal), 0u);
    EXPECT_EQ(Load32(kNodeEffectRigGlobal), 0u);
    EXPECT_FALSE(TheGraphicsDevice());
    EXPECT_FALSE(TheDrawDescriptionLibrary());
    EXPECT_EQ(heap().bytes_in_use(), before) << "no block is left";

    manager = StartManager();
    RenderObjectPtr left = Probe(manager, 2);
    ClearReports();
    DestroyRenderManager(guest(), manager);
    // At least one report is required, not exactly one, and the loop then looks for the layer's
    // own message with its count of 1.
    ASSERT_GE(ReportCount(), 1u);
    bool layer_report = false;
    for (const Report& r : reports())
        layer_report |= r.text.find("destroyed with 1 objects") != std::string::npos;
    EXPECT_TRUE(layer_report);
    // The probe is only forgotten, not destroyed, since the manager that would have to unlink it
    // is gone.
    probes_.clear();
    (void)left;
}

TEST_F(RenderManagerTest, OneFrameDrawsTheLayersInTheirOrderAndTargets) {
    RenderManagerPtr manager = StartManager();
    for (int32_t layer = 0; layer < 11; ++layer) Probe(manager, layer);
    // Two hand-overs without a write leave the read bank without a record,
    // so the view keeps the flags set here and both layers draw.
    HandOver(manager);
    HandOver(manager);
    // Both flags start at 0, so without this line layers 4 and 5 would be missing from the log.
    for (uint32_t i : {4u, 5u}) Layer(manager, i)->drawn = 1;
    ClearReports();
    GfxBeginFrame(guest());
    RenderLayers(guest(), manager);
    GfxEndFrame(guest(), 0);

    // The off-screen passes keep the blending the device had; the main pass
    // switches it off around layers 4, 5 and 10 only.
    const std::vector<ProbeDraw> expected = {
        {5, 1, 0, true},   {4, 1, 0, true},   {2, 1, 0, true},  {6, 1, 0, true},    {1, 2, 1, true},
        {0, 0, -1, true},  {1, 0, -1, true},  {2, 0, -1, true}, {3, 0, -1, true},   {4, 0, -1, false},
        {5, 0, -1, false}, {-2, 0, -1, true}, {6, 0, -1, true}, {10, 0, -1, false}, {7, 0, -1, true},
        {8, 0, -1, true},  {9, 0, -1, true},
    };
    // The 17 entries fall into three groups. Layers 5, 4, 2 and 6 go to target 0 with pass 1, then
    // layer 1 to target 1 with pass 2, then all eleven layers to the default target with pass 0.
    // In the last group the timed objects come between layers 5 and 6, and layer 10 is drawn
    // before 7. As an example, {4, 0, -1, false} is layer 4 in the main pass on the default target
    // with blending off.
    EXPECT_EQ(g_manager_draws, expected);
    EXPECT_EQ(ReportCount(), 0u) << (ReportCount() ? reports()[0].text : "");
    DropProbes(manager);
}

TEST_F(RenderManagerTest, ALayerThatCouldNotBeMadeIsSkipped) {
    RenderManagerPtr manager = StartManager();
    RenderObjectPtr probe = Probe(manager, 7);
    // Zeroing the pointer imitates a layer that was never created. The address is kept because the
    // real layer still exists and still has the probe in its list.
    const uint32_t layer7 = manager->layers[7];
    manager->layers[7] = 0u;
    GfxBeginFrame(guest());
    RenderLayers(guest(), manager);
    GfxEndFrame(guest(), 0);
    for (const ProbeDraw& d : g_manager_draws) EXPECT_NE(std::get<0>(d), 7);
    // Detaching must reset the object's layer to -1 even though there is no layer to unlink it
    // from.
    DetachFromLayer(guest(), manager, probe);
    EXPECT_EQ(int32_t(probe->layer), -1);
    ClearReports();
    AttachToLayer(guest(), manager, probe, 7);
    EXPECT_EQ(ReportCount(), 1u);
    manager->layers[7] = layer7;
    // The detach above could not reach the list, so the probe's node is still linked there. It is
    // removed directly on the layer before the probe is destroyed, or the list would keep a node
    // of a deleted object.
    RenderLayerRemove(guest(), RenderLayerPtr(layer7), probe.address());
    DropProbes(manager);
}

TEST_F(RenderManagerTest, TheColourConstantIsUploadedOnlyWhenItChanges) {
    RenderManagerPtr manager = StartManager();
    GfxBeginFrame(guest());
    FloatPtr colour(Alloc(16));
    for (uint32_t i = 0; i < 4; ++i) colour[i] = 0.5f;
    // Counts are compared with an earlier count and not with fixed numbers, because other work on
    // the device may upload constants too.
    auto uploads = [] { return pgl::TheRecorder().Count(pgl::Op::kSetPixelShaderConstants); };
    const size_t start = uploads();
    SetColorConstantsIfChanged(guest(), colour);
    const size_t first = uploads();
    EXPECT_GT(first, start);
    SetColorConstantsIfChanged(guest(), colour);
    EXPECT_EQ(uploads(), first) << "the same colour again uploads nothing";
    colour[3] = std::numeric_limits<float>::quiet_NaN();
    SetColorConstantsIfChanged(guest(), colour);
    EXPECT_GT(uploads(), first) << "a NaN never matches";
    GfxEndFrame(guest(), 0);
    (void)manager;
}

TEST_F(RenderManagerTest, FrameViewPicksTheCameraFromTheRecord) {
    RenderManagerPtr manager = StartManager();
    // The match camera belongs to rig 1, the current tree after start-up. Its focus and mode
    // fields show whether a record was fed to it.
    GuestPtr<MatchCamera> match(NodeTreePtr(manager->rigs[1])->controller);
    auto listener = [] { return float(MatrixPtr(AudioListenerTransform(0))->m[0]); };
    GfxBeginFrame(guest());

    // No record in the read bank: default view, layer flags kept, no feed.
    Layer(manager, 4)->drawn = 1;
    // An arbitrary marker: if the missing record were fed to the camera after all, this value
    // would be overwritten.
    match->focus.x = 7.0f;
    UpdateFrameView(guest(), manager);
    EXPECT_EQ(Layer(manager, 4)->drawn, 1);
    EXPECT_EQ(Layer(manager, 5)->drawn, 0);
    EXPECT_EQ(float(match->focus.x), 7.0f);
    EXPECT_NE(listener(), 0.0f) << "the listener gets the view";

    // Explicit camera, alternate flag clear: the record's view, layer 5 drawn.
    WriteFrameData(manager, [](GuestPtr<RenderManagerFrameData> d) {
        d->explicitCamera = 1;
        d->keepView = 1;
        // The indices divisible by 5 are 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix. The
        // view becomes a scale by 2, so a 2 in m[0] identifies it on the device and at the
        // listener.
        for (int i = 0; i < 16; ++i) d->view.m[i] = (i % 5 == 0) ? 2.0f : 0.0f;
        for (int i = 0; i < 16; ++i) d->projection.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    });
    HandOver(manager);
    UpdateFrameView(guest(), manager);
    EXPECT_EQ(float(TheGraphicsDevice()->view.m[0]), 2.0f);
    // The two layers exclude each other here: layer 4, set by hand above, is switched off and
    // layer 5 is switched on.
    EXPECT_EQ(Layer(manager, 4)->drawn, 0);
    EXPECT_EQ(Layer(manager, 5)->drawn, 1);
    EXPECT_EQ(listener(), 2.0f);

    // keepView 0: whatever was computed, the default view ends the frame.
    WriteFrameData(manager, [](GuestPtr<RenderManagerFrameData> d) { d->keepView = 0; });
    HandOver(manager);
    UpdateFrameView(guest(), manager);
    EXPECT_NE(float(TheGraphicsDevice()->view.m[0]), 2.0f);

    // Chase mode 5 sweeps the focus height and turns at both limits. Each
    // bank has its own buffer, so every pass writes the whole record.
    auto chase = [](int32_t mode, float gate) {
        // Returns a filler with the mode and gate fixed, so that the loops below can write the
        // same complete record into whichever bank is next.
        return [mode, gate](GuestPtr<RenderManagerFrameData> d) {
            d->explicitCamera = 0;
            d->keepView = 1;
            d->chaseMode = mode;
            d->focusGate = gate;
            d->focusSource = 100.0f;
        };
    };
    // The step and the starting height are set by hand so that the turning points fall on known
    // frames within the eight that are run.
    StoreF32(kSweepStep, 0.5f);
    match->focus.y = 0.0f;
    std::vector<int32_t> directions;
    for (int frame = 0; frame < 8; ++frame) {
        WriteFrameData(manager, chase(5, 1.0f));
        HandOver(manager);
        UpdateFrameView(guest(), manager);
        directions.push_back(manager->sweep_direction);
    }
    // The source value of 100 lies above the maximum, so the camera receives the maximum instead.
    EXPECT_EQ(float(match->focus.x), LoadF32(kFocusMaximum)) << "the focus x is limited";
    EXPECT_EQ(int32_t(match->mode), 5);
    // The direction is noted after each frame: it reads 1 for two frames, -1 for the next four,
    // and 1 again from the seventh. Eight frames are therefore enough to see the turn at the top
    // and the one at the bottom.
    EXPECT_EQ(directions, (std::vector<int32_t>{1, 1, -1, -1, -1, -1, 1, 1}));

    // focusGate 0 or below feeds nothing.
    for (float gate : {0.0f, -1.0f}) {
        // The record asks for mode 3 while the camera still holds 5 from the sweep, so a feed that
        // got past the gate would show up in the mode.
        WriteFrameData(manager, chase(3, gate));
        HandOver(manager);
        UpdateFrameView(guest(), manager);
        EXPECT_EQ(int32_t(match->mode), 5) << gate;
    }

    // viewMode 1 takes rig 2 with its orthographic volume.
    manager->view_mode = 1u;
    WriteFrameData(manager, chase(0, 1.0f));
    HandOver(manager);
    UpdateFrameView(guest(), manager);
    NodeTreePtr rig2(manager->rigs[2]);
    EXPECT_EQ(uint32_t(Table()->current_tree), rig2.address());
    // The width and height of the volume are two consecutive floats in guest memory, hence the
    // offset of 4 for the second.
    EXPECT_EQ(float(rig2->ortho_width), LoadF32(kRigTwoProjection));
    EXPECT_EQ(float(rig2->ortho_height), LoadF32(kRigTwoProjection + 4));
    GfxEndFrame(guest(), 0);
}

TEST_F(RenderManagerTest, ScreenTargetsOutOfRangeReportAndChangeNothing) {
    RenderManagerPtr manager = StartManager();
    GfxBeginFrame(guest());
    // The selector's number is not the array index: 1 selects targets[0].
    SelectManagerRenderTarget(guest(), manager, 1);
    const uint32_t selected = TheGraphicsDevice()->currentRenderTarget;
    EXPECT_EQ(selected, uint32_t(manager->targets[0]));
    // Although there are five targets, 5 is already refused. A refused index must leave the
    // previous selection in place, which is why a valid target is selected first.
    for (int32_t index : {5, -1}) {
        ClearReports();
        SelectManagerRenderTarget(guest(), manager, index);
        EXPECT_EQ(ReportCount(), 1u) << index;
        EXPECT_EQ(uint32_t(TheGraphicsDevice()->currentRenderTarget), selected) << index;
    }
    SelectManagerRenderTarget(guest(), manager, 0);
    GfxEndFrame(guest(), 0);
}

TEST_F(RenderManagerTest, AFullScreenPassBindsTextureAndEffectOnlyWhenTheyChange) {
    RenderManagerPtr manager = StartManager();
    GfxBeginFrame(guest());
    auto effect = New<test::GfxTestEffect>();
    test::MakeGfxTestEffect(effect, Alloc(16));
    const uint32_t object = Alloc(288);
    // The pass finds its effect through the pointer at offset 32 of the object; the rest of the
    // block is not filled in by this test.
    Store32(object + 32, effect.address());
    // The source is targets[3] and the pass draws into targets[4], so the texture being read is
    // never the one being written.
    const uint32_t texture = manager->targets[3];
    const size_t texture_sets = pgl::TheRecorder().Count(pgl::Op::kSetTexture);
    // Two identical passes are drawn. The first binds the texture and applies the effect, and the
    // second finds both already current, so each count goes up by 1 and not by 2.
    for (int i = 0; i < 2; ++i) DrawFullScreenPass(guest(), object, 0, texture, 4);
    EXPECT_EQ(uint32_t(TheGraphicsDevice()->stageTextures[0]), texture);
    EXPECT_EQ(uint32_t(TheGraphicsDevice()->currentDrawDesc), 0u);
    EXPECT_EQ(pgl::TheRecorder().Count(pgl::Op::kSetTexture), texture_sets + 1);
    EXPECT_EQ(uint32_t(effect->applies), 1u);
    EXPECT_EQ(uint32_t(TheGraphicsDevice()->currentRenderTarget), uint32_t(manager->targets[4]));
    SelectManagerRenderTarget(guest(), manager, 0);
    GfxEndFrame(guest(), 0);
}

TEST_F(RenderManagerTest, RegistrationFillsTheFirstHoleAndRefusesTheSeventeenth) {
    GuestPtr<NodeTreeTable> table = Table();
    std::vector<uint32_t> made;
    // Sixteen is the table's full size, so the next registration has nowhere to go.
    for (int i = 0; i < 16; ++i) made.push_back(AddCameraController(guest(), table));
    EXPECT_EQ(uint32_t(table->slot_object_count), 16u);
    const uint32_t before = heap().bytes_in_use();
    // A refusal returns 0 and leaves the count at 16. The unchanged heap total shows that a
    // controller built for the attempt was given back.
    EXPECT_EQ(AddPadOrbitCamera(guest(), table), 0u);
    EXPECT_EQ(uint32_t(table->slot_object_count), 16u);
    EXPECT_EQ(heap().bytes_in_use(), before) << "the refused controller is freed";

    // This is the address of entry 2 in the array, not the controller in it, so the entry can be
    // emptied and checked later.
    const uint32_t hole = PtrArrayGet(guest(), table.At(&NodeTreeTable::slot_objects), 2);
    // The controller is deleted through its virtual table while the entry still holds its pointer.
    // After that the entry and the count are corrected by hand, giving a table of 15 with a gap in
    // the middle.
    CallVirtual(guest(), Load32(hole), 0, 1u);
    Store32(hole, 0);
    table->slot_object_count = 15u;
    const uint32_t filled = AddMatchCamera(guest(), table);
    // The new camera lands in the gap at index 2, so registration looks for an empty entry and
    // does not rely on the count as the next free position.
    EXPECT_EQ(Load32(hole), filled);
    EXPECT_EQ(uint32_t(table->slot_object_count), 16u);
    EXPECT_EQ(int32_t(GuestPtr<CameraControllerBase>(filled)->kind), kMatchCameraKind);
}

TEST_F(RenderManagerTest, MissingSharedResourcesAreReportedAndLoadingGoesOn) {
    ClearReports();
    LoadSharedRenderResources(guest());
    size_t shared_reports = 0;
    // Searching backwards from position 0 can only match at the start of the text, so this counts
    // the reports that begin with that word.
    for (const Report& r : reports()) shared_reports += r.text.rfind("Shared ", 0) == 0 ? 1 : 0;
    // A total equal to all models plus all textures shows that the loader carried on after each
    // failure instead of stopping at the first.
    EXPECT_EQ(shared_reports, kSharedRenderModelCount + kSharedRenderTextureCount);
    for (uint32_t i = 0; i < kSharedRenderTextureCount; ++i)
        EXPECT_EQ(Load32(kSharedRenderTextures + 4 * i), 0u);
}

TEST_F(RenderManagerTest, SwappingTheRigsTreeLeavesNoPointerToADeletedParameter) {
    RenderManagerPtr manager = StartManager();
    NodeEffectRigPtr rig(Load32(kNodeEffectRigGlobal));
    NodeTreePtr orbit_rig(manager->rigs[3]);
    GuestPtr<CameraControllerBase> orbit(orbit_rig->controller);
    const uint32_t first = orbit->ramp;
    ASSERT_NE(first, 0u);
    // The tree's root follows the effect's parameter, as binding does.
    Store32(orbit_rig.address() + 12, first);

    // Binding the same tree again replaces the effect's quad, so both the camera's pointer and the
    // one in the tree have to move to the new quad.
    AttachNodeEffectRig(guest(), rig.address(), orbit_rig.address());
    EXPECT_NE(uint32_t(orbit->ramp), 0u);
    // The root is compared with the camera's present pointer and not with the first quad's
    // address, since the allocator may hand the freed block out again.
    EXPECT_EQ(Load32(orbit_rig.address() + 12), uint32_t(orbit->ramp))
        << "the root refers to the new quad, not the deleted one";

    // Binding to 0 unbinds. The rig's tree, the camera's parameter and the tree's copy of it must
    // all be cleared together, or one of them would point at a deleted quad.
    AttachNodeEffectRig(guest(), rig.address(), 0);
    EXPECT_EQ(uint32_t(rig->boundTree), 0u);
    EXPECT_EQ(uint32_t(orbit->ramp), 0u);
    EXPECT_EQ(Load32(orbit_rig.address() + 12), 0u);
    // A camera that is not an orbit camera keeps its parameter.
    NodeTreePtr match_rig(manager->rigs[1]);
    GuestPtr<CameraControllerBase> match(match_rig->controller);
    // The match camera gets a quad that the effect rig did not make. Binding and unbinding its
    // tree must leave that pointer alone.
    const uint32_t quad = AllocTracked(guest(), sizeof(RampedQuad));
    ConstructRampedQuad(guest(), RampedQuadPtr(quad));
    match->ramp = quad;
    AttachNodeEffectRig(guest(), rig.address(), match_rig.address());
    AttachNodeEffectRig(guest(), rig.address(), 0);
    EXPECT_EQ(uint32_t(match->ramp), quad);
}

TEST_F(RenderManagerTest, TheRigSingletonIsMadeOnceAndClearedBeforeItsPartsGo) {
    NodeEffectRigPtr a = GetNodeEffectRig(guest());
    EXPECT_EQ(GetNodeEffectRig(guest()).address(), a.address());
    EXPECT_EQ(uint32_t(a->entryCount), kNodeEffectRigEntries);
    // The controller entry points at the quad embedded in the rig itself, so it is valid only as
    // long as the rig's own block is.
    EXPECT_EQ(Load32(a.address() + kNodeEffectRigControllerOffset), a.At(&NodeEffectRig::quad).address());
    // The teardown clears the global and the entry table but leaves the block allocated, which
    // lets the next checks read it. The block is freed separately at the end.
    DestroyNodeEffectRig(guest(), a);
    EXPECT_EQ(Load32(kNodeEffectRigGlobal), 0u);
    EXPECT_EQ(uint32_t(a->entryTable), 0u);
    FreeTracked(guest(), a.address());
}

TEST_F(RenderManagerTest, AHundredFramesOnARenderThreadAgainstTheMainThread) {
    RenderManagerPtr manager = StartManager();
    g_manager_presents = 0;
    g_manager_real_present = tern::runtime::OverrideFunction(pgl::kPresentAddress, &ManagerCountPresent);
    // Taken before the thread starts, so the growth of the stamp can be compared with the number
    // of frames.
    const uint32_t stamp = TheGraphicsDevice()->frameStamp;
    RenderSlotTablePtr slots(manager->slot_table);
    ClearReports();
    std::atomic<bool> rendered{false};
    std::thread render([&] {
        // Guest code on a new host thread needs its own thread state made current first. The Guest
        // built from it has a separate context but works on the same memory as the main thread.
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        for (int frame = 0; frame < 100; ++frame) {
            // The reader moves to its next bank before each frame and stays on it until the frame
            // has ended.
            AdvanceReadBank(g, slots);
            GfxBeginFrame(g);
            RenderLayers(g, manager);
            GfxEndFrame(g, 1);
        }
        rendered = true;
    });
    // The main thread keeps handing passes over until the render thread has
    // drawn its frames, never stepping onto the bank being read.
    for (int pass = 0; !rendered.load(); ++pass) {
        WriteFrameData(manager, [pass](GuestPtr<RenderManagerFrameData> d) {
            d->explicitCamera = 0;
            // Alternating 0 and 1 makes the render thread go through both the default view and the
            // computed one.
            d->keepView = pass % 2;
            d->chaseMode = 5;
            d->focusGate = 1.0f;
        });
        // There are three banks in a ring: from write bank 2 the next is (2 + 1) % 3 = 0. If the
        // reader is on 0, the writer has to wait.
        const uint32_t next = (uint32_t(slots->write_bank) + 1) % 3;
        // The read bank is changed by the other thread, so it is fetched through the shared-word
        // helper and not as a plain field.
        if (test::LoadSharedWord(slots->read_bank) == next) {
            // The reader moves off that bank, or has drawn every frame.
            EXPECT_TRUE(test::WaitUntil(
                [&] { return rendered.load() || test::LoadSharedWord(slots->read_bank) != next; },
                std::chrono::seconds(60)));
            // The write bank has not moved, so the next round checks whether rendering has
            // finished and then fills the same bank again.
            continue;
        }
        AdvanceWriteBank(guest(), slots);
    }
    // The thread must have ended before the present hook is taken out and before the totals are
    // read.
    render.join();
    tern::runtime::OverrideFunction(pgl::kPresentAddress, g_manager_real_present);
    // One present and one step of the stamp are expected for each of the 100 frames, however many
    // passes the main thread handed over.
    EXPECT_EQ(g_manager_presents.load(), 100);
    EXPECT_EQ(uint32_t(TheGraphicsDevice()->frameStamp), stamp + 100);
    EXPECT_EQ(ReportCount(), 0u) << (ReportCount() ? reports()[0].text : "");
}

}  // namespace
