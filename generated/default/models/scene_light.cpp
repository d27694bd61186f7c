/*
 * Builds, reads, compares and tears down one scene light. A light is given full defaults first,
 * then the loader overwrites them field by field in the order of the definition text, and reads
 * its transform tree last. The kind found from the keyword then decides which vectors count when
 * two lights are compared. The keyword texts that the kind test reads are set out in the data
 * table at the end.
 */
#include "generated/default/models/scene_light.h"

#include <cstring>
#include <iterator>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/models/models_data.h"
#include "generated/default/models/ramped_transform.h"
#include "generated/default/models/text_serializer.h"
#include "generated/default/render/render_utils.h"
#include "generated/default/title_data.h"

namespace title {

using namespace models_data;

namespace {

// Tests the keywords in turn, and kind 2 is also the fallback: an empty keyword or one that
// matches nothing gives 2. The first two tests are exact, so "Ambient" does not match "ambient"
// and ends as 2, while "spot" falls through three tests and gives 3.
int32_t LightKindOf(Guest& g, GuestPtr<GameString> keyword) {
    if (uint32_t(keyword->length) == 0) return 2;
    const char* text = keyword->chars.get();
    if (std::strcmp(text, GuestPtr<char>(kLightKindKeyword0).get()) == 0) return 0;
    if (std::strcmp(text, GuestPtr<char>(kLightKindKeyword1).get()) == 0) return 1;
    if (GameStringEquals(g, keyword, GuestPtr<char>(kLightKindKeyword2))) return 2;
    if (GameStringEquals(g, keyword, GuestPtr<char>(kLightKindKeyword3))) return 3;
    return 2;
}

using LightField = be<float> (SceneLight::*)[4];

// Turns a member pointer into a guest pointer to the first of the four floats, so one piece of
// code can work on whichever vector it is handed.
FloatPtr Floats(SceneLightPtr light, LightField field) { return FloatPtr(light.At(field)); }

// The four arguments are addresses of float constants, not float values; each is loaded before it
// is stored.
void SetFloats(be<float>* v, uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
    v[0] = LoadF32(x);
    v[1] = LoadF32(y);
    v[2] = LoadF32(z);
    v[3] = LoadF32(w);
}

}  // namespace

SceneLightPtr ConstructSceneLight(Guest& g, SceneLightPtr light) {
    // The kind and the direction come only from the definition; cleared here,
    // a light whose file leaves them out reads the same on every run.
    light->kind = 0;
    SetFloats(light->direction, kFloatZero, kFloatZero, kFloatZero, kFloatZero);
    Vec4SetAxis(g, Floats(light, &SceneLight::colourA), 1);
    Vec4SetAxis(g, Floats(light, &SceneLight::colourB), 1);
    Vec4Init(g, Floats(light, &SceneLight::position), 1);
    light->parameter = 1;
    SetFloats(light->vectorC, kFloatZero, kFloatZero, kFloatZero, kFloatZero);
    // Gives (1, 0, 0, 1), unlike vectorC, which starts as all zeros.
    SetFloats(light->vectorD, kFloatOne, kFloatZero, kFloatZero, kFloatOne);
    light->scalarE = LoadF32(kFloatZero);
    ConstructTransformNode(g, light.At(&SceneLight::root));
    AssertMsg(g, Load8(kEmptyStringSentinel) == 0, kEmptyNameFormat);
    SetGameStringEmpty(light.At(&SceneLight::name));
    const uint32_t block = AllocTracked(g, sizeof(RampedTriple));
    // The controller is attached after the root node is constructed. If its allocation fails the
    // field is 0 and the light is still returned, so a light may exist without a controller.
    light->root.controller = block ? ConstructRampedTriple(g, RampedTriplePtr(block)).address() : 0u;
    return light;
}
TITLE_FUNCTION(0x82122b98, ConstructSceneLight);

void DestroySceneLight(Guest& g, SceneLightPtr light) {
    ReleaseGameString(g, light.At(&SceneLight::name));
    // Leaves the field a proper empty string instead of a reference to the text just released.
    SetGameStringEmpty(light.At(&SceneLight::name));
    DestroyTransformNode(g, light.At(&SceneLight::root));
}
TITLE_FUNCTION(0x82122c90, DestroySceneLight);

// Each read takes the next item of the text, so the order of these calls is the file format:
// moving one shifts every later field. The result comes from the tree alone; nothing is checked
// after the earlier reads.
uint32_t LoadSceneLight(Guest& g, SceneLightPtr light, uint32_t serializer) {
    const GuestPtr<GameString> name = light.At(&SceneLight::name);
    CallVirtual(g, serializer, kSerializerReadNameValue, name, name);
    {
        // The keyword lives only for this block, because the light keeps the number and not the
        // text.
        ScopedGameString keyword(g, 0);
        CallVirtual(g, serializer, kSerializerReadString, keyword.ptr());
        light->kind = LightKindOf(g, keyword.ptr());
    }
    const auto floats = [&](LightField field) { return Floats(light, field); };
    // The colours use the rotated read because their alpha is written last but stored first: a
    // final 1 in the text lands in element 0. The vectors below use the plain read.
    CallVirtual(g, serializer, kSerializerReadVector4Rotated, floats(&SceneLight::colourA));
    CallVirtual(g, serializer, kSerializerReadVector4Rotated, floats(&SceneLight::colourB));
    CallVirtual(g, serializer, kSerializerReadVector4, floats(&SceneLight::position));
    CallVirtual(g, serializer, kSerializerReadVector4, floats(&SceneLight::direction));
    light->parameter = CallVirtual<int32_t>(g, serializer, kSerializerReadInt);
    CallVirtual(g, serializer, kSerializerReadVector4, floats(&SceneLight::vectorC));
    CallVirtual(g, serializer, kSerializerReadVector4, floats(&SceneLight::vectorD));
    light->scalarE = CallVirtual<float>(g, serializer, kSerializerReadFloat);
    return BuildTransformTree(g, light.At(&SceneLight::root), serializer);
}
TITLE_FUNCTION(0x82122e48, LoadSceneLight);

void UpdateSceneLightTree(Guest& g, SceneLightPtr light, float dt) {
    UpdateTransformTree(g, light.At(&SceneLight::root), dt, 1);
}
TITLE_FUNCTION(0x82123090, UpdateSceneLightTree);

// Compares the kinds first, then only the fields listed for that kind, stopping at the first
// difference. Two lights of kind 2 that differ only in direction give 0. The parameter, vectorC,
// scalarE, name and tree are not compared for any kind.
uint32_t SceneLightsDiffer(Guest& g, SceneLightPtr a, SceneLightPtr b) {
    const int32_t kind = a->kind;
    if (kind != int32_t(b->kind)) return 1;
    // The unsigned cast also catches negative kinds, since -1 becomes 4294967295, which keeps the
    // index into kKinds within its four rows.
    if (uint32_t(kind) > 3) return 0;
    // The fields of each kind, in the order they are compared.
    using Field = LightField;
    static constexpr Field kKind0[] = {&SceneLight::colourB};
    static constexpr Field kKind1[] = {&SceneLight::colourA, &SceneLight::direction};
    static constexpr Field kKind2[] = {&SceneLight::colourA, &SceneLight::position, &SceneLight::vectorD};
    static constexpr Field kKind3[] = {&SceneLight::colourA, &SceneLight::position, &SceneLight::vectorD,
                                       &SceneLight::direction};
    struct Fields {
        const Field* begin;
        const Field* end;
    };
    // Indexed by kind, so the row order must follow the kind numbers. The lists hold 1, 2, 3 and 4
    // fields, which is why each row carries its own end. A new kind needs a row here and a higher
    // limit in the test above.
    static constexpr Fields kKinds[] = {{std::begin(kKind0), std::end(kKind0)},
                                        {std::begin(kKind1), std::end(kKind1)},
                                        {std::begin(kKind2), std::end(kKind2)},
                                        {std::begin(kKind3), std::end(kKind3)}};
    for (const Field* field = kKinds[kind].begin; field != kKinds[kind].end; ++field) {
        if (Float4Differs(g, Floats(a, *field), Floats(b, *field))) return 1;
    }
    return 0;
}
TITLE_FUNCTION(0x82122cd8, SceneLightsDiffer);

namespace {
using data_origin::C;
const TitleDatum kSceneLightData[] = {
    DatumText("scene light: kind 0 keyword", kLightKindKeyword0, "ambient", C),
    DatumText("scene light: kind 1 keyword", kLightKindKeyword1, "directional", C),
    DatumText("scene light: kind 2 keyword", kLightKindKeyword2, "point", C),
    DatumText("scene light: kind 3 keyword", kLightKindKeyword3, "spot", C),
};
TITLE_DATA_TABLE(kSceneLightData);
}  // namespace

}  // namespace title
