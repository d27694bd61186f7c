// The impostor grid: models drawn by group from a seeded rand, the tile pass's
// viewports and restored matrices, the grid pass's draws, and the pass that
// draws nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/render/objects/impostor_grid_object.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_services.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "tests/render/model_object_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using namespace title::objects_data;
using test::Fakes;

struct ImpostorSpy {
    std::map<uint32_t, uint32_t> materialSets;  // instance -> definition
    std::vector<std::array<int32_t, 5>> draws;  // instance, viewport x, y, width, height
};
ImpostorSpy& ImpostorSpied() {
    static ImpostorSpy spy;
    return spy;
}

// Assignment through the map keeps the last definition given to an instance, so a repeated call
// replaces the earlier one.
void ImpostorFakeMaterials(Guest&, uint32_t instance, int32_t, int32_t, uint32_t definition) {
    ImpostorSpied().materialSets[instance] = definition;
}
TITLE_FUNCTION_SYNTHETIC(ImpostorFakeMaterials);

// The viewport is read at the moment of the draw, because the stack may have changed by the time a
// test looks. With an empty stack x, y, width and height are recorded as -1, which matches no
// expected tile.
void ImpostorFakeDraw(Guest&, uint32_t instance) {
    GuestPtr<ViewportNode> top(TheGraphicsDevice()->viewportStack);
    ImpostorSpied().draws.push_back({int32_t(instance), top ? int32_t(top->x) : -1,
                                     top ? int32_t(top->y) : -1, top ? int32_t(top->width) : -1,
                                     top ? int32_t(top->height) : -1});
}
TITLE_FUNCTION_SYNTHETIC(ImpostorFakeDraw);

// The offset keeps a set's definition apart from zero, so set 0 differs from an instance that got
// no material. Set 9 is stored as 0x1009.
constexpr uint32_t kSetBase = 0x1000;  // material definition of set s: kSetBase + s

class ImpostorGrid : public test::ModelObjectFixture {
  protected:
    ImpostorGrid() {
        // The spy is a static and outlives each test, so it has to be emptied before the new test
        // records into it.
        ImpostorSpied() = ImpostorSpy{};
        test::PatchFunction(base(), GuestAddressOf<&CreateModelMaterials>(),
                            &TranslatedEntry<&ImpostorFakeMaterials>);
        // The base fixture's constructor has already patched this entry with its own recorder.
        // This later patch sends the draws to ImpostorSpied() instead of Fakes().draws.
        test::PatchFunction(base(), object_model_calls::kDrawModelInstanceEntry,
                            &TranslatedEntry<&ImpostorFakeDraw>);
        // Each variant gets a model of its own, without parts or materials and with two bones. The
        // distinct values in models[] are what lets Variant() tell from an instance's group which
        // table entry was picked.
        for (uint32_t v = 0; v < kImpostorVariantCount; ++v) {
            models[v] = render_services::ModelField288(guest(), MakeModel({}, {}, 2));
            Store32(kImpostorModelTable + 4 * v, models[v]);
        }
        for (uint32_t s = 0; s < kImpostorMaterialSetCount; ++s)
            Store32(kImpostorMaterialTable + 4 * s, kSetBase + s);
    }
    // Built as the update thread builds it, outside the graphics lock.
    GuestPtr<ImpostorGridObject> Make(uint32_t seed) {
        // Seeding comes right before the construction, so that the random choices repeat for a
        // given seed.
        crt::Srand(seed);
        auto o = New<ImpostorGridObject>();
        GfxReleaseDevice(guest());
        ConstructImpostorGridObject(guest(), o);
        GfxAcquireDevice(guest());
        return o;
    }
    // Releases and reacquires the device around the call just as Make does, so the test body goes
    // on holding it afterwards.
    void Destroy(GuestPtr<ImpostorGridObject> o) {
        GfxReleaseDevice(guest());
        DestroyImpostorGridObject(guest(), o);
        GfxAcquireDevice(guest());
    }
    // Finds the table index by comparing the instance's group with the stored models. It gives -1
    // when none matches, which fails the range checks. The instance must not be zero, since it is
    // dereferenced.
    int32_t Variant(uint32_t instance) {
        for (uint32_t v = 0; v < kImpostorVariantCount; ++v)
            if (uint32_t(ModelInstancePtr(instance)->group) == models[v]) return int32_t(v);
        return -1;
    }
    // Looking up an instance that never got materials inserts a 0, so the result is 0 - 0x1000 =
    // -4096, outside every expected range.
    int32_t Set(uint32_t instance) { return int32_t(ImpostorSpied().materialSets[instance] - kSetBase); }

    uint32_t models[kImpostorVariantCount] = {};
};

TEST_F(ImpostorGrid, EachGroupDrawsOnlyItsVariantsAndSetsAndNoSetTwice) {
    for (uint32_t seed : {1u, 7u, 1234u, 99991u, 31337u}) {
        SCOPED_TRACE(seed);
        auto o = Make(seed);
        std::set<int32_t> sets;
        for (uint32_t m = 0; m < kImpostorModelCount; ++m) {
            const uint32_t instance = o->instances[m];
            ASSERT_NE(instance, 0u);
            const int32_t variant = Variant(instance);
            const int32_t set = Set(instance);
            // The first four models must come from variants 0 to 2 with sets 0 to 8, the other
            // four from variants 3 and 4 with sets 9 to 14. The two groups share neither.
            if (m < 4) {
                EXPECT_TRUE(variant >= 0 && variant <= 2) << m << " " << variant;
                EXPECT_TRUE(set >= 0 && set <= 8) << m << " " << set;
            } else {
                EXPECT_TRUE(variant == 3 || variant == 4) << m << " " << variant;
                EXPECT_TRUE(set >= 9 && set <= 14) << m << " " << set;
            }
            // insert reports false in second when the set is already there, so this catches a
            // repeat among all eight models.
            EXPECT_TRUE(sets.insert(set).second) << "set " << set << " twice";
        }
        Destroy(o);
    }
}

TEST_F(ImpostorGrid, AGroupWithMoreModelsThanSetsStopsDrawingOnceAllAreTaken) {
    // The threshold must be stored before Make, because the material sets are chosen during
    // construction.
    StoreF32(kImpostorGroupThreshold, 0.0f);  // all eight in the second group, which has six sets
    auto o = Make(5);
    std::set<int32_t> sets;
    for (uint32_t m = 0; m < kImpostorModelCount; ++m) {
        const int32_t set = Set(o->instances[m]);
        EXPECT_TRUE(set >= 9 && set <= 14) << set;
        sets.insert(set);
    }
    // Eight models over six sets cannot avoid repeats, so a size of 6 means that every set was
    // used before the choice gave way to duplicates.
    EXPECT_EQ(sets.size(), 6u);
    Destroy(o);
}

TEST_F(ImpostorGrid, AVariantWithoutAModelLeavesItsTileEmptyButEveryGridIsBuilt) {
    // Overwrites the table the fixture filled, before the object is built, so that no variant has
    // a model to offer.
    for (uint32_t v = 0; v < kImpostorVariantCount; ++v) Store32(kImpostorModelTable + 4 * v, 0);
    auto o = Make(3);
    for (uint32_t m = 0; m < kImpostorModelCount; ++m) EXPECT_EQ(uint32_t(o->instances[m]), 0u);
    for (uint32_t k = 0; k < kImpostorGridCount; ++k) {
        EXPECT_NE(uint32_t(o->meshes[k]), 0u) << k;
        EXPECT_GT(int32_t(o->quadCounts[k]), 0) << k;
    }
    Destroy(o);
}

TEST_F(ImpostorGrid, TheTilePassDrawsSixteenTilesAndRestoresViewAndProjection) {
    auto o = Make(11);
    GraphicsDevicePtr device = TheGraphicsDevice();
    // The two matrices differ in their translation, so a pass that swapped them on restoring would
    // be noticed too.
    const Matrix44 view = test::Translation(1.0f, 2.0f, 3.0f);
    const Matrix44 projection = test::Translation(4.0f, 5.0f, 6.0f);
    device->view = view;
    device->projection = projection;
    // No update runs in this test, so the bone matrices of the frame record are written here, all
    // as identity, before the pass is rendered.
    WriteRecord<ImpostorGridFrame>(o->base.base.slot, [](GuestPtr<ImpostorGridFrame> r) {
        for (auto& block : r->bones)
            for (auto& bone : block) bone = test::Translation(0.0f, 0.0f, 0.0f);
    });
    RenderImpostorGrid(guest(), o, kLayerOnePass);
    ASSERT_EQ(ImpostorSpied().draws.size(), 16u);
    for (uint32_t m = 0; m < 8; ++m) {
        for (uint32_t v = 0; v < 2; ++v) {
            // Draws come in pairs per model, one for each row of tiles. For m = 3 and v = 1 this
            // is draw 7, whose viewport starts at x = 192, y = 128. All tiles together cover 512
            // by 256.
            const auto& d = ImpostorSpied().draws[2 * m + v];
            EXPECT_EQ(uint32_t(d[0]), uint32_t(o->instances[m]));
            EXPECT_EQ((std::array<int32_t, 4>{d[1], d[2], d[3], d[4]}),
                      (std::array<int32_t, 4>{int32_t(64 * m), int32_t(128 * v), 64, 128}));
        }
    }
    // An empty stack shows that each viewport pushed for a tile was popped again.
    EXPECT_FALSE(GuestPtr<ViewportNode>(device->viewportStack));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(float(device->view.m[i]), float(view.m[i])) << i;
        EXPECT_EQ(float(device->projection.m[i]), float(projection.m[i])) << i;
    }
    // The pass must give back its read lock on the record table, or the count would stay above
    // zero.
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);

    // Both logs still hold the tile pass, so they are emptied for the next pass to be judged
    // alone.
    ImpostorSpied().draws.clear();
    recorder().ClearLog();
    RenderImpostorGrid(guest(), o, kScaledViewPass);
    EXPECT_TRUE(ImpostorSpied().draws.empty());
    EXPECT_TRUE(recorder().Commands().empty());
    Destroy(o);
}

TEST_F(ImpostorGrid, TheGridPassDrawsTheSevenMeshesFromTheTileTarget) {
    auto o = Make(2);
    auto target = New<TextureResource>();
    std::memset(target.get(), 0, sizeof(TextureResource));
    // The target must be in place before the pass runs; its address is looked for in texture stage
    // 0 afterwards.
    manager->targets[1] = target.address();
    recorder().ClearLog();
    RenderImpostorGrid(guest(), o, kMainPass);
    std::vector<uint32_t> counts;
    std::vector<uint32_t> first_quad;
    for (const auto& c : recorder().Commands()) {
        if (c.op != pgl::Op::kDrawIndexedPrimitive) continue;
        // This argument is compared with the index count, six for each quad, so a mesh of 10 quads
        // must give 60.
        counts.push_back(c.args[3]);
        if (first_quad.empty()) first_quad.assign(c.indices.begin(), c.indices.begin() + 6);
    }
    std::vector<uint32_t> expected;
    for (uint32_t k = 0; k < kImpostorGridCount; ++k)
        expected.push_back(6 * uint32_t(int32_t(o->quadCounts[k])));
    EXPECT_EQ(counts, expected);
    // The quad is two triangles, 0-2-1 and 1-2-3. They run along the shared edge 1-2 in opposite
    // directions, which gives both the same winding.
    EXPECT_EQ(first_quad, (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
    GraphicsDevicePtr device = TheGraphicsDevice();
    EXPECT_EQ(uint32_t(device->stageTextures[0]), target.address());
    EXPECT_EQ(uint32_t(device->currentDrawDesc), descriptions[29]);
    Destroy(o);
}

}  // namespace
