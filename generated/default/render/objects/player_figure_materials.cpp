/*
 * Dresses a player figure for its team: textures and draw descriptions are resolved by name and
 * bound to the materials of the body and the secondary instance, then the optional body parts are
 * shown or hidden. ApplyTeamMaterials drives this from fields that LoadSceneAssetsNumbered stores
 * on the figure, so the load has to come first. It gathers textures and descriptions before it
 * touches a model, then passes the rows of a table one by one to BindTeamMaterial. Names are guest
 * addresses of texts listed in the data table at the end. RectToUvTransform stands apart: it turns
 * a pixel rectangle into a texture scale and offset.
 */
#include <cmath>

#include "generated/default/app/app_data.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/models/material.h"
#include "generated/default/render/match_team_resources.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/player_figure_object.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/team_render_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace team_render_data;
namespace calls = object_model_calls;

namespace {

// Codes 30 and 31 skip the label lookup in ApplyTeamMaterials: both take kSpecialTeamLabel, and
// the code itself fixes the prefix, whichever group the figure is in.
constexpr int32_t kTeamCodeFirstPrefix = 30;   // fixed label, first prefix
constexpr int32_t kTeamCodeSecondPrefix = 31;  // fixed label, second prefix
// Asserted before the body is dressed. The table has eight body rows, so at least one of the nine
// materials keeps what it already had.
constexpr int32_t kBodyMaterialCount = 9;
constexpr uint32_t kNoStage = 8;

// T1 to T12 of the team's textures, by index 1 to 12.
struct FigureTextures {
    // Starts at zero, so an entry that is not looked up, such as T4 and T6 for a code without a
    // label, is bound as 0. Element 0 is not a texture, because index 0 in a row means the stage
    // is left alone.
    uint32_t t[13] = {};
};

struct TeamMaterialRow {
    // True sends the row to the figure's secondary instance, false to its body.
    bool secondary;
    uint32_t name;
    uint32_t description;  // index into A to F
    uint32_t stage[5];     // texture index per stage 0, 1, 3, 4, 5 (0: left alone)
};

// Stage numbers of the row's five texture columns.
constexpr uint32_t kRowStages[5] = {0, 1, 3, 4, 5};
// Texture indexes past T12 name the figure's own digit textures.
constexpr uint32_t kTensTexture = 13;
// Both digit indexes lie past the end of FigureTextures::t, whose last index is 12, so
// BindTeamMaterial has to test for them before it indexes the array.
constexpr uint32_t kUnitsTexture = 14;
// A to D must stay first and in this order, because ApplyTeamMaterials copies descriptions 0 to 3
// into the figure's effects array.
enum : uint32_t { kDescA, kDescB, kDescC, kDescD, kDescE, kDescF };

// The columns follow kRowStages, not the stage numbers themselves. The kMaterialN8 row {6, 7, 8,
// tens, units} puts T6 on stage 0, T7 on stage 1, T8 on stage 3 and the two digits on stages 4 and
// 5; stage 2 is not reachable from a row.
constexpr TeamMaterialRow kTeamMaterialRows[] = {
    {false, kMaterialN1, kDescA, {2, 0, 1, 0, 0}},
    {false, kMaterialN2, kDescA, {3, 0, 1, 0, 0}},
    {false, objects_data::kFigureMaterialBody, kDescB, {6, 7, 8, 0, 0}},
    {false, kMaterialN4, kDescE, {9, 10, 11, 0, 0}},
    {false, objects_data::kFigureMaterialShoes, kDescD, {12, 2, 0, 0, 0}},
    {false, kMaterialN6, kDescD, {4, 0, 0, 0, 0}},
    {false, kMaterialN7, kDescD, {5, 0, 0, 0, 0}},
    {false, kMaterialN8, kDescC, {6, 7, 8, kTensTexture, kUnitsTexture}},
    {true, kMaterialN1, kDescF, {2, 0, 0, 0, 0}},
    {true, kMaterialN2, kDescF, {3, 0, 0, 0, 0}},
    {true, objects_data::kFigureMaterialBody, kDescF, {6, 0, 0, 0, 0}},
};

// The part shown for record word A 1 to 5, in the first and the second set.
constexpr int32_t kAccessoryParts[5][2] = {{15, 15}, {16, 21}, {18, 23}, {17, 22}, {19, 24}};

// The arguments must match the placeholders of the format text in number and order. If the name
// cannot be formed, the result is 0 and no lookup is made.
template <class... A>
uint32_t FindFormattedTexture(Guest& g, uint32_t format, A... args) {
    StackBuffer name(g, kResourceNameCapacity);
    if (!FormatResourceName(g, name.address(), kResourceNameCapacity, format, args...)) return 0;
    return calls::FindTexture(g, name.address());
}

// Takes and returns plain guest addresses, so that D, E and F can sit in the same array as the
// descriptions found through calls::FindDrawDescription.
uint32_t FindCompatibleDescription(Guest& g, uint32_t library, uint32_t name) {
    return FindCompatibleDrawDescription(g, DrawDescriptionLibraryPtr(library), GuestPtr<char>(name),
                                         objects_data::kModelDressingFormat)
        .address();
}

// Looks the row's material up by name in the instance's model, then writes its effect and sampler
// textures in place. A null instance is skipped, which covers a figure without a secondary model.
void BindTeamMaterial(Guest& g, const TeamMaterialRow& row, uint32_t instance_address,
                      const FigureTextures& textures, const uint32_t (&descriptions)[6], uint32_t tens,
                      uint32_t units) {
    const ModelInstancePtr instance(instance_address);
    if (!instance) return;
    const calls::MaterialRange range = calls::NodeRange(g, instance.address());
    const int32_t index = calls::FindMaterialIndex(g, instance->group, row.name);
    // A material the model lacks is left out.
    if (index < 0 || index >= range.count) return;
    MaterialPtr material = MaterialPtr(range.array) + index;
    // Written even when the description is 0, so without a description library the material loses
    // the effect it had.
    material->effect = descriptions[row.description];
    for (uint32_t column = 0; column < 5; ++column) {
        const uint32_t t = row.stage[column];
        // Only a zero index spares the stage. A texture that was looked up and came back 0 is
        // still written and replaces the earlier one.
        if (t == 0) continue;
        const uint32_t texture = t == kTensTexture ? tens : t == kUnitsTexture ? units : textures.t[t];
        material->samplerTextures[kRowStages[column]] = texture;
    }
}

}  // namespace

// Reads group, numberStyle, the digit textures, the record words and the record bytes, so it must
// run after the loader has set them. The figure's effects are stored even when there is no body;
// materials and parts need the body.
void ApplyTeamMaterials(Guest& g, PlayerFigureObjectPtr object) {
    if (!object || calls::QuitRequested(g)) return;
    // Folded to 0 or 1 because it indexes the two team words of the shared block.
    const uint32_t group = object->group == 0u ? 0 : 1;
    GuestPtr<SharedRecordBlock> block(Load32(app_data::kSharedRecordBlockPointer));
    // Without a shared block the code is 0, which goes through the ordinary label lookup below.
    const int32_t code = block ? int32_t(block->team_words[group]) : 0;
    uint32_t label = kSpecialTeamLabel;
    // The prefix texts are stored in the opposite order to the groups: group 1 takes text 0,
    // "away", and group 0 takes text 1, "home". Codes 30 and 31 override this choice.
    uint32_t prefix_index = group == 1 ? 0 : 1;
    if (code == kTeamCodeFirstPrefix) {
        prefix_index = 0;
    } else if (code == kTeamCodeSecondPrefix) {
        prefix_index = 1;
    } else {
        label = GetIndexLabel(g, code);
    }
    const uint32_t prefix = kTeamPrefixes + prefix_index * kTeamTextSize;

    FigureTextures t;
    // The record word is 0-based and the file names start at 1: word C 0 gives "skin/face_1.dds"
    // and "skin/arms_1.dds".
    const int32_t numbered = object->wordC + 1;
    t.t[1] = calls::FindTexture(g, objects_data::kFigureStageThreeTexture);
    t.t[2] = FindFormattedTexture(g, kTextureT2Format, numbered);
    t.t[3] = FindFormattedTexture(g, kTextureT3Format, numbered);
    // A code without a label has no team textures of its own.
    if (label != 0) {
        t.t[4] = FindFormattedTexture(g, kTextureT4Format, label, prefix);
        // Style 0 has a kit per prefix and its format takes three texts; the other styles share
        // one kit and use the second format, which takes two. The argument lists must change
        // together with the formats.
        t.t[6] = object->numberStyle == 0
                     ? FindFormattedTexture(g, kTextureT6Formats, label, label, prefix)
                     : FindFormattedTexture(g, kTextureT6Formats + kFigureTextSize, label, label);
    }
    // Needs only the prefix, so it is looked up even for a code without a label.
    t.t[5] = FindFormattedTexture(g, kTextureT5Format, prefix);
    for (uint32_t i = 0; i < 5; ++i)
        t.t[7 + i] = calls::FindTexture(g, kTexturesT7ToT11 + i * kFigureTextSize);
    const int32_t word_b = object->wordB;
    // Word B 1 picks text 0 (high), 0 picks text 2 (low), and other values, negative ones
    // included, pick text 1 (mid).
    const uint32_t t12 = word_b == 1 ? 0 : word_b != 0 ? 1 : 2;
    t.t[12] = calls::FindTexture(g, kTexturesT12 + t12 * kFigureTextSize);

    const uint32_t library = Load32(render_manager_data::kDrawDescriptionLibraryGlobal);
    const uint32_t code_format = objects_data::kModelDressingFormat;
    // Stays all zero when the library is missing; the zeros then reach both the effects array and
    // the materials.
    uint32_t descriptions[6] = {};
    if (library != 0) {
        descriptions[kDescA] =
            calls::FindDrawDescription(g, library, objects_data::kFigureDescriptionA, code_format);
        descriptions[kDescB] =
            calls::FindDrawDescription(g, library, objects_data::kFigureDescriptionB, code_format);
        descriptions[kDescC] = calls::FindDrawDescription(g, library, kDescriptionC, code_format);
        descriptions[kDescD] = FindCompatibleDescription(g, library, kDescriptionD);
        descriptions[kDescE] = FindCompatibleDescription(g, library, kDescriptionE);
        descriptions[kDescF] = FindCompatibleDescription(g, library, kDescriptionF);
    }
    for (uint32_t i = 0; i < 4; ++i) object->effects[i] = descriptions[i];

    const ModelInstancePtr body(object->base.modelInstance);
    // Without a body there is nothing to dress.
    if (!body) return;
    calls::CreateMaterialInstances(g, body.address());
    const calls::MaterialRange range = calls::NodeRange(g, body.address());
    Assert(g, range.count == kBodyMaterialCount);
    // The secondary instance may be 0 here; BindTeamMaterial then returns at once for its three
    // rows.
    for (const TeamMaterialRow& row : kTeamMaterialRows)
        BindTeamMaterial(g, row, row.secondary ? uint32_t(object->secondaryInstance) : body.address(), t,
                         descriptions, object->tensTexture, object->unitsTexture);

    const uint32_t model = body->group;
    // Unlike the part indexes below, this one is not asserted, and the part's visibility is not
    // changed here.
    object->markerPartIndex = calls::FindPartIndex(g, model, kMarkerPartName);
    for (uint32_t i = 0; i < kPlayerFigurePartCount; ++i) {
        const int32_t index = calls::FindPartIndex(g, model, kFigurePartNames + i * kFigurePartNameSize);
        Assert(g, index != -1);
        object->partIndexes[i] = index;
        // Every optional part is hidden first, so that a part shown for an earlier record does not
        // stay visible; the steps below then show what this record asks for.
        calls::SetPartVisible(g, body, index, 0);
    }
    const int32_t word_a = object->wordA;
    if (word_a >= 1 && word_a <= 5) {
        // Record byte 0 also shows part 0, "band_head", and selects the second set, whose names
        // end in "_b" except for part 15. Word A 3 gives part 18, "hair_afro", without the band
        // and part 23, "hair_afro_b", with it. Values outside 1 to 5 show no part from this table.
        const int32_t part = kAccessoryParts[word_a - 1][object->recordBytes[0] == 0 ? 0 : 1];
        calls::SetPartVisible(g, body, object->partIndexes[part], 1);
    }
    // Byte j switches part j directly, so the 15 bytes cover parts 0 to 14 and the order of the
    // part names must match the record.
    for (uint32_t j = 0; j < kPlayerFigureRecordBytes; ++j)
        if (object->recordBytes[j] != 0) calls::SetPartVisible(g, body, object->partIndexes[j], 1);
}

// Maps the rectangle onto 0 to 1 on each axis. With k = 1/256, p0 = 192 and p1 = 64 give a = 0.5,
// scale 2 and offset -0.25 * 2 = -0.5, so coordinate 0.25 lands on 0 and 0.75 on 1. If p0 is less
// than p1 the scale is negative and the axis is mirrored.
void RectToUvTransform(Guest&, GuestPtr<be<float>> out, GuestPtr<be<int32_t>> rectangle) {
    const float k = LoadF32(kRectUvScale);
    // The null test must come first, since the comparisons already read the rectangle.
    if (rectangle && rectangle[0] != rectangle[1] && rectangle[2] != rectangle[3]) {
        const float p0 = float(int32_t(rectangle[0]));
        const float p1k = float(int32_t(rectangle[1])) * k;
        const float p2k = float(int32_t(rectangle[2])) * k;
        const float p3 = float(int32_t(rectangle[3]));
        const float a = std::fma(p0, k, -p1k);
        const float b = std::fma(p3, k, -p2k);
        // Unequal integers can still give a zero extent: 16777216 and 16777217 convert to the same
        // float. The extent is therefore tested again before the divisions.
        if (a != 0.0f && b != 0.0f) {
            const float first = 1.0f / a;
            const float second = 1.0f / b;
            out[3] = first;
            out[2] = second;
            out[1] = -p1k * first;
            out[0] = -p2k * second;
            return;
        }
    }
    // No rectangle, or one of no extent (a side without its description
    // file): the default transform rather than a division by zero.
    const float c = LoadF32(kRectUvDefault);
    // With the offset c at 0 and both scales at 1, texture coordinates pass through unchanged.
    out[0] = c;
    out[1] = c;
    out[2] = 1.0f;
    out[3] = 1.0f;
}
TITLE_FUNCTION_SYNTHETIC(RectToUvTransform);

namespace {
using data_origin::C;
// Several texts are reached by base address plus index times a fixed size, so their order is part
// of the logic: prefixes by prefix_index, T7 to T11 by loop index, T12 by the word B case, and
// parts by record byte and kAccessoryParts.
const TitleDatum kFigureMaterialData[] = {
    DatumText("figure materials: prefix (group 1, code 30)", kTeamPrefixes + 0 * kTeamTextSize, "away", C),
    DatumText("figure materials: prefix (group 0, code 31)", kTeamPrefixes + 1 * kTeamTextSize, "home", C),
    DatumText("figure materials: T2 format (record word C + 1)", kTextureT2Format, "skin/face_%d.dds", C),
    DatumText("figure materials: T3 format (record word C + 1)", kTextureT3Format, "skin/arms_%d.dds", C),
    DatumText("figure materials: T4 format (label, prefix)", kTextureT4Format, "teams/%s_%s.dds", C),
    DatumText("figure materials: T5 format (prefix)", kTextureT5Format, "teams/socks_%s.dds", C),
    DatumText("figure materials: T6 format (label, label, prefix)", kTextureT6Formats,
              "teams/%s/%s_kit_%s.dds", C),
    DatumText("figure materials: T6 format (label, label)", kTextureT6Formats + kFigureTextSize,
              "teams/%s/%s_kit.dds", C),
    DatumText("figure materials: T7", kTexturesT7ToT11 + 0 * kFigureTextSize, "skin/jersey_normal.dds", C),
    DatumText("figure materials: T8", kTexturesT7ToT11 + 1 * kFigureTextSize, "skin/jersey_env.dds", C),
    DatumText("figure materials: T9", kTexturesT7ToT11 + 2 * kFigureTextSize, "skin/hair.dds", C),
    DatumText("figure materials: T10", kTexturesT7ToT11 + 3 * kFigureTextSize, "skin/hair_normal.dds", C),
    DatumText("figure materials: T11", kTexturesT7ToT11 + 4 * kFigureTextSize, "skin/hair_env.dds", C),
    DatumText("figure materials: T12 (word B 1)", kTexturesT12 + 0 * kFigureTextSize, "skin/shoes_high.dds",
              C),
    DatumText("figure materials: T12 (word B other)", kTexturesT12 + 1 * kFigureTextSize,
              "skin/shoes_mid.dds", C),
    DatumText("figure materials: T12 (word B 0)", kTexturesT12 + 2 * kFigureTextSize, "skin/shoes_low.dds",
              C),
    DatumText("figure materials: draw description C", kDescriptionC, "figure_number", C),
    DatumText("figure materials: draw description D", kDescriptionD, "figure_plain", C),
    DatumText("figure materials: draw description E", kDescriptionE, "figure_hair", C),
    DatumText("figure materials: draw description F", kDescriptionF, "figure_shadow", C),
    DatumText("figure materials: N1", kMaterialN1, "face", C),
    DatumText("figure materials: N2", kMaterialN2, "arms", C),
    DatumText("figure materials: N4", kMaterialN4, "hair", C),
    DatumText("figure materials: N6", kMaterialN6, "shorts", C),
    DatumText("figure materials: N7", kMaterialN7, "socks", C),
    DatumText("figure materials: N8", kMaterialN8, "jersey_back", C),
    DatumText("figure materials: marker part", kMarkerPartName, "marker", C),
    DatumText("figure part 0", kFigurePartNames + 0 * kFigurePartNameSize, "band_head", C),
    DatumText("figure part 1", kFigurePartNames + 1 * kFigurePartNameSize, "band_arm_l", C),
    DatumText("figure part 2", kFigurePartNames + 2 * kFigurePartNameSize, "band_arm_r", C),
    DatumText("figure part 3", kFigurePartNames + 3 * kFigurePartNameSize, "band_wrist_l", C),
    DatumText("figure part 4", kFigurePartNames + 4 * kFigurePartNameSize, "band_wrist_r", C),
    DatumText("figure part 5", kFigurePartNames + 5 * kFigurePartNameSize, "sleeve_l", C),
    DatumText("figure part 6", kFigurePartNames + 6 * kFigurePartNameSize, "sleeve_r", C),
    DatumText("figure part 7", kFigurePartNames + 7 * kFigurePartNameSize, "knee_l", C),
    DatumText("figure part 8", kFigurePartNames + 8 * kFigurePartNameSize, "knee_r", C),
    DatumText("figure part 9", kFigurePartNames + 9 * kFigurePartNameSize, "tights_l", C),
    DatumText("figure part 10", kFigurePartNames + 10 * kFigurePartNameSize, "tights_r", C),
    DatumText("figure part 11", kFigurePartNames + 11 * kFigurePartNameSize, "ankle_l", C),
    DatumText("figure part 12", kFigurePartNames + 12 * kFigurePartNameSize, "ankle_r", C),
    DatumText("figure part 13", kFigurePartNames + 13 * kFigurePartNameSize, "undershirt", C),
    DatumText("figure part 14", kFigurePartNames + 14 * kFigurePartNameSize, "goggles", C),
    DatumText("figure part 15", kFigurePartNames + 15 * kFigurePartNameSize, "beard", C),
    DatumText("figure part 16", kFigurePartNames + 16 * kFigurePartNameSize, "hair_short", C),
    DatumText("figure part 17", kFigurePartNames + 17 * kFigurePartNameSize, "hair_long", C),
    DatumText("figure part 18", kFigurePartNames + 18 * kFigurePartNameSize, "hair_afro", C),
    DatumText("figure part 19", kFigurePartNames + 19 * kFigurePartNameSize, "hair_braids", C),
    DatumText("figure part 20", kFigurePartNames + 20 * kFigurePartNameSize, "cap", C),
    DatumText("figure part 21", kFigurePartNames + 21 * kFigurePartNameSize, "hair_short_b", C),
    DatumText("figure part 22", kFigurePartNames + 22 * kFigurePartNameSize, "hair_long_b", C),
    DatumText("figure part 23", kFigurePartNames + 23 * kFigurePartNameSize, "hair_afro_b", C),
    DatumText("figure part 24", kFigurePartNames + 24 * kFigurePartNameSize, "hair_braids_b", C),
    DatumF32("figure: texture rectangle scale k", kRectUvScale, 1.0f / 256.0f, C),
    DatumF32("figure: default texture transform offset c", kRectUvDefault, 0.0f, C),
};
TITLE_DATA_TABLE(kFigureMaterialData);
}  // namespace

}  // namespace title
