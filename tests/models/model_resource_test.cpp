/*
 * Builds model files in memory with the demo game's writer, loads them and checks the tables,
 * skeletons and clips that come out. Load constructs a model, places the file at the edge of
 * uncommitted memory and runs the loader; Delete must follow whether loading worked or not. Loaded
 * models point into the file data, and everything else they take from the guest heap has to return
 * to it, which many tests check by comparing bytes in use. The skeleton and clip tests further
 * down derive from the same fixture. Damaged files must fail without a read past their end and
 * without a leaked block.
 */
#include "generated/default/models/model_resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/resource.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/material.h"
#include "generated/default/models/render_description.h"
#include "generated/default/models/skeleton_definition.h"
#include "runtime/logging/logging_spdlog.h"
#include "runtime/memory/guest_heap.h"
#include "tests/core/resource_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_description_writer.h"
#include "tools/demo_game/model_writer.h"

namespace {

using namespace title;
namespace hx = demo_game::hx;

// Files before the material parameter lists unless a case says otherwise.
hx::ChunkFile ModelFileWriter(std::string version = "100") { return hx::ChunkFile(std::move(version)); }

// Raw bytes with a length of their own, so zeros in the middle do not end the string.
std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A material record of such a file, its colours white.
std::string MaterialRecordBytes(int32_t name) { return hx::MaterialRecord(name, hx::Material{}, -1, 100); }

// Sixteen floats, row by row, that leave a point where it is; also the expected result when an
// inverse is multiplied by its matrix.
constexpr std::array<float, 16> kIdentityRest = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A quarter turn about z with a whole-number translation.
std::array<float, 16> QuarterTurnRest(float x, float y, float z) {
    // Points are row vectors, so the translation sits in the last row. The x axis (1, 0, 0) turns
    // into (0, 1, 0) and then moves by x, y, z.
    return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Plain row-by-column product. With row vectors, a is applied first and b after it, which is why a
// bone's rest matrix goes on the left of its parent's world matrix.
std::array<float, 16> ModelProduct(const std::array<float, 16>& a, const std::array<float, 16>& b) {
    // Must start at zero, because the loops add into it.
    std::array<float, 16> out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return out;
}

// Holds one model at a time. A second Load overwrites model_, so the earlier model has to be
// deleted first or its blocks are lost.
class ModelResourceTest : public test::ResourceFixture {
  protected:
    // The file in guest memory with nothing after it, and a constructed model.
    uint32_t Place(const std::string& file) {
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        // The byte after the file is not committed, so a read past the end faults instead of
        // passing unnoticed. An empty file is placed as a single zero byte, though Load still
        // passes a size of 0.
        return test::PlaceAgainstUncommitted(memory(), bytes.empty() ? std::vector<uint8_t>{0} : bytes);
    }
    // Returns the loader's result, 1 for success and 0 for failure. The model stays allocated
    // either way, so the caller owes a Delete even after a failed load.
    uint32_t Load(const std::string& bytes) {
        model_ = ModelResourcePtr(AllocTracked(guest(), sizeof(ModelResource)));
        ConstructModelResource(guest(), model_);
        const uint32_t data = Place(bytes);
        // Made on first use and kept. Tests that compare heap use set path_ before their first
        // reading, so that no text is created between the two readings.
        if (!path_) path_ = GuestText("m.hx");
        return LoadModelResource(guest(), model_, GuestPtr<char>(path_), data, uint32_t(bytes.size()));
    }
    void Delete() {
        // The flag of 1 has the model's own block freed as well as its contents; the pointer is
        // cleared because it then leads nowhere.
        DeleteModelResource(guest(), model_, 1);
        model_ = ModelResourcePtr(0u);
    }
    std::string String(int32_t index) {
        const uint32_t s = GetModelString(guest(), model_, index);
        // A missing string reads as "<null>", which keeps it apart from one that is present but
        // empty.
        return s ? std::string(GuestPtr<char>(s).get()) : std::string("<null>");
    }
    ModelResourcePtr model_{0u};
    uint32_t path_ = 0;
};

// A render block with one part of a single triangle, the smallest mesh group that can be drawn.
// The 0 given to the record is the string index of the part's name, so the part is called whatever
// the file's first string is.
std::string TriangleBlock() {
    const std::vector<uint8_t> block = test::RenderBlockWriter()
                                           .Add(test::RenderRecordWriter(0)
                                                    .Positions({0, 0, 0, 1, 0, 0, 0, 1, 0})
                                                    .Indices({0, 1, 2})
                                                    .Batches({0x00010001}))
                                           .Build();
    return std::string(block.begin(), block.end());
}

TEST_F(ModelResourceTest, AFileWithEveryChunkGivesCountsPointersAndStrings) {
    path_ = GuestText("m.hx");
    // The search texts are made before the heap is measured, so the final comparison sees only
    // what the model took.
    const GuestPtr<char> body(GuestText("body")), head(GuestText("head")), root(GuestText("root")),
        empty(GuestText("")), unknown(GuestText("x"));
    const uint32_t before = heap().bytes_in_use();
    // The version text carries a letter after the digits; the loader must still read 105.
    const auto file = ModelFileWriter("105x")
                          .Strings({"body", "", "root", "walk"})
                          .Meta()
                          .Textures(3)
                          .MeshGroups({TriangleBlock()})
                          .Skeletons({hx::SkeletonRecord({{2, -1, kIdentityRest}})})
                          .Materials({MaterialRecordBytes(0), MaterialRecordBytes(1)})
                          .Clips({hx::ClipRecord(3, {})})
                          .Build();
    // Names in the file are indices into the string table: the part and material 0 use "body",
    // material 1 the empty string, the bone "root" and the clip "walk".
    ASSERT_EQ(Load(file), 1u);
    EXPECT_EQ(int32_t(model_->formatVersion), 105);
    EXPECT_EQ(int32_t(model_->stringCount), 4);
    EXPECT_EQ(String(0), "body");
    // An empty string still takes its place in the table; if it were dropped, "walk" would not be
    // at index 3.
    EXPECT_EQ(String(1), "");
    EXPECT_EQ(String(3), "walk");
    EXPECT_EQ(int32_t(model_->meshGroupCount), 1);
    EXPECT_EQ(int32_t(model_->skeletonCount), 1);
    EXPECT_EQ(int32_t(model_->materialCount), 2);
    EXPECT_EQ(int32_t(model_->clipCount), 1);
    EXPECT_EQ(GetModelField288(guest(), model_), uint32_t(model_->meshGroups));
    EXPECT_EQ(GetModelField296(guest(), model_), uint32_t(model_->skeletons));
    EXPECT_EQ(GetModelField304(guest(), model_), uint32_t(model_->materials));
    EXPECT_EQ(GetModelField312(guest(), model_), uint32_t(model_->clips));

    const ModelMeshGroupPtr group(model_->meshGroups);
    EXPECT_EQ(uint32_t(group->partCount), 1u);
    EXPECT_EQ(FindPartIndex(guest(), group, body), 0);
    EXPECT_EQ(FindPartIndex(guest(), group, head), -1);
    const SkeletonDefinitionPtr skeleton(model_->skeletons);
    EXPECT_EQ(FindSkeletonBone(guest(), skeleton, root), 0);
    EXPECT_EQ(std::string(GuestPtr<char>(AnimationClipPtr(model_->clips)->name).get()), "walk");
    // Strings and rest matrices stay in the file data.
    EXPECT_EQ(Load32(model_->strings) & 0xF0000000u, 0x50000000u);
    EXPECT_EQ(uint32_t(GetSkeletonBone(guest(), skeleton, 0)->rest) & 0xF0000000u, 0x50000000u);

    // Bound materials: the unnamed one is found by the empty text.
    SetNodeRange(guest(), group, model_->materials, model_->materialCount);
    EXPECT_EQ(FindMaterialIndex(guest(), group, body), 0);
    EXPECT_EQ(FindMaterialIndex(guest(), group, empty), 1);
    EXPECT_EQ(FindMaterialIndex(guest(), group, unknown), -1);
    EnableNodeOverride(guest(), group, model_->skeletons);
    EXPECT_EQ(uint32_t(group->boundSkeleton), uint32_t(model_->skeletons));

    Delete();
    // Binding materials and a skeleton to the group must not leave blocks behind once the model is
    // deleted.
    EXPECT_EQ(heap().bytes_in_use(), before);
}

TEST_F(ModelResourceTest, SkippedChunksAdvanceByTheirSize) {
    // A "TEX" of 3 takes 20 bytes and a "MET" 8: the "STR" after them is found.
    const auto file = ModelFileWriter().Textures(3).Meta(0xFFFFFFFF).Strings({"a"}).Build();
    ASSERT_EQ(Load(file), 1u);
    EXPECT_EQ(String(0), "a");
    Delete();
}

TEST_F(ModelResourceTest, EmptyModelsAndEmptyTables) {
    path_ = GuestText("m.hx");
    const uint32_t before = heap().bytes_in_use();
    ASSERT_EQ(Load(ModelFileWriter().Build()), 1u);
    // The pointers are combined with OR, so one comparison with zero covers all five.
    EXPECT_EQ(uint32_t(model_->meshGroups) | uint32_t(model_->skeletons) | uint32_t(model_->materials) |
                  uint32_t(model_->clips) | uint32_t(model_->strings),
              0u);
    Delete();

    // A string chunk without strings leaves a null table, unlike the other chunks with no
    // elements, which get a block.
    ASSERT_EQ(Load(ModelFileWriter().Strings({}).Build()), 1u);
    EXPECT_EQ(int32_t(model_->stringCount), 0);
    EXPECT_EQ(uint32_t(model_->strings), 0u);
    Delete();

    // Zero-element chunks still allocate their count words; deletion frees them.
    ASSERT_EQ(Load(ModelFileWriter().MeshGroups({}).Skeletons({}).Materials({}).Clips({}).Build()), 1u);
    EXPECT_NE(uint32_t(model_->meshGroups), 0u);
    Delete();
    EXPECT_EQ(heap().bytes_in_use(), before);
}

TEST_F(ModelResourceTest, DestructionKeepsTheStringCount) {
    ASSERT_EQ(Load(ModelFileWriter().Strings({"a", "b"}).Build()), 1u);
    // Destruction is called without freeing the model, so its fields can still be read. The table
    // pointer must be null afterwards, since Delete follows on the same model.
    DestroyModelResource(guest(), model_);
    EXPECT_EQ(int32_t(model_->stringCount), 2);
    EXPECT_EQ(uint32_t(model_->strings), 0u);
    Delete();
}

TEST_F(ModelResourceTest, UnknownTagsFailAndTheCreatorLeavesNoBlock) {
    // The first file ends in a tag that is unknown in all its letters. The second uses the string
    // tag with its last byte set to 1, so a comparison of three letters only would accept it. Each
    // has a good chunk ahead of the bad one, which leaves something to free.
    const std::vector<std::string> files = {
        ModelFileWriter().Strings({"a"}).RawChunk({0x58595A00, 0}).Build(),
        ModelFileWriter()
            .Skeletons({hx::SkeletonRecord({{-1, -1, kIdentityRest}})})
            .RawChunk({0x53545201, 0})
            .Build(),
    };
    for (const auto& file : files) {
        // This test goes through the resource creator, which takes a path, so the file is written
        // out rather than placed in memory.
        Write("m.hx", std::string(file.begin(), file.end()));
        const GuestPtr<ResourceEntry> entry(Alloc(sizeof(ResourceEntry)));
        const uint32_t path = GuestText("m.hx");
        const uint32_t before = heap().bytes_in_use();
        const uint32_t reports = uint32_t(ReportCount());
        // On failure the creator returns 0, leaves the entry without an object, reports, and frees
        // the model it had begun, so no Delete is needed here.
        EXPECT_EQ(CreateResourceObject(guest(), entry, GuestPtr<char>(path), kKindModel, 0, 0, 0), 0u);
        EXPECT_EQ(uint32_t(entry->object), 0u);
        EXPECT_GT(ReportCount(), reports);
        EXPECT_EQ(heap().bytes_in_use(), before);
    }
}

std::string WithoutEndWord(std::string file) {
    // Drops the last four bytes, the word that ends the chunk list; the file must have at least
    // that many.
    file.resize(file.size() - 4);
    return file;
}

TEST_F(ModelResourceTest, TruncatedOrLyingFilesFailWithoutReadingPastTheirEnd) {
    // A valid file with all five loaded kinds of chunk, used whole as a control and cut short for
    // the cases below.
    const auto full = ModelFileWriter()
                          .Strings({"root", "walk"})
                          .Skeletons({hx::SkeletonRecord({{0, -1, kIdentityRest}, {0, 0, kIdentityRest}})})
                          .Clips({hx::ClipRecord(1, {{0, 'L', 'S', {hx::KeyTrack('Q', {0, 10})}}})})
                          .Materials({MaterialRecordBytes(0)})
                          .MeshGroups({TriangleBlock()})
                          .Build();
    struct Case {
        const char* what;
        std::string file;
    };
    // Each entry breaks one count, offset or size. The very large values also catch arithmetic
    // that would wrap round and seem to lie inside the file.
    std::vector<Case> cases = {
        {"header only", Bytes({'H', 'X', 0, 0, '1'})},
        {"no end word", WithoutEndWord(ModelFileWriter().Meta().Build())},
        {"a string count past the end", ModelFileWriter().RawChunk({0x53545200, 8}).Build()},
        {"a table offset past the end", ModelFileWriter().RawChunk({0x53545200, 0x7FFFFFF0}).Build()},
        {"a chunk count past the end", ModelFileWriter().Skeletons({}).OverrideLastCount(0x10000000).Build()},
        {"a skeleton offset past the end",
         ModelFileWriter().Skeletons({hx::SkeletonRecord({})}).OverrideLastOffset(0, 0xFFFFFF00).Build()},
        {"a bone count past the end", ModelFileWriter().Skeletons({Bytes({0, 0, 0, 9, 0, 0, 0, 8})}).Build()},
        {"a clip channel count past the end",
         ModelFileWriter().Clips({Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9})}).Build()},
        {"a track key count past the end",
         ModelFileWriter().Clips({hx::ClipRecord(-1, {{-1, ' ', ' ', {{'M', 1000, {}}}}})}).Build()},
        {"a material offset past the end",
         ModelFileWriter().Materials({MaterialRecordBytes(0)}).OverrideLastOffset(0, 0x7FFFFFFF).Build()},
    };
    // Every cut of a whole file.
    for (size_t cut = 9; cut < full.size(); cut += 7) {
        cases.push_back({"a cut file", full.substr(0, cut)});
    }
    // A string whose terminator is not zero would be read past its end.
    auto unterminated = ModelFileWriter().Strings({"ab"}).Build();
    // Place puts the file's last byte directly before uncommitted memory, so a search for the
    // terminator that went on past it would fault and not stop at some stray zero.
    unterminated.back() = 'c';
    cases.push_back({"an unterminated string", unterminated});

    // The uncut file has to load, otherwise the failures of its cut versions would prove nothing.
    // It also creates path_ before the heap is measured.
    ASSERT_EQ(Load(full), 1u);
    Delete();
    const uint32_t before = heap().bytes_in_use();
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.file), 0u) << c.what << " (" << c.file.size() << " bytes)";
        // A failed load leaves a partly filled model; deleting it must free whatever had been
        // built before the fault was found.
        Delete();
        EXPECT_EQ(heap().bytes_in_use(), before) << c.what;
    }
}

// Damaged model files as the game folder may hold them, each named in a warning
// that says what is wrong; a second load of the same file says nothing more.
// A file whose first two letters are not "HX" is reported and read on: its
// chunks decide whether it loads (a zeroed one is a model of nothing).
TEST_F(ModelResourceTest, DamagedFilesAreNamedOnceInAWarning) {
    const auto full = ModelFileWriter()
                          .Strings({"root"})
                          .Skeletons({hx::SkeletonRecord({{0, -1, kIdentityRest}})})
                          .Materials({MaterialRecordBytes(0)})
                          .MeshGroups({TriangleBlock()})
                          .Build();
    std::string changed = full;
    // Offset 8 is the first byte after the header, and the warning expected for this case names
    // that same offset.
    changed[8] = 'Q';  // the first chunk's tag
    std::string letters = full;
    letters[0] = 'X';
    letters[1] = 'Y';
    // loaded is the expected result of Load, and drawable says whether the loaded model has a mesh
    // group to build on. Each case has a path of its own, so the warning for one cannot silence
    // another.
    struct Case {
        const char* path;
        std::string file;
        std::vector<const char*> says;  // one warning each, in order
        uint32_t loaded;
        bool drawable;
    };
    const Case cases[] = {
        {"models/zeroed.xmesh", std::string(full.size(), '\0'), {"not a model file"}, 1, false},
        {"models/letters.xmesh", letters, {"not a model file"}, 1, true},
        // Named once, by the first thing found wrong with it.
        {"models/text.xmesh", "<model>not this format</model>", {"not a model file"}, 0, false},
        {"models/cut.xmesh", full.substr(0, full.size() / 2), {"runs past the end of the file"}, 0, false},
        {"models/changed.xmesh", changed, {"an unknown chunk at offset 8"}, 0, false},
    };
    for (const Case& c : cases) {
        path_ = GuestText(c.path);
        // The first pass expects the warnings in says, the second none, as the path has been named
        // by then.
        for (int pass = 0; pass < 2; ++pass) {
            test::LogCapture log;
            EXPECT_EQ(Load(c.file), c.loaded) << c.path;
            if (c.loaded) {
                const uint32_t group = GetModelField288(guest(), model_);
                // For a model with no mesh group this call logs a warning of its own. The filter
                // below leaves out lines about mesh groups so that only the loader's warnings are
                // counted.
                EXPECT_EQ(DrawableMeshGroup(model_, group) != 0, c.drawable) << c.path;
            }
            Delete();
            std::vector<std::string> naming;
            for (const test::CapturedLine& line : log.lines())
                if (line.level >= spdlog::level::warn && line.text.find(c.path) != std::string::npos &&
                    line.text.find("mesh group") == std::string::npos)
                    naming.push_back(line.text);
            if (pass == 1) {
                EXPECT_TRUE(naming.empty()) << c.path << " is named once";
                continue;
            }
            // Stops the test on a different count, since the loop below indexes both lists
            // together.
            ASSERT_EQ(naming.size(), c.says.size()) << c.path;
            for (size_t i = 0; i < c.says.size(); ++i) {
                EXPECT_NE(naming[i].find(c.says[i]), std::string::npos) << naming[i];
                // The wanted wording "at offset 8" does not contain " at 8", so this check does
                // not clash with the one above.
                EXPECT_EQ(naming[i].find(" at 8"), std::string::npos)
                    << "offsets in the file, not guest addresses";
                std::printf("%s\n", naming[i].c_str());
            }
        }
    }
}

// What is built over a model's mesh group is built only over one that is
// there: a model of skeletons alone has none to give, and says so once by name.
TEST_F(ModelResourceTest, OnlyAGroupThatIsThereIsGivenToBuildOn) {
    const std::string skeleton_only =
        ModelFileWriter().Skeletons({hx::SkeletonRecord({{-1, -1, kIdentityRest}})}).Build();
    const std::string drawable = ModelFileWriter().MeshGroups({TriangleBlock()}).Build();
    path_ = GuestText("models/skeleton_only.xmesh");
    ASSERT_EQ(Load(skeleton_only), 1u);
    // Load does not fill in the name, and the warning starts with it, so the test sets it by hand.
    std::strcpy(model_->name, "models/skeleton_only.xmesh");
    test::LogCapture log;
    EXPECT_EQ(DrawableMeshGroup(model_, GetModelField288(guest(), model_)), 0u);
    // Asked a second time on purpose: the answer is again 0, but the log must hold the warning
    // only once.
    EXPECT_EQ(DrawableMeshGroup(model_, GetModelField288(guest(), model_)), 0u);
    size_t naming = 0;
    for (const test::CapturedLine& line : log.lines())
        naming += line.level >= spdlog::level::warn &&
                  line.text.find("models/skeleton_only.xmesh: the model has no mesh group") == 0;
    EXPECT_EQ(naming, 1u);
    Delete();
    ASSERT_EQ(Load(drawable), 1u);
    const uint32_t group = GetModelField288(guest(), model_);
    EXPECT_NE(group, 0u);
    // A group that is present comes back unchanged, so callers can use the result directly as the
    // group.
    EXPECT_EQ(DrawableMeshGroup(model_, group), group);
    // Searching a null group gives -1, the same answer as a name that is not found, for parts and
    // for materials alike.
    EXPECT_EQ(FindPartIndex(guest(), ModelMeshGroupPtr(0u), GuestPtr<char>(GuestText("part"))), -1);
    EXPECT_EQ(FindMaterialIndex(guest(), ModelMeshGroupPtr(0u), GuestPtr<char>(GuestText("part"))), -1);
    Delete();
}

// Takes every free block of the guest heap until Release.
class ModelHeapFiller {
  public:
    // Takes blocks of 1 MiB until none is left, then of 4096 bytes, then of 16. Going from large
    // to small fills the heap with few calls and still closes the small gaps.
    explicit ModelHeapFiller(tern::memory::GuestHeap& heap) : heap_(heap) {
        for (uint32_t size : {1u << 20, 4096u, 16u}) {
            while (const uint32_t block = heap_.Alloc(size)) blocks_.push_back(block);
        }
    }
    ~ModelHeapFiller() {
        for (uint32_t block : blocks_) heap_.Free(block);
    }

  private:
    // Held by reference, so the filler must not outlive the heap it returns its blocks to.
    tern::memory::GuestHeap& heap_;
    std::vector<uint32_t> blocks_;
};

// Each file is valid and holds one kind of chunk, so the load can fail only for want of memory
// while building that kind.
TEST_F(ModelResourceTest, AFailedAllocationFailsTheLoad) {
    struct Case {
        const char* what;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"strings", ModelFileWriter().Strings({"a"}).Build()},
        {"mesh groups", ModelFileWriter().MeshGroups({TriangleBlock()}).Build()},
        {"skeletons", ModelFileWriter().Skeletons({hx::SkeletonRecord({{-1, -1, kIdentityRest}})}).Build()},
        {"clips", ModelFileWriter().Clips({hx::ClipRecord(-1, {{-1, ' ', ' ', {}}})}).Build()},
    };
    path_ = GuestText("m.hx");
    const uint32_t before = heap().bytes_in_use();
    for (const Case& c : cases) {
        model_ = ModelResourcePtr(AllocTracked(guest(), sizeof(ModelResource)));
        ConstructModelResource(guest(), model_);
        // The model and the file data are in place before the heap is filled, which leaves the
        // loader's own allocations as the ones that fail.
        const uint32_t data = Place(c.file);
        {
            // The filler lives only in this inner scope. Its blocks are back before Delete and the
            // heap comparison, which would otherwise count them.
            ModelHeapFiller full(heap());
            EXPECT_EQ(
                LoadModelResource(guest(), model_, GuestPtr<char>(path_), data, uint32_t(c.file.size())), 0u)
                << c.what;
        }
        // The loader must leave the model in a state that can be deleted even though an array is
        // missing.
        Delete();
        EXPECT_EQ(heap().bytes_in_use(), before) << c.what;
    }
}

// ---- skeletons

class SkeletonDefinitionTest : public ModelResourceTest {};

// Each bone hangs on the one before it, with turns and offsets that do not commute, so a product
// taken in the wrong order would not pass.
TEST_F(SkeletonDefinitionTest, AChainOfQuarterTurnsGetsInverseBindsOfItsWorlds) {
    const auto file = ModelFileWriter()
                          .Skeletons({hx::SkeletonRecord({{-1, -1, QuarterTurnRest(1, 2, 3)},
                                                          {-1, 0, QuarterTurnRest(4, 0, 0)},
                                                          {-1, 1, QuarterTurnRest(0, 5, -1)}})})
                          .Build();
    ASSERT_EQ(Load(file), 1u);
    const SkeletonDefinitionPtr def(model_->skeletons);
    ComputeInverseBindMatrices(guest(), def);
    EXPECT_EQ(def->prepared, 1);

    std::array<float, 16> world = kIdentityRest;
    for (int32_t bone = 0; bone < 3; ++bone) {
        const auto rest = LoadMatrix(MatrixPtr(GetSkeletonBone(guest(), def, bone)->rest));
        // A bone's world matrix is its rest matrix times its parent's world matrix. One running
        // value is enough here because the parent is the previous bone.
        world = bone == 0 ? rest : ModelProduct(rest, world);
        const auto inverse = LoadMatrix(MatrixPtr(GetBoneInverseBindMatrix(guest(), def, bone)));
        // An inverse bind matrix followed by the world matrix must cancel out; the small tolerance
        // allows for float rounding.
        const auto product = ModelProduct(inverse, world);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], kIdentityRest[i], 1e-5) << bone << ":" << i;
    }
    // Prepared once: a second pass allocates nothing.
    const uint32_t in_use = heap().bytes_in_use();
    const uint32_t first = GetBoneInverseBindMatrix(guest(), def, 2);
    ComputeInverseBindMatrices(guest(), def);
    // Same heap use and same matrix address: the prepared flag made the second call return without
    // new matrices.
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_EQ(GetBoneInverseBindMatrix(guest(), def, 2), first);
    Delete();
}

TEST_F(SkeletonDefinitionTest, ABindThroughASkinnedGroupPreparesTheSkeleton) {
    ASSERT_EQ(Load(ModelFileWriter()
                       .MeshGroups({TriangleBlock()})
                       .Skeletons({hx::SkeletonRecord({{-1, -1, kIdentityRest}})})
                       .Build()),
              1u);
    const ModelMeshGroupPtr group(model_->meshGroups);
    const SkeletonDefinitionPtr def(model_->skeletons);
    EnableNodeOverride(guest(), group, def.address());
    // Binding a skeleton to a group that is not skinned leaves it unprepared, so no inverse bind
    // matrices are computed for it.
    EXPECT_EQ(def->prepared, 0);  // not skinned
    // Set by hand, because the triangle block holds no skinned part. Binding the same skeleton
    // again then prepares it.
    group->skinned = 1;
    EnableNodeOverride(guest(), group, def.address());
    EXPECT_EQ(def->prepared, 1);
    EXPECT_NE(GetBoneInverseBindMatrix(guest(), def, 0), 0u);
    Delete();
}

TEST_F(SkeletonDefinitionTest, NoBonesGiveAFourByteBlockThatDestructionFrees) {
    path_ = GuestText("m.hx");
    const uint32_t before = heap().bytes_in_use();
    ASSERT_EQ(Load(ModelFileWriter().Skeletons({hx::SkeletonRecord({})}).Build()), 1u);
    const SkeletonDefinitionPtr def(model_->skeletons);
    EXPECT_EQ(uint32_t(def->boneCount), 0u);
    // With no bones the array is only its count word, and the pointer leads just past it. It is
    // not null, so a null test does not tell whether there are bones.
    ASSERT_NE(uint32_t(def->bones), 0u);
    EXPECT_EQ(Load32(def->bones - 4), 0u);
    ComputeInverseBindMatrices(guest(), def);
    // An empty skeleton still counts as prepared, so it is not worked on again.
    EXPECT_EQ(def->prepared, 1);
    Delete();
    EXPECT_EQ(heap().bytes_in_use(), before);
}

// Loading turns a parent that is not an earlier bone into -1. What remains can be computed in one
// pass from first bone to last, with no cycles and each parent's world matrix ready in time.
TEST_F(SkeletonDefinitionTest, ParentsThatAreNotEarlierBonesBecomeRoots) {
    const auto file = ModelFileWriter()
                          .Skeletons({hx::SkeletonRecord({{-1, 0, QuarterTurnRest(1, 0, 0)},
                                                          {-1, 2, QuarterTurnRest(0, 1, 0)},
                                                          {-1, 99, QuarterTurnRest(0, 0, 1)},
                                                          {-1, 0, QuarterTurnRest(2, 0, 0)}})})
                          .Build();
    ASSERT_EQ(Load(file), 1u);
    const SkeletonDefinitionPtr def(model_->skeletons);
    // Bone 0 names itself, bone 1 names the later bone 2, and bone 2 names bone 99, which does not
    // exist: all three become roots. Bone 3 names bone 0 and keeps it.
    const int32_t expected[] = {-1, -1, -1, 0};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(int32_t(GetSkeletonBone(guest(), def, i)->parent), expected[i]) << i;
    ComputeInverseBindMatrices(guest(), def);
    // A root's inverse bind undoes its rest matrix alone.
    const auto rest = LoadMatrix(MatrixPtr(GetSkeletonBone(guest(), def, 2)->rest));
    const auto product = ModelProduct(LoadMatrix(MatrixPtr(GetBoneInverseBindMatrix(guest(), def, 2))), rest);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], kIdentityRest[i], 1e-5) << i;
    Delete();
}

TEST_F(SkeletonDefinitionTest, OutOfRangeBonesAreReportedAndGiveZero) {
    ASSERT_EQ(Load(ModelFileWriter().Skeletons({hx::SkeletonRecord({{-1, -1, kIdentityRest}})}).Build()), 1u);
    const SkeletonDefinitionPtr def(model_->skeletons);
    ComputeInverseBindMatrices(guest(), def);
    // Below the range, just past the single bone, and far outside it.
    for (int32_t index : {-1, 1, 1000000}) {
        ClearReports();
        EXPECT_EQ(GetSkeletonBone(guest(), def, index).address(), 0u) << index;
        EXPECT_EQ(GetBoneInverseBindMatrix(guest(), def, index), 0u) << index;
        // Both getters check the index for themselves, so each call adds one report.
        EXPECT_EQ(ReportCount(), 2u) << index;
    }
    // The only bone has name index -1, and the search must pass over it without a match.
    EXPECT_EQ(FindSkeletonBone(guest(), def, GuestPtr<char>(GuestText("x"))), -1);
    Delete();
}

// ---- clips

class AnimationClipTest : public ModelResourceTest {
  protected:
    // Loads one clip with the given channels and returns its channel array, or null if there are
    // none. Channel names index the strings "hip" (0) and "knee" (1). The test still has to call
    // Delete.
    AnimationChannelPtr LoadChannels(const std::vector<hx::ChannelRecord>& channels) {
        EXPECT_EQ(
            Load(ModelFileWriter().Strings({"hip", "knee"}).Clips({hx::ClipRecord(-1, channels)}).Build()),
            1u);
        return AnimationChannelPtr(AnimationClipPtr(model_->clips)->channels);
    }
};

TEST_F(AnimationClipTest, ChannelLengthsKindsAndTracks) {
    using hx::KeyTrack;
    // One channel for each rule checked below: two different tracks, an empty track, an unknown
    // track ahead of a known one, a repeated track type, and mixed kinds.
    const AnimationChannelPtr channels = LoadChannels({
        {0, 'L', 'S', {KeyTrack('S', {0, 30}), KeyTrack('Q', {5, 45})}},
        {1, 'x', 'y', {KeyTrack('T', {})}},
        {0, ' ', ' ', {{'Z', 7, {}}, KeyTrack('A', {3, 12})}},
        {1, ' ', ' ', {KeyTrack('S', {0, 60}), KeyTrack('S', {0, 1, 20})}},
        {0, ' ', ' ', {KeyTrack('A', {8}), KeyTrack('M', {9}), KeyTrack('A', {4})}},
    });
    const AnimationClipPtr clip(model_->clips);
    ASSERT_EQ(uint32_t(clip->channelCount), 5u);
    // Two tracks: the later last-key time wins; flags from "L" and "S".
    EXPECT_EQ(float(channels[0].length), 45.0f);
    EXPECT_EQ(int32_t(channels[0].kind), int32_t(kChannelTransform));
    EXPECT_EQ(channels[0].firstFlag, 1);
    EXPECT_EQ(channels[0].secondFlag, 1);
    EXPECT_EQ(int32_t(channels[0].cachedBone), -1);
    EXPECT_EQ(std::string(GuestPtr<char>(channels[0].name).get()), "hip");
    // An empty track keeps length 0 and count 0.
    EXPECT_EQ(float(channels[1].length), 0.0f);
    EXPECT_EQ(int32_t(channels[1].translation.count), 0);
    // The flags come from the two letters in the record: 'x' is not 'L', so the first flag stays
    // 0.
    EXPECT_EQ(channels[1].firstFlag, 0);
    // An unknown track takes its 8-byte header only: the weight track after it is read.
    EXPECT_EQ(int32_t(channels[2].kind), int32_t(kChannelWeight));
    // The unknown track claims 7 keys but brings no data for them. Had the loader skipped 7 keys,
    // it would have missed the two keys of the track that follows.
    EXPECT_EQ(int32_t(channels[2].weight.count), 2);
    EXPECT_EQ(float(channels[2].length), 12.0f);
    // A second track of one type replaces the first; the length is the larger.
    EXPECT_EQ(int32_t(channels[3].scale.count), 3);
    // The first track's last key is at 60 and the second's at 20. The keys are those of the
    // second, yet the length keeps the 60 of the track it replaced.
    EXPECT_EQ(float(channels[3].length), 60.0f);
    // A key of this track takes 16 bytes and starts with its time, so offset 32 is the time of the
    // third key.
    EXPECT_EQ(int32_t(Load32(channels[3].scale.keys + 32)), 20);
    // Mixed kinds end with the last track's kind.
    EXPECT_EQ(int32_t(channels[4].kind), int32_t(kChannelWeight));
    // The clip is as long as its longest channel; the lengths here are 45, 0, 12, 60 and 9.
    EXPECT_EQ(ComputeClipLength(guest(), clip), 60.0f);
    Delete();
}

TEST_F(AnimationClipTest, MixedKindsAreReportedAtEachChange) {
    using hx::KeyTrack;
    ClearReports();
    LoadChannels({{0, ' ', ' ', {KeyTrack('A', {8}), KeyTrack('M', {9}), KeyTrack('A', {4})}}});
    // The kind changes from weight to the other kind and back again, which makes two reports for
    // three tracks.
    EXPECT_EQ(ReportCount(), 2u);
    Delete();
}

TEST_F(AnimationClipTest, AClipWithoutChannelsHasNoArrayAndLengthZero) {
    const AnimationChannelPtr channels = LoadChannels({});
    // A clip with no channels has a null array, unlike a skeleton with no bones, so its length has
    // to come out as 0 without a read from the array.
    EXPECT_EQ(channels.address(), 0u);
    EXPECT_EQ(ComputeClipLength(guest(), AnimationClipPtr(model_->clips)), 0.0f);
    Delete();
}

}  // namespace
