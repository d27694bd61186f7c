/*
 * Looks up a match's models and textures by path and binds draw descriptions and textures to the
 * models' materials. One model gets three shared textures by direct assignment; the others are
 * listed in four tables of index rows, which one helper turns into text addresses and hands to the
 * material binding. The second half of the code supplies the texts at those addresses, so the row
 * indexes and the order of the text arrays have to agree. The third group also checks that the
 * numbered clip models are there.
 */
#include "generated/default/render/render_resource_sets.h"

#include <array>

#include "generated/default/core/assert.h"
#include "generated/default/effects/model_material_binding.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/render/match_team_resources.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/team_render_data.h"
#include "generated/default/title_data.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace team_render_data;

namespace {

// Texts lie in equal slots of kSetTextSize bytes, so text 3 starts at first + 3 * kSetTextSize.
// The index is not checked, and a text has to fit its slot or it would run into the next one.
constexpr uint32_t SetText(uint32_t first, uint32_t i) { return first + i * kSetTextSize; }

uint32_t FindSetTexture(Guest& g, uint32_t path) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind1>(), path);
}
// A result of 0 means that no model was found; the shared binding and the presence check both test
// for it.
uint32_t FindSetModel(Guest& g, uint32_t path) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), path);
}

// One call of a definition group: model path index, prefix index (or none),
// description (the shared name, or one of group 1's own).
constexpr uint32_t kNoPrefix = ~0u;
// Both marks are all ones because 0 is a real index: the first row of group 1 uses 0 for its
// model, prefix and description.
constexpr uint32_t kSharedName = ~0u;
// Holds indexes, not addresses; RunDefinitionCalls turns them into guest addresses when the call
// is made.
struct DefinitionCall {
    uint32_t model;
    uint32_t prefix;
    uint32_t description;
};

// Prefix slots: group 1's three (0-2), the one group 2 shares with call 7 of
// group 3 (3), group 3's calls 8 and 9 (4, 5), group 4's (6).
constexpr DefinitionCall kGroup1[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, kSharedName}};
// Models 3 to 15 all take prefix 3, so the first row binds models/player_1.x with textures/people/
// and the shared description.
constexpr DefinitionCall kGroup2[] = {
    {3, 3, kSharedName},  {4, 3, kSharedName},  {5, 3, kSharedName},  {6, 3, kSharedName},
    {7, 3, kSharedName},  {8, 3, kSharedName},  {9, 3, kSharedName},  {10, 3, kSharedName},
    {11, 3, kSharedName}, {12, 3, kSharedName}, {13, 3, kSharedName}, {14, 3, kSharedName},
    {15, 3, kSharedName},
};
// The first six rows pass no prefix. Row 22 dresses models/crowd_5.x from the people's textures,
// row 23 the net through slot 4 (textures/arena/) and row 24 the backboard through slot 5
// (textures/court/).
constexpr DefinitionCall kGroup3[] = {
    {16, kNoPrefix, kSharedName}, {17, kNoPrefix, kSharedName}, {18, kNoPrefix, kSharedName},
    {19, kNoPrefix, kSharedName}, {20, kNoPrefix, kSharedName}, {21, kNoPrefix, kSharedName},
    {22, 3, kSharedName},         {23, 4, kSharedName},         {24, 5, kSharedName},
};
constexpr DefinitionCall kGroup4[] = {
    {25, 6, kSharedName}, {26, 6, kSharedName}, {27, 6, kSharedName},
    {28, 6, kSharedName}, {29, 6, kSharedName},
};
// One more than the highest model index in the groups, 29. It also sizes the path texts and the
// data table, so a new row with a new model has to raise it and add a path.
constexpr uint32_t kGroupModelCount = 30;
constexpr uint32_t kPresenceNumbers = 5;

// The row count comes from the array's type. As an example, row {1, 1, 1} binds models/ball.x with
// prefix textures/ball/ and description decal, while {2, 2, kSharedName} uses lit_textured.
template <size_t N>
void RunDefinitionCalls(Guest& g, const DefinitionCall (&calls)[N]) {
    for (const DefinitionCall& c : calls) {
        const uint32_t model = FindSetModel(g, SetText(kGroupModelPaths, c.model));
        // Address 0 tells the binding that there is no prefix; the mark itself must never reach
        // SetText, which would compute a wild address from it.
        const uint32_t prefix = c.prefix == kNoPrefix ? 0 : SetText(kGroupPrefixes, c.prefix);
        const uint32_t name = c.description == kSharedName ? kSharedDescriptionName
                                                           : SetText(kGroupOneDescriptions, c.description);
        // A missing model is reported by the binding and left alone.
        CallGuest(g, GuestAddressOf<&BindModelMaterialTextures>(), model, prefix, name);
    }
}

}  // namespace

// Nothing returns between setting and clearing the quiet flag, so the flag does not outlast the
// run. It is cleared to 0 rather than put back to an earlier value.
void LoadRenderResourceSets(Guest& g) {
    SetQuietResourceLookup(g, 1);
    BindSharedModelTextures(g);
    LoadTimedDefinitionGroup1(g);
    LoadTimedDefinitionGroup2(g);
    LoadTimedDefinitionGroup3(g);
    LoadTimedDefinitionGroup4(g);
    SetQuietResourceLookup(g, 0);
}
TITLE_FUNCTION_SYNTHETIC(LoadRenderResourceSets);

void BindSharedModelTextures(Guest& g) {
    const uint32_t a = FindSetTexture(g, SetText(kSharedTexturePaths, 0));
    const uint32_t b = FindSetTexture(g, SetText(kSharedTexturePaths, 1));
    const uint32_t c = FindSetTexture(g, SetText(kSharedTexturePaths, 2));
    // The library is read from its global at each call. While that is 0 the lookup is skipped, and
    // 0 is what the materials below receive as their effect.
    const uint32_t library = Load32(render_manager_data::kDrawDescriptionLibraryGlobal);
    const uint32_t d = library ? CallGuest<uint32_t>(g, GuestAddressOf<&FindDrawDescription>(), library,
                                                     kSharedModelDescription, kSharedModelDescriptionFormat)
                               : 0;
    const ModelResourcePtr model(FindSetModel(g, kSharedTexturesModel));
    // The whole binding hangs on this one model: without it the textures found above are simply
    // not used.
    if (!model) return;
    const int32_t count = model->materialCount;
    const MaterialPtr materials(GetModelField304(g, model));
    if (materials) {
        for (int32_t i = 0; i < count; ++i) {
            MaterialPtr m = materials + i;
            m->effect = d;
            m->samplerTextures[0] = a;
            m->samplerTextures[1] = b;
            // Sampler 2 is passed over on purpose of the layout here: the three textures go to 0,
            // 1 and 3, and whatever 2 held stays.
            m->samplerTextures[3] = c;
        }
    }
    // A model without this node keeps the materials dressed above; only the two node calls are
    // skipped.
    if (const ModelMeshGroupPtr node{GetModelField288(g, model)}) {
        CallGuest(g, GuestAddressOf<&SetNodeRange>(), node.address(), materials.address(), count);
        CallGuest(g, GuestAddressOf<&EnableNodeOverride>(), node.address(), GetModelField296(g, model));
    }
}
TITLE_FUNCTION_SYNTHETIC(BindSharedModelTextures);

void LoadTimedDefinitionGroup1(Guest& g) { RunDefinitionCalls(g, kGroup1); }
TITLE_FUNCTION_SYNTHETIC(LoadTimedDefinitionGroup1);

void LoadTimedDefinitionGroup2(Guest& g) { RunDefinitionCalls(g, kGroup2); }
TITLE_FUNCTION_SYNTHETIC(LoadTimedDefinitionGroup2);

// After its bindings, tries each presence name with the numbers 1 to 5: the first name gives
// anims/fig0_1.x to anims/fig0_5.x. The check only reports what is missing; it binds nothing and
// does not stop at a gap.
void LoadTimedDefinitionGroup3(Guest& g) {
    RunDefinitionCalls(g, kGroup3);
    // One buffer serves every name, so each path lasts only until the next one is formed.
    StackBuffer path(g, kResourceNameCapacity);
    for (uint32_t i = 0; i < kPresenceNameCount; ++i) {
        const uint32_t name = kPresenceNames + i * kPresenceNameSize;
        for (int32_t n = 1; n <= int32_t(kPresenceNumbers); ++n) {
            const bool formed =
                FormatResourceName(g, path.address(), kResourceNameCapacity, kPresenceFormat, name, n);
            // A name that could not be formed is not looked up, but counts as missing and is
            // reported like the rest.
            const uint32_t found = formed ? FindSetModel(g, path.address()) : 0;
            AssertMsg(g, found != 0, kPresenceMissingMessage, path.address());
        }
    }
}
TITLE_FUNCTION_SYNTHETIC(LoadTimedDefinitionGroup3);

void LoadTimedDefinitionGroup4(Guest& g) { RunDefinitionCalls(g, kGroup4); }
TITLE_FUNCTION_SYNTHETIC(LoadTimedDefinitionGroup4);

namespace {

// The presence check's names: the clip sets' base names, "anims/fig0" to
// "anims/fig171", so that it finds every clip of the five sets.
struct PresenceNameTexts {
    // Zero filling supplies the terminator after the last digit. The longest name, anims/fig171,
    // has 12 characters, so a row needs at least 13 bytes.
    char text[kPresenceNameCount][kPresenceNameSize] = {};
    constexpr PresenceNameTexts() {
        for (uint32_t i = 0; i < kPresenceNameCount; ++i) {
            const char stem[] = "anims/fig";
            uint32_t k = 0;
            for (; stem[k] != 0; ++k) text[i][k] = stem[k];
            // Leading zeros are left out: 7 writes only its last digit, 105 writes 1, 0 and 5, and
            // 171 writes 1, then 17 % 10 = 7, then 1.
            if (i >= 100) text[i][k++] = char('0' + i / 100);
            if (i >= 10) text[i][k++] = char('0' + i / 10 % 10);
            text[i][k++] = char('0' + i % 10);
        }
    }
};
constexpr PresenceNameTexts kPresenceNameTexts;

// The models the match's render objects build instances of, by group: group
// 1 the court, ball and arena with textures of their own; group 2 and call 7
// of group 3 the people, whose textures share one prefix (the five player
// bodies a roster's positions name, the crowds, bench and fans); calls 1 to 6
// of group 3 models dressed by their objects or without textures (the
// players' shadow copy, the crowd's camera flash, the shot clock), calls 8 and 9 the net
// and backboard; group 4 the presentation's props and the side model. Models read only for
// their skeleton or clips have nothing to bind and fill the places left.
constexpr const char* kGroupModelPathTexts[kGroupModelCount] = {
    "models/court.x",         "models/ball.x",            "models/arena.x",
    "models/player_1.x",      "models/player_2.x",        "models/player_3.x",      "models/player_4.x",
    "models/player_5.x",      "models/crowd_figure.x",    "models/bench_crowd.x",   "models/courtside_fan.x",
    "models/event_fans.x",    "models/crowd_1.x",        "models/crowd_2.x",       "models/crowd_3.x",
    "models/crowd_4.x",
    "models/player_shadow.x", "models/figure.x",          "models/event_player.x",  "models/event_ball.x",
    "models/flash.x",         "models/shotclock.x",       "models/crowd_5.x",       "models/net.x",
    "models/backboard.x",
    "models/banner.x",        "models/streamer.x",        "models/sidemodel.x",     "models/event_bench.x",
    "models/event_figure1.x",
};

// Indexed by prefix slot. Slots 2, 4 and 6 hold equal texts, as do 0 and 5, but each is a slot of
// its own that the rows name separately.
constexpr const char* kGroupPrefixTexts[7] = {
    "textures/court/", "textures/ball/",  "textures/arena/", "textures/people/",
    "textures/arena/", "textures/court/", "textures/arena/",
};

using data_origin::C;

// The 10 counts the single entries below, before the three loops. It stands in both the return
// type and the local array, and has to grow with every single entry added, since the running index
// is not checked.
std::array<TitleDatum, 10 + kGroupModelCount + 7 + kPresenceNameCount> MakeResourceSetData() {
    std::array<TitleDatum, 10 + kGroupModelCount + 7 + kPresenceNameCount> data{};
    uint32_t n = 0;
    data[n++] = DatumText("resource sets: shared texture A", SetText(kSharedTexturePaths, 0),
                          "textures/env_a.dds", C);
    data[n++] = DatumText("resource sets: shared texture B", SetText(kSharedTexturePaths, 1),
                          "textures/env_b.dds", C);
    data[n++] = DatumText("resource sets: shared texture C", SetText(kSharedTexturePaths, 2),
                          "textures/env_c.dds", C);
    data[n++] =
        DatumText("resource sets: shared model's draw description", kSharedModelDescription, "env_mapped", C);
    data[n++] =
        DatumText("resource sets: shared-texture model", kSharedTexturesModel, "models/arena_shell.x", C);
    data[n++] =
        DatumText("resource sets: groups' draw description", kSharedDescriptionName, "lit_textured", C);
    // Only two descriptions of its own are needed for group 1, because its third row uses the
    // shared name.
    data[n++] = DatumText("resource sets: group 1 call 1 description", SetText(kGroupOneDescriptions, 0),
                          "floor_gloss", C);
    data[n++] =
        DatumText("resource sets: group 1 call 2 description", SetText(kGroupOneDescriptions, 1), "decal", C);
    data[n++] =
        DatumText("resource sets: presence format (name, number)", kPresenceFormat, "%s_%d.x", C);
    data[n++] =
        DatumText("resource sets: presence missing", kPresenceMissingMessage, "Model %s is missing", C);
    for (uint32_t i = 0; i < kGroupModelCount; ++i)
        data[n++] = DatumText("resource sets: group model path", SetText(kGroupModelPaths, i),
                              kGroupModelPathTexts[i], C);
    for (uint32_t i = 0; i < 7; ++i)
        data[n++] =
            DatumText("resource sets: group prefix", SetText(kGroupPrefixes, i), kGroupPrefixTexts[i], C);
    for (uint32_t i = 0; i < kPresenceNameCount; ++i)
        data[n++] = DatumText("resource sets: presence name", kPresenceNames + i * kPresenceNameSize,
                              kPresenceNameTexts.text[i], C);
    return data;
}
const auto kResourceSetData = MakeResourceSetData();
TITLE_DATA_TABLE(kResourceSetData);

}  // namespace

}  // namespace title
