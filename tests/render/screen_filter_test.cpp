// The screen filter: which state changes start its ramps, how a ramp stops at
// its bounds, how the tint follows the mode, the four passes and the quad it
// cannot make.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/screen_filter_object.h"
#include "generated/default/render/screen_pass.h"
#include "tests/render/model_object_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using namespace title::objects_data;

struct FilterPass {
    uint32_t description, source;
    int32_t target;
    uint32_t stage1;
    bool flagOn;
    bool operator==(const FilterPass&) const = default;
};
struct FilterSpy {
    std::vector<FilterPass> passes;
    bool failMesh = false;
};
// The fakes are plain functions with no way to reach the fixture, so they share this one static;
// the fixture resets it before each test.
FilterSpy& FilterSpied() {
    static FilterSpy spy;
    return spy;
}

// Takes the place of DrawFullScreenPass and draws nothing. Stage 1 and the flag have to be read at
// the moment of the call, because the flag is off again once the frame is done.
void FilterFakePass(Guest&, uint32_t, uint32_t description, uint32_t source, int32_t target) {
    GraphicsDevicePtr device = TheGraphicsDevice();
    FilterSpied().passes.push_back({description, source, target, device->stageTextures[1],
                                    (uint32_t(device->renderFlags) & kFilterFlag) != 0});
}
TITLE_FUNCTION_SYNTHETIC(FilterFakePass);

uint32_t FilterFakeAlloc(Guest& g, uint32_t size) {
    // Fails only 40-byte requests, the size that leaves the filter without its quad; other sizes
    // go on to AllocTracked.
    if (FilterSpied().failMesh && size == 40) return 0;
    return AllocTracked(g, size);
}
TITLE_FUNCTION_SYNTHETIC(FilterFakeAlloc);

class ScreenFilter : public test::ModelObjectFixture {
  protected:
    ScreenFilter() {
        FilterSpied() = FilterSpy{};
        // Both patches must be in place before Make, since the constructor already allocates
        // through the patched function.
        test::PatchFunction(base(), GuestAddressOf<&DrawFullScreenPass>(), &TranslatedEntry<&FilterFakePass>);
        test::PatchFunction(base(), GuestAddressOf<&AllocTracked>(), &TranslatedEntry<&FilterFakeAlloc>);
        for (uint32_t i = 0; i < kFilterDescriptionCount; ++i)
            names[i] = Description(Text(kFilterDescriptionNames + 32 * i));
        for (uint32_t i = 0; i < 5; ++i) {
            auto target = New<TextureResource>();
            std::memset(target.get(), 0, sizeof(TextureResource));
            manager->targets[i] = target.address();
        }
        object = Make();
    }
    ~ScreenFilter() override { Destroy(object); }
    // Built outside a frame, as its wrapper builds it.
    ScreenFilterObjectPtr Make() {
        ScreenFilterObjectPtr o(AllocTracked(guest(), sizeof(ScreenFilterObject)));
        // The device is released only around the construction and taken back after it, so the
        // tests go on holding it; Destroy follows the same order.
        GfxReleaseDevice(guest());
        ConstructScreenFilterObject(guest(), o);
        GfxAcquireDevice(guest());
        return o;
    }
    void Destroy(ScreenFilterObjectPtr o) {
        GfxReleaseDevice(guest());
        DeleteScreenFilterObject(guest(), o, 1);
        GfxAcquireDevice(guest());
    }
    // The record is written first and the render then reads it from the same slot, so one call is
    // one frame and moves a running ramp by one step.
    void Frame(uint8_t state, int32_t mode) {
        WriteRecord<ScreenFilterFrame>(object->base.slot, [&](GuestPtr<ScreenFilterFrame> r) {
            r->state = state;
            r->tintMode = mode;
        });
        RenderScreenFilter(guest(), object, 0);
    }
    LinearRampPtr Ramp0() { return LinearRampPtr(object.At(&ScreenFilterObject::firstRamps).address()); }
    std::vector<float> Tint(uint32_t field) {
        std::vector<float> v;
        for (uint32_t c = 0; c < 4; ++c) v.push_back(LoadF32(object.address() + field + 4 * c));
        return v;
    }
    // Presets lie 16 bytes apart, four floats each, so preset 2 starts 32 bytes in.
    std::vector<float> Preset(uint32_t p) { return Tint(offsetof(ScreenFilterObject, presets) + 16 * p); }

    uint32_t names[kFilterDescriptionCount] = {};
    ScreenFilterObjectPtr object;
};

TEST_F(ScreenFilter, OnlyAnEdgeIntoOnOrFromOnToOffStartsTheRamps) {
    // The speed differs from the 0.01 planted below, so the rate after a frame tells whether a
    // ramp was started.
    StoreF32(kFilterRampSpeed, 0.25f);
    struct Case {
        uint8_t previous, state;
        float rate;  // ramp 0 (bounds a = 0, b = 1) after the frame; 0.01 when nothing started
    };
    // From 0 to 1 the rate becomes 0.25 and the value 0.75; from 1 to 0 they are -0.25 and 0.25.
    // State 2 starts nothing when entered, nor on the way to 0, but 2 to 1 counts as an edge into
    // on.
    const Case cases[] = {{0, 2, 0.01f}, {2, 1, 0.25f}, {0, 1, 0.25f}, {1, 0, -0.25f},
                          {1, 1, 0.01f}, {1, 2, 0.01f}, {2, 0, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.previous) << " -> " << int(c.state));
        object->lastState = c.previous;
        Ramp0()->boundA = 0.0f;
        Ramp0()->boundB = 1.0f;
        Ramp0()->value = 0.5f;
        Ramp0()->rate = 0.01f;
        Frame(c.state, 0);
        EXPECT_FLOAT_EQ(float(Ramp0()->rate), c.rate);
        EXPECT_FLOAT_EQ(float(Ramp0()->value), 0.5f + c.rate);
        EXPECT_EQ(object->lastState, c.state);
    }
}

TEST_F(ScreenFilter, ARampStopsAtTheBoundItMovesTowardsAndARateOfZeroNeverMoves) {
    struct Case {
        float a, b, rate, value;
        float valueAfter, rateAfter;
    };
    // In the first row 0.8 + 0.3 = 1.1 passes 1.0, so the value is set to the bound and the rate
    // to 0. Which bound stops a ramp depends on the sign of the rate, not on which one is A or B.
    const Case cases[] = {
        {1.0f, 0.0f, 0.3f, 0.8f, 1.0f, 0.0f},    // climbs to A, the larger bound
        {0.0f, 1.0f, -0.3f, 0.2f, 0.0f, 0.0f},   // falls to the smaller bound
        {0.0f, 1.0f, 0.1f, 0.5f, 0.6f, 0.1f},    // on its way
        {0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f},    // at rest
        {0.0f, 1.0f, -0.0f, 1.5f, 1.5f, -0.0f},  // at rest, even outside its bounds
        {0.5f, 0.5f, 0.2f, 0.5f, 0.5f, 0.0f},    // equal bounds never move it
    };
    auto ramp = New<LinearRamp>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.rate << " " << c.value);
        ramp->boundA = c.a;
        ramp->boundB = c.b;
        ramp->rate = c.rate;
        ramp->value = c.value;
        StepLinearRamp(guest(), object, ramp);
        EXPECT_FLOAT_EQ(float(ramp->value), c.valueAfter);
        EXPECT_FLOAT_EQ(float(ramp->rate), c.rateAfter);
    }
}

TEST_F(ScreenFilter, TheTintHoldsOnTheFrameOfAModeChangeThenBlendsTowardsItsPreset) {
    const std::vector<float> grey = Preset(0);
    Frame(0, 0);
    EXPECT_EQ(Tint(offsetof(ScreenFilterObject, currentTint)), grey);
    Frame(0, 1);
    // The change restarts the blend at 0, the tint is mixed with that 0, and only then the blend
    // moves on by one step. So the blend already equals the speed while the tint is still grey.
    EXPECT_FLOAT_EQ(float(object->blend), LoadF32(kFilterRampSpeed));
    EXPECT_EQ(Tint(offsetof(ScreenFilterObject, targetTint)), Preset(2));
    EXPECT_EQ(Tint(offsetof(ScreenFilterObject, currentTint)), grey) << "t was 0 on the change";
    Frame(0, 1);
    EXPECT_NE(Tint(offsetof(ScreenFilterObject, currentTint)), grey);

    // Mode 2 aims at mode 1's preset: a change from 1 to 2 does not restart the blend.
    const float blend = object->blend;
    Frame(0, 2);
    EXPECT_GT(float(object->blend), blend);
    EXPECT_EQ(Tint(offsetof(ScreenFilterObject, targetTint)), Preset(2));
    Frame(0, -1);
    EXPECT_EQ(Tint(offsetof(ScreenFilterObject, targetTint)), Preset(1));
}

TEST_F(ScreenFilter, FourPassesChainTheTargetsWithFlag256OnAndTheDisplayTargetOnStageOne) {
    Frame(1, 0);
    const uint32_t t2 = manager->targets[2], t3 = manager->targets[3], t4 = manager->targets[4];
    ASSERT_EQ(FilterSpied().passes.size(), 4u);
    // Target 2 goes into 3, 3 into 4, 4 back into 3, and 3 into 0. Stage 1 of the first three
    // passes is compared with itself and so left open; only the last pass must have target 2
    // there.
    EXPECT_EQ(FilterSpied().passes[0], (FilterPass{names[1], t2, 3, FilterSpied().passes[0].stage1, true}));
    EXPECT_EQ(FilterSpied().passes[1], (FilterPass{names[2], t3, 4, FilterSpied().passes[1].stage1, true}));
    EXPECT_EQ(FilterSpied().passes[2], (FilterPass{names[3], t4, 3, FilterSpied().passes[2].stage1, true}));
    EXPECT_EQ(FilterSpied().passes[3], (FilterPass{names[4], t3, 0, t2, true}));
    EXPECT_EQ(uint32_t(TheGraphicsDevice()->renderFlags) & kFilterFlag, 0u);
}

TEST_F(ScreenFilter, WithoutItsQuadTheFilterRampsButDrawsNoPass) {
    // The failure is switched on for this one construction, so the fixture's own object keeps its
    // quad.
    FilterSpied().failMesh = true;
    ScreenFilterObjectPtr bare = Make();
    FilterSpied().failMesh = false;
    EXPECT_EQ(uint32_t(bare->quadMesh), 0u);
    // Frame works on the member object, so the two are exchanged for the call and back again after
    // it. Each is then destroyed once, bare here and the other by the fixture.
    std::swap(bare, object);
    Frame(1, 0);
    EXPECT_TRUE(FilterSpied().passes.empty());
    EXPECT_GT(float(Ramp0()->rate), 0.0f);
    std::swap(bare, object);
    Destroy(bare);
}

}  // namespace
