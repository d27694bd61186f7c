/*
 * Creates render objects from a class name. A fixed table pairs each name with an object size and
 * a constructor; creation walks it, allocates that many bytes and runs the constructor on them
 * through a guest call. The names live in guest memory and are filled from the data table at the
 * end, whose order has to follow the class table.
 */
#include "generated/default/render/objects/render_object_factory.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/render/objects/arena_model_object.h"
#include "generated/default/render/objects/blended_model_object.h"
#include "generated/default/render/objects/colored_quad_object.h"
#include "generated/default/render/objects/composite_scene_object.h"
#include "generated/default/render/objects/digit_display_object.h"
#include "generated/default/render/objects/impostor_grid_object.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/part_group_model_object.h"
#include "generated/default/render/objects/placed_model_object.h"
#include "generated/default/render/objects/player_figure_object.h"
#include "generated/default/render/objects/posed_model_object.h"
#include "generated/default/render/objects/scene_model_object.h"
#include "generated/default/render/objects/screen_filter_object.h"
#include "generated/default/render/objects/textured_band_object.h"
#include "generated/default/render/objects/ui_frame_hook_object.h"
#include "generated/default/render/objects/weighted_model_object.h"
#include "generated/default/title_data.h"

namespace title {

using namespace objects_data;

namespace {

// Wraps each constructor in a plain function of one common type, so the table can hold them all
// and the guest address is looked up only when an object is created.
template <auto F>
uint32_t FactoryConstructor() {
    return GuestAddressOf<F>();
}

// Sizes from the class table.
const RenderObjectClass kRenderObjectClasses[kRenderObjectClassCount] = {
    {kClassNames[0], 40, &FactoryConstructor<&ConstructPlacedModelObject>},
    {kClassNames[1], 52, &FactoryConstructor<&ConstructWeightedModelObject>},
    {kClassNames[2], 288, &FactoryConstructor<&ConstructPlayerFigureObject>},
    {kClassNames[3], 88, &FactoryConstructor<&ConstructPartGroupModelObject>},
    {kClassNames[4], 32, &FactoryConstructor<&ConstructUiFrameHookObject>},
    {kClassNames[5], 32, &FactoryConstructor<&ConstructColoredQuadObject>},
    {kClassNames[6], 104, &FactoryConstructor<&ConstructDigitDisplayObject>},
    {kClassNames[7], 380, &FactoryConstructor<&ConstructArenaModelObject>},
    {kClassNames[8], 288, &FactoryConstructor<&ConstructCompositeSceneObject>},
    {kClassNames[9], 188, &FactoryConstructor<&ConstructImpostorGridObject>},
    {kClassNames[10], 80, &FactoryConstructor<&ConstructSceneModelObject>},
    {kClassNames[11], 72, &FactoryConstructor<&ConstructPosedModelObject>},
    {kClassNames[12], 288, &FactoryConstructor<&ConstructScreenFilterObject>},
    {kClassNames[13], 72, &FactoryConstructor<&ConstructBlendedModelObject>},
    {kClassNames[14], 52, &FactoryConstructor<&ConstructTexturedBandObject>},
};

// An exact, case-sensitive match that stops at the first difference. Comparing "pro" with "prop"
// ends at index 3, where zero meets "p", so neither text is read past its end.
bool SameClassName(GuestPtr<char> name, uint32_t class_name) {
    for (uint32_t i = 0;; ++i) {
        const char a = name[i];
        if (a != char(Load8(class_name + i))) return false;
        if (a == 0) return true;
    }
}

}  // namespace

// Numbers start at 1, so 3 gives the row at index 2. There is no range check: the caller must pass
// 1 to kRenderObjectClassCount.
const RenderObjectClass& RenderObjectClassAt(uint32_t number) { return kRenderObjectClasses[number - 1]; }

// Returns the new object's guest address, or 0 when the manager is not initialised, the name is
// null or unknown, or the allocation fails.
uint32_t CreateRenderObjectByName(Guest& g, RenderManagerPtr manager, GuestPtr<char> name) {
    const bool ready = manager && manager->initialised != 0;
    Assert(g, ready);
    Assert(g, bool(name));
    // Repeats the asserted conditions so that the function still ends cleanly if Assert returns.
    if (!ready || !name) return 0;
    for (const RenderObjectClass& entry : kRenderObjectClasses) {
        if (!SameClassName(name, entry.name)) continue;
        // The size has to cover the whole object the constructor fills in; for the posed model the
        // 72 bytes equal its struct's asserted size.
        const uint32_t object = AllocTracked(g, entry.size);
        if (object == 0) return 0;
        // The result is whatever the constructor returns; ConstructPosedModelObject, for one,
        // hands back the address it was given.
        return CallGuest<uint32_t>(g, entry.constructor(), object);
    }
    return 0;
}
TITLE_FUNCTION(0x820dcb88, CreateRenderObjectByName);

namespace {
using data_origin::C;
// Short texts: the image leaves only a few bytes between some of them.
const TitleDatum kRenderObjectClassNames[] = {
    DatumText("render object class 1 name", kClassNames[0], "prop", C),
    DatumText("render object class 2 name", kClassNames[1], "wtm", C),
    DatumText("render object class 3 name", kClassNames[2], "figure", C),
    DatumText("render object class 4 name", kClassNames[3], "partgroup", C),
    DatumText("render object class 5 name", kClassNames[4], "uihook", C),
    DatumText("render object class 6 name", kClassNames[5], "quad", C),
    DatumText("render object class 7 name", kClassNames[6], "digits", C),
    DatumText("render object class 8 name", kClassNames[7], "arena", C),
    DatumText("render object class 9 name", kClassNames[8], "composite", C),
    DatumText("render object class 10 name", kClassNames[9], "grid", C),
    DatumText("render object class 11 name", kClassNames[10], "scene", C),
    DatumText("render object class 12 name", kClassNames[11], "posed", C),
    DatumText("render object class 13 name", kClassNames[12], "filter", C),
    DatumText("render object class 14 name", kClassNames[13], "blended", C),
    DatumText("render object class 15 name", kClassNames[14], "band", C),
};
// These texts are what SameClassName reads, so changing one changes the name callers must pass.
// Two equal names would leave the later class out of reach, because the search stops at the first
// match.
TITLE_DATA_TABLE(kRenderObjectClassNames);
}  // namespace

}  // namespace title
