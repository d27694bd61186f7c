/*
 * Checks the library that reads draw descriptions from an XML file, finds them by name and format
 * code, and shares the shaders they use. Most tests write a definition file into a temporary data
 * root, load it, and then inspect the library, the shader file cache and the recorder's count of
 * live shaders. Format keywords become bit codes, which the exact find compares for equality and
 * the compatible find as a subset. Shaders are counted per file, so releasing descriptions is
 * followed down to the last user.
 */
#include "generated/default/gfx/draw_description_library.h"

#include <gtest/gtest.h>

#include <string>

#include "generated/default/gfx/text_data.h"
#include "generated/default/render/game_string.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "tests/gfx/gfx_device_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title;

class DrawDescriptionLibraryTest : public test::GfxDeviceFixture {
  protected:
    // The data root must point at the temporary directory before a load, because the definition
    // file and the shaders are looked up there. The library is constructed but left empty, and
    // each test decides what to load.
    DrawDescriptionLibraryTest() {
        xapi::SetDataRoot("game", dir_.path());
        library_ = New<DrawDescriptionLibrary>();
        ConstructDrawDescriptionLibrary(guest(), library_);
    }
    ~DrawDescriptionLibraryTest() override {
        // Open files are closed before the roots are dropped and before dir_ is destroyed after
        // this body.
        crt::CloseAllFiles();
        xapi::ClearDataRoots();
    }
    // Writes the definition file and the shader files it names, then loads it.
    void Load(const std::string& definitions) {
        // The definitions are wrapped in a root element here, so tests pass just the entries.
        dir_.Write("shaders/draw_descriptions.xml", "<descriptions>\n" + definitions + "</descriptions>\n");
        LoadDrawDescriptionLibrary(guest(), library_);
    }
    // The contents are ordinary text that differs by name. That is enough for a shader object to
    // be created, as the tests count objects and never run a shader.
    void Shader(const std::string& name) { dir_.Write(name, "compiled " + name); }
    GuestPtr<DrawDescription> Find(const std::string& name, uint32_t code) {
        return FindDrawDescription(guest(), library_, GuestPtr<char>(GuestText(name)), code);
    }
    GuestPtr<DrawDescription> FindCompatible(const std::string& name, uint32_t code) {
        return FindCompatibleDrawDescription(guest(), library_, GuestPtr<char>(GuestText(name)), code);
    }
    std::string Name(int32_t i) { return tern::memory::ReadGuestString(library_->names[i]); }
    // Reads the string inside the description by its byte offset, 8 for the vertex shader's file
    // and 20 for the pixel shader's, so the offsets must follow any change to the layout of
    // DrawDescription. The text is taken by its stored length, not up to a terminator.
    static std::string FileName(GuestPtr<DrawDescription> d, bool vertex) {
        GuestPtr<GameString> s(d.address() + (vertex ? 8 : 20));
        return std::string(s->chars.get(), uint32_t(s->length));
    }
    size_t LiveShaders() {
        return recorder().LiveObjects(pgl::ObjectKind::kVertexShader) +
               recorder().LiveObjects(pgl::ObjectKind::kPixelShader);
    }
    // Searches the cache for the entry holding this shader and gives null if there is none. Pass a
    // nonzero shader: unused entries hold a null shader, so 0 would match the first of them.
    GuestPtr<ShaderFileEntry> CacheEntryOf(uint32_t shader) {
        for (uint32_t i = 0; i < kShaderFileCacheSize; ++i) {
            if (ShaderFileCacheEntry(i)->shader.address() == shader) return ShaderFileCacheEntry(i);
        }
        return {};
    }

    test::TempDir dir_;
    DrawDescriptionLibraryPtr library_;
};

TEST_F(DrawDescriptionLibraryTest, ConstructionPublishesAnEmptyLibrary) {
    EXPECT_EQ(TheDrawDescriptionLibrary().address(), library_.address());
    // The accessor and the word in guest memory must give the same library, since guest code reads
    // the pointer from that address.
    EXPECT_EQ(Load32(text_data::kDrawDescriptionLibraryPointer), library_.address());
    EXPECT_EQ(int32_t(library_->count), 0);
    EXPECT_EQ(uint32_t(library_->pendingFormat), 0u) << "the pending code starts defined";
}

TEST_F(DrawDescriptionLibraryTest, DefinitionsAreReadWithTheirFilesOptionsAndFormats) {
    Shader("a.vsh");
    Shader("a.psh");
    // PNT stands for code 11 (0x0B) and PNT_TB_SKIN for 0x780B. The two entries also switch on one
    // option each, with "true" and with "1", and both spellings must set the option byte to 1
    // while an absent attribute leaves it 0.
    Load(R"(<d name="plain" vertexShader="a.vsh" pixelShader="a.psh" vertexState="true" format="PNT"/>
<d name="skinned" vertexShader="a.vsh" pixelShader="a.psh" pixelState="1" format="PNT_TB_SKIN"/>
)");
    ASSERT_EQ(int32_t(library_->count), 2);
    EXPECT_EQ(Name(0), "plain");
    EXPECT_EQ(Name(1), "skinned");
    auto plain = Find("plain", 11);
    ASSERT_TRUE(plain);
    EXPECT_EQ(FileName(plain, true), "a.vsh");
    EXPECT_EQ(FileName(plain, false), "a.psh");
    EXPECT_EQ(plain->toVertex, 1);
    EXPECT_EQ(plain->toPixel, 0);
    EXPECT_EQ(int32_t(plain->passSelector), 1);
    EXPECT_NE(uint32_t(plain->vertexShader), 0u);
    EXPECT_NE(uint32_t(plain->pixelShader), 0u);
    auto skinned = Find("skinned", 0x780B);
    ASSERT_TRUE(skinned);
    EXPECT_EQ(skinned->toPixel, 1);
    // The first description of a code is that code's default.
    EXPECT_EQ(GfxFindDrawDescription(guest(), 11).address(), plain.address());
    EXPECT_EQ(GfxFindDrawDescription(guest(), 0x780B).address(), skinned.address());
    // The pending texts lived only while the file was read.
    EXPECT_EQ(library_->pendingName.address(), 0u);
}

TEST_F(DrawDescriptionLibraryTest, ASharedShaderFileIsOneCountedRecordUntilItsLastUserGoes) {
    Shader("shared.vsh");
    Shader("one.psh");
    Shader("two.psh");
    // Two descriptions name four shader files between them, but shared.vsh is loaded once, so
    // three shaders are alive and its cache entry counts 2.
    Load(R"(<d name="one" vertexShader="shared.vsh" pixelShader="one.psh" format="PCT"/>
<d name="two" vertexShader="shared.vsh" pixelShader="two.psh" format="PCT"/>
)");
    auto one = Find("one", 13);
    auto two = Find("two", 13);
    ASSERT_TRUE(one && two);
    ASSERT_EQ(uint32_t(one->vertexShader), uint32_t(two->vertexShader));
    auto entry = CacheEntryOf(one->vertexShader);
    ASSERT_TRUE(entry);
    EXPECT_EQ(int32_t(entry->count), 2);
    EXPECT_STREQ(entry->name, "shared.vsh");
    EXPECT_EQ(int32_t(entry->kind), 1);
    EXPECT_EQ(LiveShaders(), 3u);

    // Taken before the release, so the check does not depend on what the released description
    // still holds.
    const uint32_t shared = one->vertexShader;
    // Destroys one.psh, which had no other user, and lowers the shared entry from 2 to 1, so the
    // live shaders go from 3 to 2.
    ReleaseDrawDescription(guest(), one);
    EXPECT_EQ(int32_t(entry->count), 1) << "the other description still uses it";
    EXPECT_EQ(entry->shader.address(), shared);
    EXPECT_EQ(LiveShaders(), 2u);
    ReleaseDrawDescription(guest(), two);
    EXPECT_FALSE(entry->shader) << "the last release destroys the shader and frees the record";
    EXPECT_EQ(entry->name[0], '\0');
    EXPECT_EQ(LiveShaders(), 0u);
}

TEST_F(DrawDescriptionLibraryTest, ADefinitionWithoutAFormatTakesThePreviousOnesCode) {
    // The format code carries over from one definition to the next. PNT_TB sets 0x180B, the second
    // entry has no format, and the third has an unknown keyword that is reported but does not
    // change the code.
    Load(R"(<d name="first" format="PNT_TB"/><d name="second"/><d name="third" format="nonsense"/>)");
    ASSERT_EQ(int32_t(library_->count), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(uint32_t(GuestPtr<DrawDescription>(library_->descriptions[i])->key), 0x180Bu) << i;
    }
    EXPECT_GE(ReportCount(), 1u) << "an unknown format keyword is reported";
}

TEST_F(DrawDescriptionLibraryTest, FindsTellCodesApartAndTheCompatibleFindTakesTheLaterFit) {
    Load(
        R"(<d name="lit" format="PNT"/><d name="lit" format="PNT_TB"/><d name="other" format="PNT_TB_SKIN"/>)");
    auto d0b = Find("lit", 0x0B);
    auto d180b = Find("lit", 0x180B);
    ASSERT_TRUE(d0b && d180b);
    EXPECT_NE(d0b.address(), d180b.address());
    EXPECT_EQ(uint32_t(d0b->key), 0x0Bu);
    EXPECT_EQ(uint32_t(d180b->key), 0x180Bu);

    // A description fits when its code has no bit that the wanted code lacks. Both 0x0B and 0x180B
    // lie within 0x780B, so the later one is taken. 0x0D is 1101 in binary and lacks bit 2 of
    // 0x0B, which is 1011, so nothing fits there. The entry called "other" has exactly 0x780B but
    // is passed over because the name must match too.
    EXPECT_EQ(FindCompatible("lit", 0x780B).address(), d180b.address()) << "both fit: the later one";
    EXPECT_EQ(FindCompatible("lit", 0x0B).address(), d0b.address()) << "an exact code wins";
    EXPECT_EQ(FindCompatible("lit", 0x0D).address(), 0u) << "0x0B is not within 0x0D";

    ClearReports();
    EXPECT_FALSE(FindCompatible("missing", 0x780B));
    EXPECT_EQ(ReportCount(), 0u) << "the compatible find misses silently";
    EXPECT_FALSE(Find("lit", 0x780B));
    EXPECT_EQ(ReportCount(), 1u) << "the exact find reports its miss";
}

TEST_F(DrawDescriptionLibraryTest, TheSixtyFifthDefinitionIsRefused) {
    std::string xml;
    // Makes n0 to n64. The library has room for 64, so n64 is dropped with a report and n63 stays
    // the last entry.
    for (int i = 0; i < 65; ++i) xml += "<d name=\"n" + std::to_string(i) + "\" format=\"PC\"/>\n";
    Load(xml);
    EXPECT_EQ(int32_t(library_->count), 64);
    EXPECT_EQ(Name(63), "n63");
    EXPECT_TRUE(Find("n63", 5));
    EXPECT_GE(ReportCount(), 1u);
    ReleaseAllDrawDescriptions(guest(), library_);
    EXPECT_EQ(int32_t(library_->count), 0);
}

TEST_F(DrawDescriptionLibraryTest, LongValuesAreCutToTheirBuffers) {
    // Both values are 300 characters long. The name keeps 63 and the file name 127, one less than
    // 64 and 128. The shader file does not exist, which does not keep the description from being
    // stored.
    const std::string long_name(300, 'n');
    const std::string long_file(300, 'f');
    Load("<d name=\"" + long_name + "\" vertexShader=\"" + long_file + "\" format=\"PC\"/>");
    ASSERT_EQ(int32_t(library_->count), 1);
    EXPECT_EQ(Name(0), long_name.substr(0, 63));
    EXPECT_EQ(FileName(GuestPtr<DrawDescription>(library_->descriptions[0]), true), long_file.substr(0, 127));
}

TEST_F(DrawDescriptionLibraryTest, AnUnloadableShaderLeavesItNullButTheDescriptionStored) {
    Load(R"(<d name="broken" vertexShader="missing.vsh" format="PC"/>)");
    auto d = Find("broken", 5);
    ASSERT_TRUE(d);
    EXPECT_EQ(uint32_t(d->vertexShader), 0u);
    EXPECT_EQ(int32_t(d->passSelector), 1);
    // The failed load must not leave a cache entry behind, because no release would ever free it.
    for (uint32_t i = 0; i < kShaderFileCacheSize; ++i) EXPECT_FALSE(ShaderFileCacheEntry(i)->shader) << i;
}

TEST_F(DrawDescriptionLibraryTest, AMissingDefinitionFileIsLoggedByName) {
    // The capture has to exist before the load. The library is loaded directly because the Load
    // helper would create the very file that must be missing here.
    test::LogCapture log;
    LoadDrawDescriptionLibrary(guest(), library_);
    EXPECT_EQ(int32_t(library_->count), 0);
    bool named = false;
    for (auto& line : log.lines())
        named = named || line.text.find("draw_descriptions.xml") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(DrawDescriptionLibraryTest, ReleaseAndShutdownEmptyAndUnpublish) {
    Shader("x.vsh");
    Load(R"(<d name="x" vertexShader="x.vsh" format="PC"/>)");
    ASSERT_EQ(LiveShaders(), 1u);
    ReleaseAllDrawDescriptions(guest(), library_);
    EXPECT_EQ(int32_t(library_->count), 0);
    EXPECT_EQ(uint32_t(library_->descriptions[0]), 0u);
    EXPECT_EQ(LiveShaders(), 0u);
    ClearReports();
    // The library was already emptied above, so this also shows that shutting down an empty
    // library reports nothing. Releasing clears the entries, but it takes the shutdown to withdraw
    // the published pointer.
    ShutdownDrawDescriptionLibrary(guest(), library_);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_FALSE(TheDrawDescriptionLibrary());
}

}  // namespace
