/*
 * Writes light definitions as XML, reads them into the scene light registry and checks slots,
 * fields, lookup, tree updates and memory. Load turns the count and the light tokens into one flat
 * list of values, which the reader consumes in order, so a wrong count or tree puts everything
 * after it out of step. The registry is reached through a global: GetSceneLightRegistry provides
 * one, and Drop destroys it and clears the global. Tests that compare heap usage call Drop
 * themselves, and the fixture's destructor does so for the others.
 */
#include "generated/default/models/scene_light_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/models/ramped_transform.h"
#include "tests/models/definition_tokens.h"
#include "tests/models/serializer_fixture.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;
using test::Tokens;

class SceneLightRegistryTest : public test::SerializerFixture {
  protected:
    // Drop needs the guest, so it runs here, before the base fixture is torn down.
    ~SceneLightRegistryTest() override { Drop(); }

    // Writes the definition file and reads it into the registry.
    uint32_t Load(const std::string& count, const std::vector<test::LightTokens>& lights) {
        // The count is passed as text, apart from the lights, so a test can announce more or fewer
        // than the file holds.
        Tokens values{count};
        for (const test::LightTokens& l : lights) test::Append(values, test::Light(l));
        std::string xml = "<lights>";
        for (const std::string& v : values) xml += "<v a=\"" + v + "\"/>";
        dir_.Write("lights.xml", xml + "</lights>");
        return LoadSceneTransformTrees(guest(), GetSceneLightRegistry(guest()), path_);
    }
    SceneLightRegistryPtr Registry() { return ExistingSceneLightRegistry(); }
    // Destroys the registry the way the render manager does.
    void Drop() {
        // Destroying releases what the registry owns, and its own block is freed after that. The
        // global is cleared last so that the next Load does not pick up the freed address.
        if (SceneLightRegistryPtr registry = Registry()) {
            DestroySceneLightRegistry(guest(), registry);
            FreeTracked(guest(), registry.address());
        }
        Store32(models_data::kSceneLightRegistryGlobal, 0);
    }
    SceneLightPtr Find(const std::string& name) { return FindSceneLight(guest(), Registry(), String(name)); }
    static std::array<float, 4> Floats(const be<float>* v) { return {v[0], v[1], v[2], v[3]}; }

    GuestPtr<GameString> path_ = String("lights.xml");
};

TEST_F(SceneLightRegistryTest, SeventyLightsFillTheSixtyFourSlotsAndTheRegistryGivesEveryBlockBack) {
    std::vector<test::LightTokens> lights(70);
    for (int i = 0; i < 70; ++i) lights[i].name = "l" + std::to_string(i);
    // Lights past the slots are read whole, trees and all.
    lights[66].tree =
        test::Node(2, {test::Node(2, {}, test::Triple("0", "1 1 1"))}, test::Triple("0", "2 2 2"));
    // These strings are created before the heap reading, so they do not count as a leak in the
    // comparison at the end.
    const GuestPtr<GameString> last = String("l63"), past = String("l64");
    const uint32_t before = heap().bytes_in_use();
    EXPECT_EQ(Load("70", lights), 1u);
    ASSERT_TRUE(Registry());
    EXPECT_EQ(int32_t(Registry()->count), 64);
    SceneLightPtr found = FindSceneLight(guest(), Registry(), last);
    EXPECT_TRUE(found);
    // Indices run from 0 to 63, so "l63" sits in the last slot and "l64" is the first light
    // without one.
    EXPECT_EQ(GetNthSceneLight(guest(), Registry(), 63).address(), found.address());
    EXPECT_FALSE(FindSceneLight(guest(), Registry(), past));
    EXPECT_FALSE(GetNthSceneLight(guest(), Registry(), 64));
    Drop();
    // Covers the six lights that found no slot as well, among them number 66 with its nested tree.
    EXPECT_EQ(heap().bytes_in_use(), before);
}

TEST_F(SceneLightRegistryTest, ALightTakesItsFieldsInFileOrderAndItsKindFromTheKeyword) {
    test::LightTokens first;
    first.name = "key";
    // The last number goes to element 0 and the others move up one, giving 0.25, 0.75, 0.125, 0.5.
    // vector_c and vector_d keep the order they are written in.
    first.colour_b = "0.75 0.125 0.5 0.25";
    first.parameter = "7";
    first.vector_c = "1 2 3 4";
    first.vector_d = "5 6 7 8";
    first.tree = test::Node(3, {});
    // A keyword that is not known, or an empty one, gets the same kind as "point".
    const std::pair<const char*, int32_t> kinds[] = {
        {"ambient", 0}, {"directional", 1}, {"point", 2}, {"spot", 3}, {"laser", 2}, {"", 2},
    };
    std::vector<test::LightTokens> lights{first};
    for (const auto& [keyword, kind] : kinds) {
        test::LightTokens l;
        l.name = std::string("kind-") + keyword;
        l.kind = keyword;
        lights.push_back(l);
    }
    ASSERT_EQ(Load(std::to_string(lights.size()), lights), 1u);

    SceneLightPtr light = Find("key");
    ASSERT_TRUE(light);
    EXPECT_EQ(Floats(light->colourA), (std::array<float, 4>{1, 1, 0.5f, 0.25f})) << "element 0 comes last";
    EXPECT_EQ(Floats(light->colourB), (std::array<float, 4>{0.25f, 0.75f, 0.125f, 0.5f}));
    EXPECT_EQ(Floats(light->position), (std::array<float, 4>{0, 5, 0, 1}));
    EXPECT_EQ(Floats(light->direction), (std::array<float, 4>{0, -1, 0, 0}));
    EXPECT_EQ(int32_t(light->parameter), 7);
    EXPECT_EQ(Floats(light->vectorC), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(Floats(light->vectorD), (std::array<float, 4>{5, 6, 7, 8}));
    EXPECT_EQ(float(light->scalarE), 0.5f);
    EXPECT_EQ(uint32_t(light->root.flags), 3u);
    EXPECT_NE(uint32_t(light->root.controller), 0u) << "the constructor's controller stays";
    for (const auto& [keyword, kind] : kinds) {
        SCOPED_TRACE(keyword);
        SceneLightPtr l = Find(std::string("kind-") + keyword);
        ASSERT_TRUE(l);
        EXPECT_EQ(int32_t(l->kind), kind);
    }
}

// The unnamed light is registered and takes slot 0, which puts "rim" in slot 1. Names must match
// as a whole, so "ri" finds nothing.
TEST_F(SceneLightRegistryTest, AnEmptyNameFindsNothingEvenBesideALightWithAnEmptyName) {
    test::LightTokens unnamed, named;
    unnamed.name = "";
    named.name = "rim";
    ASSERT_EQ(Load("2", {unnamed, named}), 1u);
    EXPECT_EQ(int32_t(Registry()->count), 2);
    EXPECT_FALSE(Find(""));
    EXPECT_EQ(Find("rim").address(), GetNthSceneLight(guest(), Registry(), 1).address());
    EXPECT_FALSE(Find("ri"));
}

TEST_F(SceneLightRegistryTest, CountsTheFileDoesNotBackEndTheRead) {
    struct Case {
        const char* count;
        int32_t registered;
    };
    // A negative count reads nothing; a huge one fills the slots and stops
    // once the file has nothing left.
    for (const Case& c : {Case{"-1", 0}, Case{"-2147483648", 0}, Case{"2147483647", 64}}) {
        SCOPED_TRACE(c.count);
        const uint32_t before = heap().bytes_in_use();
        // The file holds a single light whatever the count says, and the read still returns 1.
        EXPECT_EQ(Load(c.count, {test::LightTokens{}}), 1u);
        EXPECT_EQ(int32_t(Registry()->count), c.registered);
        Drop();
        EXPECT_EQ(heap().bytes_in_use(), before);
    }
}

TEST_F(SceneLightRegistryTest, ARefusedTreeStopsTheReadAfterItsLight) {
    test::LightTokens bad, next;
    bad.name = "bad";
    // Changing the last token to 1 and adding a 9 gives a tree the reader refuses.
    bad.tree = test::Node(2, {});
    bad.tree.back() = "1";
    bad.tree.push_back("9");
    next.name = "next";
    ClearReports();
    EXPECT_EQ(Load("2", {bad, next}), 0u);
    EXPECT_GE(ReportCount(), 1u);
    // The light whose tree was refused keeps its slot and can still be found by name.
    EXPECT_EQ(int32_t(Registry()->count), 1);
    EXPECT_TRUE(Find("bad"));
    EXPECT_FALSE(Find("next")) << "the file is out of step after a refused tree";
}

// The root is offset by (3, 0, 0) and its child by (0, 1, 0). After one update the child stands at
// (3, 1), its own offset on top of its parent's, and its flags have gone from 0 to 2.
TEST_F(SceneLightRegistryTest, AnUpdateMovesEveryLightsTreeAndWakesItsChildren) {
    test::LightTokens l;
    l.tree = test::Node(2, {test::Node(0, {}, test::Triple("0", "0 1 0"))}, test::Triple("0", "3 0 0"));
    ASSERT_EQ(Load("1", {l}), 1u);
    SceneLightPtr light = GetNthSceneLight(guest(), Registry(), 0);
    UpdateSceneLights(guest(), Registry(), 1.0f);
    EXPECT_EQ(float(light->root.world.m[12]), 3.0f);
    // children.data points at an array of node addresses, so the first child takes one more load.
    TransformNodePtr child(Load32(uint32_t(light->root.children.data)));
    EXPECT_EQ(uint32_t(child->flags), 2u);
    EXPECT_EQ(float(child->world.m[12]), 3.0f);
    EXPECT_EQ(float(child->world.m[13]), 1.0f);
}

TEST_F(SceneLightRegistryTest, ALightThatCannotBeAllocatedIsNotRegistered) {
    // The registry needs memory of its own, so it is created before the heap is used up.
    SceneLightRegistryPtr registry = GetSceneLightRegistry(guest());
    ASSERT_TRUE(registry);
    std::vector<uint32_t> filler;
    // Takes 1 MiB blocks until none is left, then 64-byte blocks for the remains.
    for (uint32_t size : {1u << 20, 64u})
        for (uint32_t block; (block = Alloc(size)) != 0;) filler.push_back(block);
    EXPECT_FALSE(CreateSceneLight(guest()));
    EXPECT_EQ(int32_t(registry->count), 0);
    EXPECT_FALSE(GetNthSceneLight(guest(), registry, 0));
    for (uint32_t block : filler) heap().Free(block);
}

// The demo folder's scene: the key and fill lights the ball and the figures
// ask for, of the kinds and colours it gives them.
TEST_F(SceneLightRegistryTest, TheDemoScenesLightsAreTheKeyAndTheFill) {
    demo_game::DemoGameWriter out(dir_.path());
    demo_game::WriteCameraFiles(out);
    const GuestPtr<GameString> path = String("data/scene_trees.txt");
    ASSERT_EQ(LoadSceneTransformTrees(guest(), GetSceneLightRegistry(guest()), path), 1u);
    ASSERT_TRUE(Registry());
    EXPECT_EQ(int32_t(Registry()->count), 2);
    const SceneLightPtr key = Find("light_key"), fill = Find("light_fill");
    ASSERT_TRUE(key);
    ASSERT_TRUE(fill);
    EXPECT_EQ(int32_t(key->kind), 1) << "directional";
    EXPECT_EQ(int32_t(fill->kind), 0) << "ambient";
    // Colours and direction are held to bounds rather than exact values, so the demo's numbers can
    // change within them.
    EXPECT_GT(Floats(key->colourA)[0], 0.5f);
    EXPECT_LT(Floats(key->direction)[1], 0.0f) << "from above";
    EXPECT_GT(Floats(fill->colourB)[2], 0.0f);
}

}  // namespace
