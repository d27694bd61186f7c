/*
 * Binds textures to a loaded model's materials in two stages: one draw object looked up for the
 * whole model, then one texture for each material that carries a name. The first stage needs a
 * part table with at least one part, because the lookup is matched against part 0. The second
 * composes each path in a single stack buffer, reused from material to material, and asks the
 * resource registry for it. A failed lookup is reported and stored as 0.
 */
#include "generated/default/effects/model_material_binding.h"

#include <cstring>
#include <string>

#include "generated/default/core/assert.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/models/material.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/users/resource_registry.h"
#include "generated/default/users/users_data.h"
#include "runtime/memory/guest_text.h"

namespace title {

using namespace effects_data;

RenderDescriptionPtr GetModelPartEntry(Guest& g, ModelMeshGroupPtr table, uint32_t i) {
    Assert(g, i < uint32_t(table->partCount));
    return RenderDescriptionPtr(table->parts) + int32_t(i);
}
TITLE_FUNCTION_SYNTHETIC(GetModelPartEntry);

namespace {

// The draw object of that name that suits the first part's vertex kinds, or 0.
uint32_t FindSharedTexture(Guest& g, ModelMeshGroupPtr table, GuestPtr<char> name) {
    // Needs at least one part, which the caller checks through partCount. A part without a mesh
    // gives a mask of 0, and the lookup still runs with it.
    const RenderDescriptionPtr entry = GetModelPartEntry(g, table, 0);
    const uint32_t mesh = entry->mesh;
    const uint32_t mask = mesh ? Load32(mesh + 8) : 0;
    const DrawDescriptionLibraryPtr cache = TheDrawDescriptionLibrary();
    return cache ? FindCompatibleDrawDescription(g, cache, name, mask).address() : 0;
}

// Composes prefix and name into `path` with the source extension replaced;
// false when the result would not fit.
bool ComposeTexturePath(Guest& g, uint32_t path, GuestPtr<char> prefix, uint32_t name) {
    const uint32_t marker = kMaterialSkipMarker;
    // Only the first two characters are compared. Skipping them moves the local address on by two
    // bytes, so the name stored in the material stays as it is.
    if (std::strncmp(GuestPtr<char>(name).get(), GuestPtr<char>(marker).get(), 2) == 0) name += 2;
    if (crt::Snprintf(g, path, kMaterialPathCapacity + 1, kMaterialPathFormat, prefix, name) < 0)
        return false;

    std::string text = tern::memory::ReadGuestString(path, kMaterialPathCapacity);
    const std::string source = tern::memory::ReadGuestString(kMaterialSourceExtension);
    // Searching for an empty string would match at position 0 and throw the whole path away, so an
    // empty extension counts as not found. Otherwise the first match decides, and everything from
    // there on is replaced.
    const size_t at = source.empty() ? std::string::npos : text.find(source);
    if (at == std::string::npos) return true;
    text = text.substr(0, at) + tern::memory::ReadGuestString(users_data::kCompanionFormat);
    // The buffer holds 255 characters and the terminator. With the extension found at 250, a
    // replacement of 5 characters just fits, while one of 6 makes 256 and is refused before
    // anything is written back.
    if (text.size() > kMaterialPathCapacity) return false;
    tern::memory::WriteGuestString(path, text, text.size() + 1);
    return true;
}

}  // namespace

void BindModelMaterialTextures(Guest& g, ModelResourcePtr model, GuestPtr<char> prefix,
                               GuestPtr<char> texture_name) {
    if (!model) {
        AssertMsg(g, 0, kMaterialNoModelMessage, texture_name);
        return;
    }
    const uint32_t model_name = model.At(&ModelResource::name).address();
    const int32_t count = model->materialCount;
    const MaterialPtr materials(GetModelField304(g, model));
    const ModelMeshGroupPtr table(GetModelField288(g, model));
    uint32_t shared = 0;
    if (table) {
        SetNodeRange(g, table, materials.address(), count);
        EnableNodeOverride(g, table, GetModelField296(g, model));
        if (texture_name && uint32_t(table->partCount) != 0) {
            shared = FindSharedTexture(g, table, texture_name);
            AssertMsg(g, shared != 0, kMaterialSharedMissingMessage, model_name, texture_name);
        }
    }

    StackBuffer path(g, kMaterialPathCapacity + 1);
    for (int32_t i = 0; i < count; ++i) {
        const MaterialPtr material = materials + i;
        // Written even when no shared object was asked for or found, so an effect left from an
        // earlier binding is cleared to 0.
        material->effect = shared;
        const uint32_t name = material->textureNames[0];
        // Leaves samplerTextures[0] untouched, unlike a path that is too long or not found, which
        // stores 0 there.
        if (!prefix || !name) continue;
        uint32_t own = 0;
        if (!ComposeTexturePath(g, path.address(), prefix, name)) {
            AssertMsg(g, 0, kMaterialPathTooLongMessage, model_name, prefix);
        } else {
            own = CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind1>(), path.address());
            if (!own) DebugPrintfPrefixed(g, kMaterialTextureMissingMessage, model_name, path.address());
        }
        material->samplerTextures[0] = own;
    }
}
TITLE_FUNCTION_SYNTHETIC(BindModelMaterialTextures);

}  // namespace title
