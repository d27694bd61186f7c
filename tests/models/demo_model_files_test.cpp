// The demo folder's model writer, read back by the title's own model loader:
// each chunk kind round trips, a file broken in any chunk is refused with its
// reason (by the writer or the loader), and every model name the match's
// tables ask for is a file the folder writes and its preload list registers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/render_description.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/overlay_controller.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/team_render_data.h"
#include "runtime/memory/guest_text.h"
#include "tests/core/resource_fixture.h"
#include "tests/support/render_description_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/demo_models.h"
#include "tools/demo_game/figure_rig.h"
#include "tools/demo_game/model_shapes.h"
#include "tools/demo_game/model_writer.h"

namespace {

using namespace title;
namespace hx = demo_game::hx;

class DemoModelFiles : public test::ResourceFixture {
  protected:
    // Loads `bytes` as a model resource; the loader's result.
    uint32_t Load(const std::string& bytes) {
        model_ = ModelResourcePtr(AllocTracked(guest(), sizeof(ModelResource)));
        ConstructModelResource(guest(), model_);
        const std::vector<uint8_t> data(bytes.begin(), bytes.end());
        const uint32_t at = test::PlaceAgainstUncommitted(memory(), data);
        return LoadModelResource(guest(), model_, GuestPtr<char>(GuestText("m.x")), at,
                                 uint32_t(bytes.size()));
    }
    static std::string Text(uint32_t address) { return address ? GuestPtr<char>(address).get() : "<null>"; }
    ModelResourcePtr model_{0u};
};

hx::MeshPart Triangle(hx::VertexKind kind, const std::string& name, int32_t material) {
    demo_game::MeshBuilder b;
    b.UseMaterial(material);
    b.UseBone(3);
    b.Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    return b.Part(name, kind);
}

TEST_F(DemoModelFiles, EachVertexKindBuildsItsInterleavedMeshWithBatchesAndBoneTable) {
    struct Case {
        hx::VertexKind kind;
        uint32_t item;
        bool skinned;
    };
    for (const Case c :
         {Case{hx::VertexKind::kPositionUv, 12, false}, Case{hx::VertexKind::kPositionNormalUv, 13, false},
          Case{hx::VertexKind::kSkinned, 14, true}}) {
        hx::Model model;
        model.groups.push_back({{Triangle(c.kind, "body", 2), Triangle(c.kind, "", 0)}});
        ASSERT_EQ(Load(hx::WriteModel(model)), 1u) << c.item;
        ASSERT_EQ(int32_t(model_->meshGroupCount), 1);
        const ModelMeshGroupPtr group(model_->meshGroups);
        ASSERT_EQ(uint32_t(group->partCount), 2u);
        EXPECT_EQ(int32_t(group->materialSlots), 3) << "the largest batch material, plus one";
        EXPECT_EQ(group->skinned, c.skinned ? 1 : 0);
        const RenderDescriptionPtr part(group->parts);
        EXPECT_EQ(Text(part->name), "body");
        EXPECT_EQ(uint32_t((part + 1)->name), 0u) << "an empty name is no name";
        EXPECT_EQ(uint32_t(part->interleavedType), c.item);
        EXPECT_EQ(uint32_t(part->vertexCount), 4u) << "the quad's two triangles share two corners";
        EXPECT_EQ(uint32_t(part->indexCount), 6u);
        EXPECT_NE(uint32_t(part->mesh), 0u) << "a mesh object was made";
        ASSERT_EQ(int32_t(part->batchCount), 1);
        const uint32_t batch = Load32(part->batches);
        EXPECT_EQ(batch >> 16 & 0xFF, 2u);
        EXPECT_EQ(batch & 0xFFFF, 6u) << "a batch counts the indices it draws";
        EXPECT_EQ(uint32_t(part->boneTable) != 0, c.skinned);
        if (c.skinned) {
            // The blend indices sit after position, normal and texture coordinates.
            const uint32_t first = part->interleaved;
            EXPECT_EQ(Load8(first + 32), 3u);
            EXPECT_EQ(int16_t(Load16(part->boneTable + 2 * 5)), 5);
        }
        DeleteModelResource(guest(), model_, 1);
    }
}

// Corners equal in every component are one vertex within a batch; a new
// batch starts its own, so each batch's draw reads only its own range.
TEST(MeshBuilderTest, EqualCornersShareAVertexWithinABatchOnly) {
    struct Case {
        const char* what;
        int32_t second_material;
        bool both_sides;
        uint32_t vertices, indices;
    };
    for (const Case c : {Case{"two quads along an edge, one material", 0, false, 6, 12},
                         Case{"the same with a second material", 1, false, 8, 12},
                         Case{"seen from both sides: the back faces reuse the front's", 0, true, 6, 24}}) {
        demo_game::MeshBuilder b;
        b.UseBothSides(c.both_sides);
        b.Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
        b.UseMaterial(c.second_material);
        // Its texture goes on from u = 1, so the shared edge's corners are equal.
        b.Quad({1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, 1, 0, 2, 1);
        const hx::MeshPart part = b.Part("p", hx::VertexKind::kPositionNormalUv);
        EXPECT_EQ(part.indices.size(), c.indices) << c.what;
        EXPECT_EQ(part.vertices.size(), c.vertices) << c.what;
    }
}

// Every batch is a draw: a material taken up again joins its batch, whose
// vertices stay together, and the batches keep the order of first use.
TEST(MeshBuilderTest, AMaterialTakenUpAgainJoinsItsBatch) {
    demo_game::MeshBuilder b;
    b.UseMaterial(2);
    b.Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    b.UseMaterial(1);
    b.Quad({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1});
    b.UseMaterial(2);
    // Along the first quad's edge: its two corners there are shared.
    b.Quad({1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, 1, 0, 2, 1);
    const hx::MeshPart part = b.Part("p", hx::VertexKind::kPositionNormalUv);
    ASSERT_EQ(part.batches.size(), 2u);
    EXPECT_EQ(part.batches[0].material, 2);
    EXPECT_EQ(part.batches[0].index_count, 12u);
    EXPECT_EQ(part.batches[1].material, 1);
    EXPECT_EQ(part.batches[1].index_count, 6u);
    EXPECT_EQ(part.vertices.size(), 10u);
    // The first batch reads vertices 0-5, the second 6-9.
    for (size_t i = 0; i < part.indices.size(); ++i) {
        if (i < 12) {
            EXPECT_LT(part.indices[i], 6u) << i;
        } else {
            EXPECT_GE(part.indices[i], 6u) << i;
        }
    }
}

TEST_F(DemoModelFiles, SkeletonsMaterialsAndClipsReadBackAsWritten) {
    hx::Model model;
    model.skeletons.push_back(demo_game::FigureSkeleton());
    hx::Material m;
    m.name = "jersey";
    m.colour_a[0] = 0.5f;
    m.colour_a[1] = 0.25f;
    m.texture = "kit.tga";
    model.materials.push_back(m);
    model.clips.push_back(demo_game::FigureClip("run", demo_game::Motion::kRun));
    ASSERT_EQ(Load(hx::WriteModel(model)), 1u);
    EXPECT_EQ(int32_t(model_->formatVersion), 110);

    const SkeletonDefinitionPtr skeleton(model_->skeletons);
    ASSERT_EQ(uint32_t(skeleton->boneCount), uint32_t(demo_game::kFigureBoneCount));
    for (const char* name : {"root", "hand_r", "head"})
        EXPECT_GE(FindSkeletonBone(guest(), skeleton, GuestPtr<char>(GuestText(name))), 0) << name;
    const auto hand = GetSkeletonBone(guest(), skeleton, demo_game::kHandR);
    EXPECT_EQ(int32_t(hand->parent), int32_t(demo_game::kForearmR));
    const demo_game::Vec3 at = demo_game::FigureBonePosition(demo_game::kHandR),
                          up = demo_game::FigureBonePosition(demo_game::kForearmR);
    EXPECT_FLOAT_EQ(LoadF32(hand->rest + 4 * 13), at.y - up.y) << "rest matrices are relative to the parent";
    // The device's world is left-handed: facing +z, the right hand is toward +x.
    EXPECT_GT(at.x, 0.0f);
    EXPECT_LT(demo_game::FigureBonePosition(demo_game::kHandL).x, 0.0f);

    const MaterialPtr material(model_->materials);
    EXPECT_EQ(std::string(material->name.chars.get()), "jersey");
    EXPECT_FLOAT_EQ(float(material->colourA[0]), 0.5f);
    EXPECT_FLOAT_EQ(float(material->colourA[1]), 0.25f);
    EXPECT_EQ(Text(material->textureNames[0]), "kit.tga");

    const AnimationClipPtr clip(model_->clips);
    EXPECT_EQ(Text(clip->name), "run");
    ASSERT_EQ(uint32_t(clip->channelCount), uint32_t(demo_game::kFigureBoneCount));
    const AnimationChannelPtr channel(clip->channels);
    EXPECT_EQ(int32_t(channel->kind), 1);
    EXPECT_EQ(int32_t(channel->rotation.count), 9);
    EXPECT_EQ(int32_t(channel->translation.count), 9);
    EXPECT_FLOAT_EQ(ComputeClipLength(guest(), clip), std::round(0.7f * demo_game::kKeyUnitsPerSecond));
}

// The writer refuses what no loader could read back, saying why; the loader
// refuses a chunk it does not know.
TEST_F(DemoModelFiles, BrokenFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        void (*spoil)(hx::Model&);
        const char* reason;
    };
    const Case cases[] = {
        {"mesh: a batch of too many indices",
         [](hx::Model& m) { m.groups[0].parts[0].batches[0].index_count = 40000; }, "batch out of range"},
        {"mesh: a material past the batch byte",
         [](hx::Model& m) { m.groups[0].parts[0].batches[0].material = 200; }, "batch out of range"},
        {"clip: a key of the wrong size",
         [](hx::Model& m) { m.clips[0].channels[0].tracks[0].keys[0].values = {1}; }, "wrong size"},
        {"clip: a track of an unknown type",
         [](hx::Model& m) { m.clips[0].channels[0].tracks[0].type = 'Z'; }, "unknown track type"},
        {"version: four digits", [](hx::Model& m) { m.version = 1100; }, "three digits"},
    };
    for (const Case& c : cases) {
        hx::Model model;
        model.groups.push_back({{Triangle(hx::VertexKind::kPositionNormalUv, "p", 0)}});
        model.clips.push_back(demo_game::FigureClip("c", demo_game::Motion::kIdle));
        c.spoil(model);
        try {
            hx::WriteModel(model);
            ADD_FAILURE() << c.what << " was written";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }

    // A written file whose chunk tag is spoiled, chunk by chunk: the loader
    // refuses the file.
    hx::Model model;
    model.groups.push_back({{Triangle(hx::VertexKind::kSkinned, "p", 0)}});
    model.skeletons.push_back(demo_game::FigureSkeleton());
    model.materials.push_back(hx::Material{});
    model.clips.push_back(demo_game::FigureClip("c", demo_game::Motion::kIdle));
    const std::string good = hx::WriteModel(model);
    ASSERT_EQ(Load(good), 1u);
    DeleteModelResource(guest(), model_, 1);
    for (const char* tag : {"STR", "MDL", "SKL", "MAT", "ANI"}) {
        std::string bad = good;
        const size_t at = bad.find(std::string(tag, 3) + '\0', 8);
        ASSERT_NE(at, std::string::npos) << tag;
        bad[at] = 'Q';
        EXPECT_EQ(Load(bad), 0u) << tag;
    }
}

// Every model name the match's tables look up (the resource sets' groups,
// the shared crowd models, the figure skeleton and the clip sets) names a file
// the demo folder writes and a path its match preload list registers.
TEST_F(DemoModelFiles, EveryModelTheMatchAsksForIsWrittenAndPreloaded) {
    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    const std::string preload = test::TempDir::Read(folder / "loadmatch");
    auto written = [&](const std::string& path) {
        const size_t dot = path.find(".x");
        return dot != std::string::npos && std::filesystem::exists(folder / (path.substr(0, dot) + ".xmesh"));
    };
    std::set<std::string> names;
    for (uint32_t i = 0; i < 30; ++i)
        names.insert(Text(team_render_data::kGroupModelPaths + i * team_render_data::kSetTextSize));
    for (uint32_t i = 0; i < 5; ++i)
        names.insert(Text(Load32(render_manager_data::kSharedModelNames + 4 * i)));
    names.insert(Text(animation_sets::kFigureModelName));
    names.insert(Text(controller_tuning::kSideModelName));
    for (const std::string& name : names) {
        EXPECT_TRUE(written(name)) << name;
        EXPECT_NE(preload.find("path=\"" + name + "\""), std::string::npos) << name;
    }
    // Every body a roster's playing positions (0 to 4) can name is among the
    // bound groups: an unbound body has no materials and draws nothing.
    std::set<std::string> bound;
    for (uint32_t i = 0; i < 30; ++i)
        bound.insert(Text(team_render_data::kGroupModelPaths + i * team_render_data::kSetTextSize));
    const std::string body_format = Text(team_render_data::kBodyModelFormat);
    for (int position = 0; position < 5; ++position) {
        char body[64];
        std::snprintf(body, sizeof body, body_format.c_str(), position + 1);
        EXPECT_EQ(bound.count(body), 1u) << body;
        EXPECT_TRUE(written(body)) << body;
        EXPECT_NE(preload.find(std::string("path=\"") + body + "\""), std::string::npos) << body;
    }
    // The clip sets: base name, set number, ".x"; all 860 exist.
    for (int32_t j = 0; j < animation_sets::kFigureClipsPerSet; ++j) {
        const std::string base =
            Text(animation_sets::kFigureBaseClipNames + animation_sets::kBaseClipNameSize * j);
        for (int set = 1; set <= 5; ++set)
            EXPECT_TRUE(written(base + "_" + std::to_string(set) + ".x")) << base << " " << set;
    }
}

// An overlay draws the prop of its kind and poses it with the overlay model
// of its kind: the pose must have a matrix for every bone the prop has, or
// the drawing reports it and leaves the other bones unposed.
TEST_F(DemoModelFiles, EachOverlaysPoseFillsTheBonesOfThePropItDraws) {
    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    auto bones = [&](const std::string& path) {
        const size_t dot = path.find(".x");
        const std::filesystem::path file = folder / (path.substr(0, dot) + ".xmesh");
        if (dot == std::string::npos || !std::filesystem::exists(file)) return -1;
        EXPECT_EQ(Load(test::TempDir::Read(file)), 1u) << path;
        const SkeletonDefinitionPtr skeleton(model_->skeletons);
        const int32_t count = skeleton ? int32_t(skeleton->boneCount) : 0;
        DeleteModelResource(guest(), model_, 1);
        return count;
    };
    int drawn_kinds = 0;
    for (int32_t kind = 0; kind < kOverlayKindCount; ++kind) {
        const std::string prop = Text(Load32(objects_data::kWeightedModelPaths + 4 * uint32_t(kind)));
        const std::string overlay =
            Text(controller_tuning::kOverlayModelNames + controller_tuning::kOverlayModelNameSize * uint32_t(kind));
        if (prop == "<null>" || prop.empty()) continue;
        ++drawn_kinds;
        const int32_t posed = bones(overlay);
        ASSERT_GT(posed, 0) << "kind " << kind << ": " << overlay;
        EXPECT_LE(bones(prop), posed) << "kind " << kind << ": " << prop << " posed by " << overlay;
    }
    EXPECT_EQ(drawn_kinds, 5);
}

// Every model file the demo folder writes loads without a report: in
// particular each part has vertices, also those that draw nothing.
TEST_F(DemoModelFiles, EveryWrittenModelLoadsWithoutAReport) {
    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (entry.path().extension() != ".xmesh") continue;
        // The clip files are alike: one of each set is enough.
        const std::string name = entry.path().filename().string();
        if (name.rfind("fig", 0) == 0 && name.find("_1.") == std::string::npos) continue;
        ++files;
        ClearReports();
        ASSERT_EQ(Load(test::TempDir::Read(entry.path())), 1u) << entry.path();
        for (const Report& r : reports()) ADD_FAILURE() << entry.path().filename() << ": " << r.text;
        DeleteModelResource(guest(), model_, 1);
    }
    EXPECT_GT(files, 0u);
}

// The side model is one model for its controller and its drawing object: it
// keeps within the record (five bones, four material weights), has a clip of
// each of the four names the controller switches between, the parts the
// drawing object moves, and is bound for instancing.
TEST_F(DemoModelFiles, TheSideModelFitsItsRecordAndHasItsNamedClips) {
    const std::string name = Text(controller_tuning::kSideModelName);
    EXPECT_EQ(name, Text(objects_data::kBlendedModelName));
    EXPECT_EQ(name, demo_game::kSideModelPath);
    std::set<std::string> bound;
    for (uint32_t i = 0; i < 30; ++i)
        bound.insert(Text(team_render_data::kGroupModelPaths + i * team_render_data::kSetTextSize));
    EXPECT_EQ(bound.count(name), 1u);

    ASSERT_EQ(Load(hx::WriteModel(demo_game::SideModel())), 1u);
    EXPECT_LE(uint32_t(SkeletonDefinitionPtr(model_->skeletons)->boneCount), 5u);
    EXPECT_LE(int32_t(model_->materialCount), 4);
    std::set<std::string> clips;
    for (int32_t i = 0; i < int32_t(model_->clipCount); ++i)
        clips.insert(Text(AnimationClipPtr(uint32_t(model_->clips) + sizeof(AnimationClip) * uint32_t(i))->name));
    for (uint32_t k = 0; k < 4; ++k) {
        const std::string clip =
            Text(controller_tuning::kSideModelClipNames + controller_tuning::kSideModelClipNameSize * k);
        EXPECT_EQ(clips.count(clip), 1u) << clip;
    }
    const ModelMeshGroupPtr group(model_->meshGroups);
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t part = objects_data::kBlendedPartNames + 32 * k;
        EXPECT_GE(FindPartIndex(guest(), group, GuestPtr<char>(part)), 0) << Text(part);
    }
}

// The side model's ring shows whose player the pad drives: its material's
// texture name holds the text by which the drawing object swaps in the side's
// texture, and each side's texture (and the one for two alike sides) is
// written and preloaded, in colours of their own.
TEST_F(DemoModelFiles, TheSideModelRingTakesItsSidesColour) {
    const std::string match = Text(objects_data::kBlendedTextureMatch);
    ASSERT_FALSE(match.empty());
    size_t swapped = 0;
    for (const hx::Material& m : demo_game::SideModel().materials)
        swapped += m.texture.find(match) != std::string::npos;
    EXPECT_EQ(swapped, 1u) << "one material, the ring's, takes the side's texture";

    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    const std::string preload = test::TempDir::Read(folder / "loadmatch");
    std::set<std::string> looks;
    for (uint32_t k = 0; k < 3; ++k) {
        const std::string path = Text(objects_data::kBlendedVariantTextures + 64 * k);
        SCOPED_TRACE(path);
        ASSERT_TRUE(std::filesystem::exists(folder / path));
        EXPECT_NE(preload.find("\"" + path + "\""), std::string::npos);
        looks.insert(test::TempDir::Read(folder / path));
    }
    EXPECT_EQ(looks.size(), 3u) << "home, away and alike sides each look their own";
}

// A match registers its resources for itself alone: each entry of its preload
// list is let go when the title returns to the front end (a kept one would be
// registered a second time by the next match), and its loading screen, which
// lets go of its own images as the match begins, names none of them.
TEST_F(DemoModelFiles, WhatAMatchPreloadsIsLetGoAfterIt) {
    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    const std::string preload = test::TempDir::Read(folder / "loadmatch");
    const std::string screen = test::TempDir::Read(folder / "matchscreen");
    const std::regex element(R"re(<(\w+) path="([^"]*)"([^>]*)/>)re");
    size_t entries = 0;
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(preload.begin(), preload.end(), element);
         it != std::sregex_iterator(); ++it) {
        ++entries;
        const std::string path = (*it)[2], rest = (*it)[3];
        EXPECT_TRUE(named.insert(path).second) << path << " is named twice";
        const bool let_go =
            rest.find("keep=\"false\"") != std::string::npos || rest.find("keep=\"0\"") != std::string::npos;
        EXPECT_TRUE(let_go) << path;
        EXPECT_EQ(screen.find("\"" + path + "\""), std::string::npos) << path;
    }
    EXPECT_GT(entries, 100u);
}

// Start-up reads its layout and two preload lists, and every return to the
// front end its layout and the front end's list again: each names a path no
// other of them names (one path registered twice is one resource held twice),
// and what start-up keeps for the run is never named again.
TEST_F(DemoModelFiles, StartUpAndTheFrontEndRegisterEachPathOnce) {
    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    const std::regex element(R"re(<\w+ path="([^"]*)")re");
    auto paths = [&](const char* file) {
        std::vector<std::string> out;
        const std::string text = test::TempDir::Read(folder / file);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    };
    for (const auto& files : {std::vector<const char*>{"startscreen", "loadstart", "loadfront"},
                              std::vector<const char*>{"loadstart", "frontscreen", "loadfront"}}) {
        std::multiset<std::string> named;
        for (const char* file : files)
            for (const std::string& path : paths(file)) named.insert(path);
        for (const std::string& path : named) EXPECT_EQ(named.count(path), 1u) << path << " in " << files[1];
    }
    EXPECT_FALSE(paths("loadstart").empty()) << "start-up registers the front end's sounds";
}

}  // namespace
