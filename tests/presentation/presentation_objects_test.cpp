// The scene-side presentation objects: draw layers, the order of the
// constructor's steps, the registrations, teardown order, and owners whose
// factories gave nothing.

#include "generated/default/presentation/presentation_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/render/objects/digit_display_object.h"
#include "generated/default/render/objects/render_object_factory.h"
#include "generated/default/render/objects/weighted_model_object.h"
#include "generated/default/render/render_object.h"
#include "runtime/cpu/function_table.h"
#include "tests/presentation/controller_world.h"

namespace {

using namespace title;
namespace po = title::presentation_objects;
namespace cd = title::controller_data;

// Builds presentation objects through their constructors and checks what they wire together: a
// render object on a layer, a controller writing to that render object's slot, and a global that
// names the controller. The factories and the model loads are replaced at their guest addresses,
// either to simplify what they return or to record that they ran. The fakes append to g_calls, so
// comparing that list checks the order of steps as well as their number. Teardown is recorded only
// in the tests that ask for it, after their objects are built.
std::vector<std::string> g_calls;
// While set, the controller factory fake returns zero, as if nothing could be created; the flag
// below does the same for render objects. The fixture clears both before each test.
bool g_no_controllers = false;
bool g_no_render_objects = false;

// Every name gets a plain quad object, so that every constructor has a render
// object with a slot without the render classes' own resources (draw
// descriptions, models) in this world.
uint32_t FakeCreateRenderObject(Guest& g, RenderManagerPtr manager, GuestPtr<char>) {
    if (g_no_render_objects) return 0;
    // Calls the C++ function directly. Only the entry at its guest address is replaced, so this
    // reaches the real factory and does not come back here. The requested name is ignored.
    return CreateRenderObjectByName(g, manager, GuestPtr<char>(objects_data::kClassNames[5]));
}
TITLE_FUNCTION_SYNTHETIC(FakeCreateRenderObject);

// Creates the real controller unless the test has switched creation off, so lists and
// registrations behave as usual.
uint32_t FakeCreateController(Guest& g, GuestPtr<char> name, uint32_t owner) {
    if (g_no_controllers) return 0;
    return CreatePresentationControllerByName(g, name, owner).address();
}
TITLE_FUNCTION_SYNTHETIC(FakeCreateController);

// Stands in for the model load and records only its arguments; the object's own address is left
// out because it means nothing in an expected string.
void FakeConfigureOverlay(Guest&, uint32_t, int32_t kind, int32_t variant, uint32_t handle) {
    g_calls.push_back("configure " + std::to_string(kind) + " " + std::to_string(variant) + " " +
                      std::to_string(handle));
}
TITLE_FUNCTION_SYNTHETIC(FakeConfigureOverlay);

// Writes down the controller's slot at the moment of the call, which is how a test sees whether
// the slot had been assigned by then. The floats are cut to integers, so tests pass whole numbers.
void FakeSetUpOverlay(Guest&, OverlayControllerPtr c, int32_t kind, int32_t, float x, float, float, float w,
                      uint8_t loop) {
    g_calls.push_back("set up " + std::to_string(kind) + " slot " + std::to_string(uint32_t(c->base.slot)) +
                      " x " + std::to_string(int(x)) + " w " + std::to_string(int(w)) + " loop " +
                      std::to_string(loop));
}
TITLE_FUNCTION_SYNTHETIC(FakeSetUpOverlay);

// Loads nothing, so the side figures can be built without model resources.
void FakeLoadSideFigureModel(Guest&, uint32_t, int32_t side, uint32_t) {
    g_calls.push_back("load side figure " + std::to_string(side));
}
TITLE_FUNCTION_SYNTHETIC(FakeLoadSideFigureModel);

// Records first and then calls the real function, so the log shows the order of the steps while
// the teardown still has its full effect.
void RecordingDestroyController(Guest& g, PresentationControllerPtr c) {
    g_calls.push_back("destroy controller");
    DestroyPresentationController(g, c);
}
TITLE_FUNCTION_SYNTHETIC(RecordingDestroyController);

void RecordingDetach(Guest& g, RenderManagerPtr manager, RenderObjectPtr object) {
    g_calls.push_back("detach");
    DetachFromLayer(g, manager, object);
}
TITLE_FUNCTION_SYNTHETIC(RecordingDetach);

void RecordingDestroyRenderObject(Guest& g, RenderManagerPtr manager, RenderObjectPtr object) {
    // The layer is read before the object goes away, so the entry also shows whether a detach came
    // first.
    g_calls.push_back("destroy render object on layer " + std::to_string(int32_t(object->layer)));
    DestroyRenderObject(g, manager, object);
}
TITLE_FUNCTION_SYNTHETIC(RecordingDestroyRenderObject);

// Fixture that swaps guest functions for the length of one test and puts the earlier entries back
// afterwards.
class PresentationObjectTest : public test::ControllerWorld {
  protected:
    PresentationObjectTest() {
        g_calls.clear();
        g_no_controllers = false;
        g_no_render_objects = false;
        // The controller list has to exist before a controller is created, and ListCount() reads
        // it as well.
        CreatePresentationControllerList(guest());
        // Gives the side figures a skeleton of two bones to work with.
        Store32(animation_sets::kSideFigureSkeleton, Skeleton(2));
        Replace(GuestAddressOf<&CreateRenderObjectByName>(), &TranslatedEntry<&FakeCreateRenderObject>);
        Replace(GuestAddressOf<&CreatePresentationControllerByName>(),
                &TranslatedEntry<&FakeCreateController>);
        Replace(GuestAddressOf<&LoadSceneModelByMode>(), &TranslatedEntry<&FakeConfigureOverlay>);
        Replace(GuestAddressOf<&SetUpOverlayController>(), &TranslatedEntry<&FakeSetUpOverlay>);
        Replace(GuestAddressOf<&LoadSceneModel>(), &TranslatedEntry<&FakeLoadSideFigureModel>);
        // Drops whatever was reported during set-up, so the tests can compare the report count
        // with zero.
        ClearReports();
    }
    ~PresentationObjectTest() override {
        // Undone in reverse order, so if an address was replaced twice the entry saved first is
        // the last one restored.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    void Replace(uint32_t address, PPCFunc* fake) {
        // OverrideFunction returns the entry it displaced, and that is kept together with the
        // address for the destructor.
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }
    // Call this after the objects are built and just before they are destroyed, so the log is
    // about teardown. The model fakes share the same log, so a test comparing the whole list must
    // not have triggered them.
    void RecordTeardown() {
        Replace(GuestAddressOf<&DestroyPresentationController>(),
                &TranslatedEntry<&RecordingDestroyController>);
        Replace(GuestAddressOf<&DetachFromLayer>(), &TranslatedEntry<&RecordingDetach>);
        Replace(GuestAddressOf<&DestroyRenderObject>(), &TranslatedEntry<&RecordingDestroyRenderObject>);
    }

    // This helper and the two after it follow the owner's pointer without a check, so the render
    // object or controller must exist.
    static int32_t LayerOf(PresentationObjectPtr o) { return RenderObjectPtr(o->renderObject)->layer; }
    static uint32_t SlotOf(PresentationObjectPtr o) { return RenderObjectPtr(o->renderObject)->slot; }
    static uint32_t ControllerSlot(PresentationObjectPtr o) {
        return PresentationControllerPtr(o->controller)->slot;
    }
    int32_t ListCount() { return int32_t(PresentationControllers()->count); }

    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(PresentationObjectTest, OverlaysOfTheTopKindsDrawOnLayerThreeAndTheRestOnLayerSix) {
    // The kinds lie on both sides of each boundary: 1 and 10 to 12 go to layer 3, while 0, 2, 9
    // and 13 go to layer 6.
    for (int32_t kind : {0, 1, 2, 9, 10, 11, 12, 13}) {
        SCOPED_TRACE(kind);
        auto o = New<PresentationObject>();
        ConstructOverlayObject(guest(), o, kind, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        ASSERT_NE(uint32_t(o->renderObject), 0u);
        EXPECT_EQ(LayerOf(o), kind == 1 || (kind >= 10 && kind <= 12) ? 3 : 6);
        EXPECT_EQ(uint32_t(o->vtable), po::kPairedVtable);
    }
}

TEST_F(PresentationObjectTest, AnOverlayIsConfiguredThenItsControllerSetUpBeforeTheSlotIsHandedOver) {
    auto o = New<PresentationObject>();
    ConstructOverlayObject(guest(), o, 4, 2, 7.0f, 0.0f, 0.0f, 9.0f, 1);
    // The recorded slot of 0 shows that set-up ran before the handover, and the next check shows
    // that the controller has the render object's slot once construction is over.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"configure 4 2 0", "set up 4 slot 0 x 7 w 9 loop 1"}));
    EXPECT_EQ(ControllerSlot(o), SlotOf(o));
    EXPECT_NE(SlotOf(o), 0u);
}

TEST_F(PresentationObjectTest, EachObjectDrawsOnItsLayerAndItsControllerWritesTheRenderObjectsSlot) {
    using Ctor = PresentationObjectPtr (*)(Guest&, PresentationObjectPtr);
    // One row for each constructor that takes nothing but the object.
    struct Case {
        const char* what;
        Ctor ctor;
        int32_t layer;
        uint32_t registered;  // global that names the controller afterwards, 0 for none
    };
    const Case cases[] = {
        {"status", &ConstructStatusObject, 10, po::kCurrentStatusController},
        {"presentation state", &ConstructPresentationStateObject, 2, po::kCurrentPresentationState},
        {"score", &ConstructScoreObject, 8, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each constructor must link exactly one controller into the list, so the count is
        // compared with its value just before.
        const int32_t before = ListCount();
        auto o = New<PresentationObject>();
        k.ctor(guest(), o);
        ASSERT_NE(uint32_t(o->controller), 0u);
        EXPECT_EQ(LayerOf(o), k.layer);
        EXPECT_EQ(ControllerSlot(o), SlotOf(o));
        EXPECT_EQ(ListCount(), before + 1);
        if (k.registered) {
            EXPECT_EQ(Load32(k.registered), uint32_t(o->controller));
        }
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PresentationObjectTest, SideFiguresFillBothEntriesAndASideOfTwoIsReportedAndStoresNothing) {
    auto side0 = New<PresentationObject>(), side1 = New<PresentationObject>(),
         side2 = New<PresentationObject>();
    ConstructSideFigureObject(guest(), side0, 0);
    ConstructSideFigureObject(guest(), side1, 1);
    EXPECT_EQ(RegisteredSideFigure(0), uint32_t(side0->controller));
    EXPECT_EQ(RegisteredSideFigure(1), uint32_t(side1->controller));
    EXPECT_EQ(LayerOf(side0), 4);
    EXPECT_EQ(ReportCount(), 0u);

    // The model load is still attempted for side 2, as the log below shows, but neither registered
    // entry may change.
    ConstructSideFigureObject(guest(), side2, 2);
    EXPECT_GT(ReportCount(), 0u);
    EXPECT_EQ(RegisteredSideFigure(0), uint32_t(side0->controller));
    EXPECT_EQ(RegisteredSideFigure(1), uint32_t(side1->controller));
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"load side figure 0", "load side figure 1", "load side figure 2"}));
}

TEST_F(PresentationObjectTest, DestroyingAPairedObjectUnlinksItsControllerAndDetachesBeforeDestroying) {
    auto o = New<PresentationObject>();
    ConstructStatusObject(guest(), o);
    // Taken after construction, so it includes the status controller that the teardown has to
    // unlink.
    const int32_t before = ListCount();
    RecordTeardown();
    // Entry 0 of the vtable is the destructor. The argument 0 leaves the object's own storage in
    // place, so its fields can still be read below.
    CallVirtual(guest(), o.address(), 0, 0u);
    // Layer -1 in the last entry is the value the detach leaves behind, a second sign that it ran
    // before the destruction.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"destroy controller", "detach",
                                                 "destroy render object on layer -1"}));
    EXPECT_EQ(ListCount(), before - 1);
    EXPECT_EQ(uint32_t(o->controller), 0u);
    EXPECT_EQ(uint32_t(o->renderObject), 0u);
    // Destruction ends in the base class, so its vtable is the one left in the object.
    EXPECT_EQ(uint32_t(o->vtable), po::kBaseVtable);
}

TEST_F(PresentationObjectTest, DestroyedControllersNoLongerStandRegistered) {
    auto state = New<PresentationObject>(), status = New<PresentationObject>();
    auto side0 = New<PresentationObject>(), side1 = New<PresentationObject>();
    ConstructPresentationStateObject(guest(), state);
    ConstructStatusObject(guest(), status);
    ConstructSideFigureObject(guest(), side0, 0);
    ConstructSideFigureObject(guest(), side1, 1);
    // The second side figure is kept alive on purpose: destroying the first must clear only the
    // entry that names its own controller.
    for (auto o : {state, status, side0}) CallVirtual(guest(), o.address(), 0, 0u);
    EXPECT_EQ(CurrentPresentationState(), 0u);
    EXPECT_EQ(CurrentStatusController(), 0u);
    EXPECT_EQ(RegisteredSideFigure(0), 0u);
    EXPECT_EQ(RegisteredSideFigure(1), uint32_t(side1->controller));  // not the one destroyed
}

TEST_F(PresentationObjectTest, AnOwnerWhoseFactoriesGaveNothingBuildsAndTearsDownWithoutThem) {
    // Only the controllers are switched off at first, so the overlay and the status object still
    // get their render objects.
    g_no_controllers = true;
    auto overlay = New<PresentationObject>(), status = New<PresentationObject>();
    ConstructOverlayObject(guest(), overlay, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    ConstructStatusObject(guest(), status);
    EXPECT_EQ(uint32_t(overlay->controller), 0u);
    EXPECT_EQ(LayerOf(overlay), 6);  // the render object is still drawn
    EXPECT_EQ(CurrentStatusController(), 0u);
    EXPECT_EQ(g_calls, std::vector<std::string>{"configure 0 0 0"});  // no controller set-up

    // The overlay sweep can still retire it; the accessors leave it alone.
    EXPECT_EQ(IsOverlayFinished(guest(), overlay), 1);
    // With no controller to reach, these calls must return without using the zero pointer, and the
    // trail query answers zero.
    SetOverlayVisible(guest(), overlay, 0);
    SetClipFigureActive(guest(), overlay, 1);
    EXPECT_EQ(GetPreviousBallTrailEntry(guest(), overlay), 0u);

    // The controller switch is still on, so this object ends up with neither part.
    g_no_render_objects = true;
    auto bare = New<PresentationObject>();
    ConstructScoreObject(guest(), bare);
    EXPECT_EQ(uint32_t(bare->renderObject), 0u);
    // Covers both shapes of incomplete owner: two with a render object only and one with nothing.
    // Their destructors must skip what was never created.
    for (auto o : {overlay, status, bare}) {
        CallVirtual(guest(), o.address(), 0, 0u);
        EXPECT_EQ(uint32_t(o->vtable), po::kBaseVtable);
        EXPECT_EQ(uint32_t(o->renderObject), 0u);
    }
}

TEST_F(PresentationObjectTest, TheOverlayAccessorsReachTheOverlayController) {
    auto o = New<PresentationObject>();
    ConstructOverlayObject(guest(), o, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    // The controller is a real one, since only its set-up is faked, so the test can change its
    // fields directly and watch the accessors follow.
    const OverlayControllerPtr c(o->controller);
    EXPECT_EQ(IsOverlayFinished(guest(), o), 0);
    c->finished = 1;
    EXPECT_EQ(IsOverlayFinished(guest(), o), 1);
    SetOverlayVisible(guest(), o, 0);
    EXPECT_EQ(c->visible, 0);
}

TEST_F(PresentationObjectTest, TheClipFigureIsSwitchedThroughItsOwnersEntry) {
    auto o = New<PresentationObject>();
    // The owner is assembled by hand with just its controller pointer, because the switch needs
    // nothing else from it.
    auto c = New<ClipFigureController>();
    o->controller = c.address();
    // Called through the guest address and not as a C++ function, so the registered entry itself
    // is what is tested.
    CallGuest(guest(), 0x820c8220, o.address(), 1u);
    EXPECT_EQ(c->active, 1);
    CallGuest(guest(), 0x820c8220, o.address(), 0u);
    EXPECT_EQ(c->active, 0);
    CallGuest(guest(), 0x820c8220, 0u, 1u);  // no object built yet: nothing happens
}

TEST_F(PresentationObjectTest, TheRenderOnlyObjectHasNoControllerAndTearsDownItsRenderObject) {
    auto o = New<PresentationObject>();
    const int32_t before = ListCount();
    ConstructRenderOnlyObject(guest(), o);
    EXPECT_EQ(uint32_t(o->vtable), po::kRenderOnlyVtable);
    EXPECT_EQ(uint32_t(o->controller), 0u);
    EXPECT_EQ(LayerOf(o), 0);
    // No controller is made for this object, so the list must stay as it was.
    EXPECT_EQ(ListCount(), before);
    RecordTeardown();
    CallVirtual(guest(), o.address(), 0, 0u);
    // The same order as for a paired object, without the controller step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"detach", "destroy render object on layer -1"}));
    EXPECT_EQ(uint32_t(o->vtable), po::kBaseVtable);
}

}  // namespace
