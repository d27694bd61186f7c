/*
 * Runs the particle system's start-up, lookup and shutdown on definition files in a temporary
 * folder, with the resource registry replaced by fakes. The usual path is Start, which writes the
 * XML and calls Init; the tests then read the stored definitions, the free list and the tables
 * from guest memory. Two tests skip start-up and hand a definition of their own to
 * ResolveParticleDefinition, so they also destroy it. The fakes keep their state in globals that
 * the fixture clears, and started_ tells the destructor whether the system still has to be shut
 * down.
 */
#include "generated/default/effects/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "generated/default/effects/curve_record.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_evaluator.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/effects/particle_pool.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/file_damage.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;
using namespace title::effects_data;

// The kind-1 registry as the particle system sees it: path to object.
std::map<std::string, uint32_t> g_kind1;
// Paths in the order they were added, repeats included. The map would fold a second registration
// of the same path into one entry; this list shows it.
std::vector<std::string> g_kind1_added;

// Returns 0 for an unknown path, which the tests treat as no resource.
uint32_t ParticleFakeFindKind1(Guest&, GuestPtr<char> path) {
    const auto it = g_kind1.find(path.get());
    return it == g_kind1.end() ? 0 : it->second;
}
TITLE_FUNCTION_SYNTHETIC(ParticleFakeFindKind1);

void ParticleFakeAddKind1(Guest&, GuestPtr<char> path, uint32_t, uint32_t, uint32_t) {
    g_kind1_added.push_back(path.get());
    // The growing map size gives each new path its own address, and the base keeps it from being
    // 0, the value for not found.
    g_kind1[path.get()] = 0x7000 + uint32_t(g_kind1.size());
}
TITLE_FUNCTION_SYNTHETIC(ParticleFakeAddKind1);

// Finds nothing, even after an add, so no path of this kind ever yields an object here.
uint32_t ParticleFakeFindKind7(Guest&, GuestPtr<char>) { return 0; }
TITLE_FUNCTION_SYNTHETIC(ParticleFakeFindKind7);
void ParticleFakeAddKind7(Guest&, GuestPtr<char>, uint32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(ParticleFakeAddKind7);

class ParticleSystemTest : public test::GuestFixture {
  protected:
    // The maps are globals that outlive a fixture, so they are emptied for each test. The four
    // registry functions are replaced at their guest addresses, so that calls made through those
    // addresses reach the fakes.
    ParticleSystemTest() {
        xapi::SetDataRoot("game", dir_.path());
        g_kind1.clear();
        g_kind1_added.clear();
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind1>(),
                            &TranslatedEntry<&ParticleFakeFindKind1>);
        test::PatchFunction(base(), GuestAddressOf<&AddResourceKind1>(),
                            &TranslatedEntry<&ParticleFakeAddKind1>);
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind7>(),
                            &TranslatedEntry<&ParticleFakeFindKind7>);
        test::PatchFunction(base(), GuestAddressOf<&AddResourceKind7>(),
                            &TranslatedEntry<&ParticleFakeAddKind7>);
    }
    ~ParticleSystemTest() override {
        // The system goes down first, while files and data roots still exist. A test that shuts it
        // down itself must clear started_, or this would run a second time.
        if (started_) ShutdownParticleSystem(guest());
        crt::CloseAllFiles();
        xapi::ClearDataRoots();
    }

    // Writes `body` as the file at `file` (below the game folder) and starts the system on it.
    void Start(const std::string& body, const std::string& file = "fx/particles.xml") {
        // An empty body writes nothing, so the system then starts on whatever is, or is not, at
        // that path.
        if (!body.empty()) dir_.Write(file, body);
        std::string path = file;
        // The host file is written with forward slashes, while the system is given the same path
        // with backslashes.
        for (char& c : path) c = c == '/' ? '\\' : c;
        Init(path);
    }
    void Init(const std::string& path) {
        InitParticleSystem(guest(), GuestPtr<char>(GuestText(path)));
        started_ = true;
    }
    int32_t Find(const std::string& name) {
        return FindParticleDefinitionIndex(guest(), GuestPtr<char>(GuestText(name)));
    }
    // Uses the stored length and not a terminator, so a wrong length shows in the comparison.
    static std::string Text(const GameString& s) { return std::string(s.chars.get(), uint32_t(s.length)); }
    int32_t Count() {
        int32_t n = 0;
        for (int32_t i = 0; i < kMaxParticleDefinitions; ++i) n += GetParticleDefinition(i) ? 1 : 0;
        return n;
    }

    test::TempDir dir_;
    bool started_ = false;
};

TEST_F(ParticleSystemTest, AFullFileStoresTheFirst680InOrderAndReportsEachRefusedElement) {
    std::string body = "<particles>\n";
    // Two elements more than the table holds, so p680 and p681 must be refused, each with a report
    // of its own.
    for (int i = 0; i < 682; ++i) body += "<particle name=\"p" + std::to_string(i) + "\" life=\"2\"/>\n";
    Start(body + "</particles>\n");
    ASSERT_EQ(Count(), 680);
    EXPECT_EQ(Find("p0"), 0);
    EXPECT_EQ(Find("p679"), 679);
    EXPECT_EQ(Find("p680"), -1);
    EXPECT_EQ(Find("p681"), -1);
    int refused = 0;
    for (const Report& r : reports()) {
        // The refusals are told apart from other reports by their kind and by the limit of 680 in
        // their text.
        if (r.kind == ReportKind::DebugPrintfPrefixed && r.text.find("680") != std::string::npos) ++refused;
    }
    EXPECT_EQ(refused, 2);

    EXPECT_EQ(int32_t(Load32(kParticleFreeHead)), 0);
    int32_t visited = 0;
    // Each index must equal the number of entries already visited, so a link that goes back or
    // skips one stops the walk at once instead of looping.
    for (int32_t i = int32_t(Load32(kParticleFreeHead)); i != -1;
         i = int32_t(Load32(kParticleFreeNext + 4 * i))) {
        ASSERT_EQ(i, visited);
        ++visited;
    }
    EXPECT_EQ(visited, kMaxParticles);
    EXPECT_EQ(LoadF32(kParticleSineTable), 0.0f);
    EXPECT_EQ(LoadF32(kParticleViewOrigin + 12), 1.0f);
}

TEST_F(ParticleSystemTest, AMissingFileStillBuildsTheTablesAndNoNameIsFound) {
    Init("fx\\absent.xml");
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Find("p0"), -1);
    EXPECT_EQ(Find(""), -1);
    EXPECT_EQ(FindParticleDefinitionIndex(guest(), GuestPtr<char>()), -1);
    // The last particle ends the free list, which shows that the pool was built although no
    // definitions could be read.
    EXPECT_EQ(int32_t(Load32(kParticleFreeNext + 4 * 2047)), -1);
    EXPECT_EQ(LoadF32(kParticleSineTable), 0.0f);
    const float k = LoadF32(kParticleSineStep);
    // Compared for equality, so the steps must match: the angle is a float product, the sine is
    // taken in double precision, and only the result is rounded to float.
    EXPECT_EQ(LoadF32(kParticleSineTable + 4 * 90), float(std::sin(double(90.0f * k))));
    EXPECT_EQ(ExpressionEvaluatorRefCount(), 1);
}

TEST_F(ParticleSystemTest, ARootThatIsNeverClosedStopsAtTheEndOfTheData) {
    // The data breaks off inside the second element's name. The first element was never closed
    // either, yet it is stored with its lifetime.
    Start("<particles><particle name=\"open\" life=\"1.5\"><particle name=\"inner");
    EXPECT_EQ(Find("open"), 0);
    EXPECT_EQ(GetParticleDefinitionLifetime(guest(), 0), 1.5f);
}

TEST_F(ParticleSystemTest, AttributesSetTheirFieldsByRule) {
    // Attributes go to the definition opened last, whichever element carries them, so the children
    // of "a" set its texture and flags. The curve texts lack their closing bracket on purpose:
    // they are kept as written and still yield their first value.
    Start(R"(<particles>
<note name="before" life="9"/>
<particle name="a" link="b2" floor="0.5" model="" texture="" facing="true" low="1" along="0" scale="range(1, one" rate="2" gravity="9.5" drag="0.25" restitution="0.75" fade="range(2, one" life="3" spin="4" tint="1" flags="move gravity">
  <child texture="spark.tga" model=""/>
  <child flags="antigravity floor"/>
</particle>
<particle name="b" texture="first.tga"><x texture=""/><x name="b2" unknown="1"/></particle>
<particle name="c" flags="drag link fade rebound rotate viewspace"/>
<particle name="d" flags="nothing"/>
</particles>)");
    ASSERT_EQ(Count(), 4);
    const ParticleDefinitionPtr a = GetParticleDefinition(0);
    EXPECT_EQ(Text(a->name), "a");
    EXPECT_EQ(Text(a->linkedName), "b2");
    EXPECT_EQ(float(a->floorHeight), 0.5f);
    EXPECT_EQ(Text(a->modelName), "");
    // The file's words differ from the field names: "facing" sets fixedOrientation, "low"
    // secondBatch and "along" faceVelocity. Both "true" and "1" count as set, "0" does not.
    EXPECT_EQ(a->fixedOrientation, 1);
    EXPECT_EQ(a->secondBatch, 1);
    EXPECT_EQ(a->faceVelocity, 0);
    EXPECT_EQ(Text(a->curveTextA), "range(1, one");
    EXPECT_EQ(float(a->extraRate), 2.0f);
    EXPECT_EQ(float(a->gravity), 9.5f);
    EXPECT_EQ(float(a->drag), 0.25f);
    EXPECT_EQ(float(a->bounce), 0.75f);
    EXPECT_EQ(Text(a->curveTextB), "range(2, one");
    EXPECT_EQ(float(a->lifetime), 3.0f);
    EXPECT_EQ(float(a->spin), 4.0f);
    EXPECT_EQ(a->computedTint, 1);
    // The later flags replace every bit; "antigravity" holds the gravity keyword.
    EXPECT_EQ(uint32_t(a->flags), uint32_t(ParticleFlagGravity | ParticleFlagFloor));
    EXPECT_EQ(Text(a->texturePath), "fx\\spark.dds");
    EXPECT_EQ(float(a->curveA.values[0]), 1.0f);
    EXPECT_EQ(float(a->curveB.values[0]), 2.0f);
    // Definition 1 is called "b2" only because a nested element renames it, and that comes after
    // "a" in the file. The link can be found only if names are looked up once they are final.
    EXPECT_EQ(int32_t(a->linkedIndex), 1) << "a forward link";

    const ParticleDefinitionPtr b = GetParticleDefinition(1);
    EXPECT_EQ(Text(b->name), "b2") << "a nested element's attribute sets the open definition";
    EXPECT_EQ(Text(b->texturePath), "fx\\first.dds") << "an empty value keeps the earlier one";
    EXPECT_EQ(uint32_t(b->flags), 0u) << "no flags attribute: zero, not heap leftovers";
    EXPECT_EQ(float(b->lifetime), 0.0f);
    EXPECT_EQ(int32_t(b->linkedIndex), -1);

    // Six keywords give six bits: 0x100 + 0x40 + 0x20 + 0x10 + 0x08 + 0x04 = 0x17C.
    EXPECT_EQ(uint32_t(GetParticleDefinition(2)->flags), 0x17Cu);
    // A word that matches no keyword adds no bit, and the definition is still stored.
    EXPECT_EQ(uint32_t(GetParticleDefinition(3)->flags), 0u);
    EXPECT_EQ(Find("before"), -1) << "an attribute before the first definition is ignored";
}

TEST_F(ParticleSystemTest, TexturePathsAreMadeRelativeToTheDefinitionFolder) {
    struct Case {
        std::string file, texture, expected;
    };
    // The folder ends at the last slash of either kind, and a file path that ends in a slash gives
    // none. The extension is cut from the joined path, not from the name alone: "plain" has no
    // dot, so "game:\\a.b\\plain" is cut at the dot in the folder and becomes "game:\\a.dds".
    const Case cases[] = {
        {"game:\\fx\\particles.xml", "spark.tga", "game:\\fx\\spark.dds"},
        {"data/fx/p.xml", "spark.tga", "data/fx/spark.dds"},
        {"particles.xml", "spark.tga", "spark.dds"},
        {"game:\\fx\\", "spark.tga", "spark.dds"},
        {"game:\\a.b\\particles.xml", "plain", "game:\\a.dds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = ConstructParticleDefinition(guest(), New<ParticleDefinition>());
        // The string is a member inside the guest record, so its guest address is the record's
        // address plus the member's offset.
        AssignStringChars(guest(),
                          GuestPtr<GameString>(d.address() + offsetof(ParticleDefinition, texturePath)),
                          GuestPtr<char>(GuestText(c.texture)), -1);
        ResolveParticleDefinition(guest(), 0, d, GuestPtr<char>(GuestText(c.file)));
        EXPECT_EQ(Text(d->texturePath), c.expected);
        EXPECT_NE(uint32_t(d->textureResource), 0u);
        EXPECT_EQ(int32_t(d->linkedIndex), -1);
        // The definition never entered the system's table, so no shutdown would free what it
        // holds.
        DestroyParticleDefinitionBody(guest(), d);
    }
}

TEST_F(ParticleSystemTest, SharedTexturesRegisterOnceAndLinksResolve) {
    Start(R"(<r>
<particle name="self" link="self" texture="smoke.tga"/>
<particle name="two" texture="smoke.tga" life="5"/>
<particle name="long" link="missing"/>
</r>)");
    // Definitions 0 and 1 name the same file. The first one registers it and the second finds it,
    // so both end up with one address.
    ASSERT_EQ(g_kind1_added.size(), 1u);
    EXPECT_EQ(g_kind1_added[0], "fx\\smoke.dds");
    const uint32_t resource = g_kind1.at("fx\\smoke.dds");
    EXPECT_EQ(uint32_t(GetParticleDefinition(0)->textureResource), resource);
    EXPECT_EQ(uint32_t(GetParticleDefinition(1)->textureResource), resource);
    // The resource table has four bytes for each definition: offset 4 belongs to "two", and offset
    // 8 to "long", which has no texture.
    EXPECT_EQ(Load32(kParticleDefinitionResources + 4), resource);
    EXPECT_EQ(Load32(kParticleDefinitionResources + 8), 0u);
    // A definition may link to itself; a name that no definition has gives -1.
    EXPECT_EQ(int32_t(GetParticleDefinition(0)->linkedIndex), 0);
    EXPECT_EQ(int32_t(GetParticleDefinition(2)->linkedIndex), -1);
    EXPECT_EQ(GetParticleDefinitionLifetime(guest(), 1), 5.0f);
    // Indices outside the table and empty slots both read as a lifetime of 0, so callers get a
    // number without checking first.
    EXPECT_EQ(GetParticleDefinitionLifetime(guest(), -1), 0.0f);
    EXPECT_EQ(GetParticleDefinitionLifetime(guest(), 680), 0.0f);
    EXPECT_EQ(GetParticleDefinitionLifetime(guest(), 100), 0.0f) << "an empty slot";
}

TEST_F(ParticleSystemTest, ATexturePathTooLongForTheBufferLeavesNoTexture) {
    // The folder of the definition file fits, the folder with the name does not.
    auto d = ConstructParticleDefinition(guest(), New<ParticleDefinition>());
    AssignStringChars(guest(), GuestPtr<GameString>(d.address() + offsetof(ParticleDefinition, texturePath)),
                      GuestPtr<char>(GuestText(std::string(400, 'n') + ".tga")), -1);
    // The folder with its separator takes 701 characters and the texture name 404, which makes
    // 1105 when joined. The outcome must be a report and an empty resource slot, with nothing
    // registered under a shortened path.
    const std::string file = std::string(700, 'f') + "\\particles.xml";
    ResolveParticleDefinition(guest(), 3, d, GuestPtr<char>(GuestText(file)));
    EXPECT_EQ(uint32_t(d->textureResource), 0u);
    EXPECT_EQ(Load32(kParticleDefinitionResources + 12), 0u);
    EXPECT_TRUE(g_kind1_added.empty());
    EXPECT_GT(ReportCount(), 0u);
    DestroyParticleDefinitionBody(guest(), d);
}

TEST_F(ParticleSystemTest, ShutdownFreesEveryDefinitionAndReleasesEveryParticle) {
    // The first definition has a texture and a curve and links to itself, so shutdown has a
    // resource slot to clear and must cope with a link back to the definition it is freeing.
    Start(R"(<r><particle name="a" link="a" texture="s.tga" scale="range(1, one"/><particle name="b"/></r>)");
    // The first, an inner and the last particle, marked by hand. The pins matter because shutdown
    // must release pinned particles as well.
    for (int32_t i : {0, 5, 2047}) {
        GetParticle(guest(), i)->active = 1;
        GetParticle(guest(), i)->pinned = 1;
    }
    ShutdownParticleSystem(guest());
    // Keeps the destructor from shutting the system down again.
    started_ = false;
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(ExpressionEvaluatorRefCount(), 0);
    for (int32_t i = 0; i < kMaxParticles; ++i) {
        ASSERT_EQ(GetParticle(guest(), i)->active, 0) << i;
        ASSERT_EQ(GetParticle(guest(), i)->pinned, 0) << i;
    }
    for (int32_t i = 0; i < kMaxParticleDefinitions; ++i) {
        ASSERT_EQ(Load32(kParticleDefinitionResources + 4 * i), 0u);
        ASSERT_EQ(Load32(kParticleDefinitionModels + 4 * i), 0u);
    }
}

// The demo's particle definitions damaged as a player's copy may be: the
// system keeps what it could read, and one warning names the file, read twice.
TEST_F(ParticleSystemTest, DamagedDemoDefinitionsAreNamedOnceByTheirPath) {
    demo_game::DemoGameWriter out(dir_.path());
    demo_game::WriteEffectFiles(out);
    const std::string original = test::TempDir::Read(dir_ / "fx/particles.xml");
    ASSERT_FALSE(original.empty());
    const test::DamageSpec spec{13, nullptr};  // its end tag: the text holds no count of its own
    for (const test::FileDamage damage : test::DamagesFor(spec)) {
        SCOPED_TRACE(test::FileDamageName(damage));
        // Files already named are remembered across runs, so without this the warning for the
        // first kind of damage would silence those for the next.
        tern::ForgetNamedDamagedFilesForTesting();
        test::PutDamagedFile(dir_ / "fx/particles.xml", original, damage, spec);
        test::LogCapture log;
        // The second start reads the same damaged file again and must not add a second warning. A
        // running system is shut down first, including the one left over from the previous kind of
        // damage.
        for (int use = 0; use < 2; ++use) {
            if (started_) ShutdownParticleSystem(guest());
            Init("fx\\particles.xml");
        }
        bool below_warning = false;
        // The log is searched for the path with forward slashes although Init was given
        // backslashes. The flag tells whether a line naming the file was logged below warning
        // level.
        const auto naming = test::LinesNaming(log, "fx/particles.xml", &below_warning);
        std::printf("| particle definitions (XML) | %s | %zu | %s |\n", test::FileDamageName(damage),
                    naming.size(), naming.empty() ? "" : naming.front().c_str());
        EXPECT_EQ(naming.size(), 1u);
        EXPECT_FALSE(below_warning);
    }
}

}  // namespace
