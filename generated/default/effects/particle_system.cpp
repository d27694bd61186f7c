/*
 * Builds the table of particle definitions at start-up, answers lookups on it and takes it down
 * again. InitParticleSystem clears the tables, parses the XML file into definitions, then resolves
 * each one's texture, model, curve and link names. That order matters, because a definition may
 * link to one that comes later in the file. The tables lie in guest memory at fixed addresses, and
 * an unused definition entry holds 0, which the loops and lookups here skip.
 * ShutdownParticleSystem frees the definitions, clears the tables and resets the pool.
 */
#include "generated/default/effects/particle_system.h"

#include <cmath>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/effects/curve_record.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_evaluator.h"
#include "generated/default/effects/model_material_binding.h"
#include "generated/default/effects/particle_pool.h"
#include "generated/default/effects/particle_quads.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/match/release_objects.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace effects_data;

namespace {

constexpr uint32_t kParticleDrawObjectKind = 29;

// Registry calls go through the function table, so a hook on an entry serves these callers too.
uint32_t FindKind1(Guest& g, GuestPtr<char> path) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind1>(), path.address());
}
uint32_t FindKind7(Guest& g, GuestPtr<char> path) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), path.address());
}

// Entries are 4-byte guest addresses, so index 3 lies 12 bytes into the table. The index is not
// checked here or in GetParticleDefinition; callers keep it within 0 to kMaxParticleDefinitions -
// 1.
uint32_t DefinitionSlot(int32_t i) { return kParticleDefinitionTable + 4 * uint32_t(i); }

// The count is in 32-bit words, not bytes.
void ClearWords(uint32_t table, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) Store32(table + 4 * i, 0);
}

// When the file cannot be loaded this returns early and the definition table stays as the caller
// cleared it, so the later start-up steps find nothing to resolve.
void ParseParticleFile(Guest& g, GuestPtr<char> path) {
    StackBuffer out(g, 8);
    // The two results share the 8-byte buffer: the size in the first word, the address of the
    // loaded text in the second.
    auto size = out.As<be<uint32_t>>();
    auto data = GuestPtr<be<uint32_t>>(out.address() + 4);
    // The reader works on a terminated text: with the terminator, a root that
    // is never closed stops at the end of the data.
    if (LoadFile(g, path, size, data, 1, GuestPtr<TitleHeap>(), GuestPtr<uint8_t>(), 1, 0) != kLoadOk) return;
    Store32(kCurrentParticleDefinition, 0);
    StackBuffer reader_memory(g, sizeof(XmlReader));
    auto reader = reader_memory.As<XmlReader>();
    // End tags and text go to ignore handlers; the particle handlers see start tags and attributes
    // alone.
    const GuestPtr<XmlHandler> end = NewXmlIgnoreHandler(g);
    const GuestPtr<XmlHandler> text = NewXmlIgnoreHandler(g);
    const GuestPtr<XmlHandler> attribute = NewXmlHandler(g, kParticleAttributeHandlerVtable);
    const GuestPtr<XmlHandler> element = NewXmlHandler(g, kParticleElementHandlerVtable);
    reader->start = element;
    reader->attribute = attribute;
    reader->text = text;
    reader->end = end;
    reader->position = GuestPtr<char>();
    if (element && attribute && text && end) {
        XmlReadFile(g, reader, GuestPtr<char>(uint32_t(*data)), *size, path);
    } else {
        // A reader without one of its handlers would call through null.
        AssertMsg(g, 0, kParticleHandlerMissingMessage);
    }
    // Runs on both paths, so the loaded text is released even when the file was skipped for want
    // of a handler.
    FreeTracked(g, *data);
    ReleaseFourObjects(g, GuestPtr<be<uint32_t>>(reader.address()));
}

// Gives 0 when there is no draw description library, and the texture word at start-up is then
// stored as 0.
uint32_t FindDrawObject(Guest& g, uint32_t name) {
    const DrawDescriptionLibraryPtr cache = TheDrawDescriptionLibrary();
    return cache ? FindCompatibleDrawDescription(g, cache, GuestPtr<char>(name), kParticleDrawObjectKind)
                       .address()
                 : 0;
}

}  // namespace

ParticleDefinitionPtr GetParticleDefinition(int32_t index) {
    return ParticleDefinitionPtr(Load32(DefinitionSlot(index)));
}

// The order of steps is fixed: the definition table is cleared before the parser fills it, and the
// model table is copied after resolution has made the nodes.
void InitParticleSystem(Guest& g, GuestPtr<char> path) {
    ClearWords(kParticleDefinitionTable, kMaxParticleDefinitions);
    Store32(kParticleFreeHead, 0);
    // Chains the pool in ascending order from head 0: entry 0 points to 1, entry 1 to 2, and the
    // last one holds -1 as the end mark.
    for (int32_t i = 0; i < kMaxParticles; ++i) {
        Store32(kParticleFreeNext + 4 * uint32_t(i), uint32_t(i + 1 < kMaxParticles ? i + 1 : -1));
    }
    StoreF32(kParticleClock, 0.0f);
    StoreF32(kParticleViewAngle, 0.0f);
    for (uint32_t v : {kParticleViewOrigin, kParticleViewOffset}) {
        StoreF32(v + 0, 0.0f);
        StoreF32(v + 4, 0.0f);
        StoreF32(v + 8, 0.0f);
        StoreF32(v + 12, 1.0f);
    }
    // Paired with ReleaseExpressionEvaluator in ShutdownParticleSystem.
    AcquireExpressionEvaluator(g);
    ParseParticleFile(g, path);
    // Has to come before the loop below, because resolving a definition stores its texture
    // resource in this table.
    ClearWords(kParticleDefinitionResources, kMaxParticleDefinitions);
    for (int32_t i = 0; i < kMaxParticleDefinitions; ++i) {
        if (const ParticleDefinitionPtr d = GetParticleDefinition(i))
            ResolveParticleDefinition(g, i, d, path);
    }
    // Each definition draws as its own model node; one without a model has none.
    for (int32_t i = 0; i < kMaxParticleDefinitions; ++i) {
        const ParticleDefinitionPtr d = GetParticleDefinition(i);
        Store32(kParticleDefinitionModels + 4 * uint32_t(i), d ? uint32_t(d->modelNode) : 0u);
    }
    // The step is one degree in radians, so entry 90 holds a sine of about 1 and the 360 entries
    // cover one full turn. Each angle is multiplied out from its index rather than summed, which
    // keeps rounding errors from piling up.
    const float k = LoadF32(kParticleSineStep);
    for (uint32_t i = 0; i < kParticleSineEntries; ++i) {
        const float angle = float(i) * k;
        StoreF32(kParticleSineTable + 4 * i, float(std::sin(double(angle))));
    }
    Store32(kParticleTextures + 0, FindDrawObject(g, kParticleDrawObjectName0));
    Store32(kParticleTextures + 4, FindDrawObject(g, kParticleDrawObjectName1));
    AllocateParticleQuadQueue(g);
}
TITLE_FUNCTION_SYNTHETIC(InitParticleSystem);

// Each definition's body is destroyed while its memory is still valid, then the block is freed and
// the entry set to 0, so a later lookup gets null rather than a freed address.
void ShutdownParticleSystem(Guest& g) {
    for (int32_t i = 0; i < kMaxParticleDefinitions; ++i) {
        if (const ParticleDefinitionPtr d = GetParticleDefinition(i)) {
            DestroyParticleDefinitionBody(g, d);
            FreeTracked(g, d.address());
        }
        Store32(DefinitionSlot(i), 0);
    }
    ReleaseExpressionEvaluator(g);
    ClearWords(kParticleDefinitionModels, kMaxParticleDefinitions);
    ClearWords(kParticleDefinitionResources, kMaxParticleDefinitions);
    // Resets the whole pool, active or not.
    for (int32_t i = 0; i < kMaxParticles; ++i) ResetParticle(g, GetParticle(g, i));
    FreeParticleQuadQueue(g);
}
TITLE_FUNCTION_SYNTHETIC(ShutdownParticleSystem);

// The comparison is case-sensitive, and on duplicate names the lowest index wins. Definitions
// without a name are skipped, so an empty name finds nothing and gives -1, as a null name does.
int32_t FindParticleDefinitionIndex(Guest&, GuestPtr<char> name) {
    if (!name) return -1;
    for (int32_t i = 0; i < kMaxParticleDefinitions; ++i) {
        const ParticleDefinitionPtr d = GetParticleDefinition(i);
        if (!d || uint32_t(d->name.length) == 0) continue;
        if (std::strcmp(d->name.chars.get(), name.get()) == 0) return i;
    }
    return -1;
}
TITLE_FUNCTION_SYNTHETIC(FindParticleDefinitionIndex);

// An index out of range and an unused entry both give 0.
float GetParticleDefinitionLifetime(Guest&, int32_t index) {
    if (index < 0 || index >= kMaxParticleDefinitions) return 0.0f;
    const ParticleDefinitionPtr d = GetParticleDefinition(index);
    return d ? float(d->lifetime) : 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(GetParticleDefinitionLifetime);

void BindParticleDefinitionResource(Guest& g, int32_t index, GuestPtr<char> path) {
    const bool in_range = index >= 0 && index < kMaxParticleDefinitions;
    // The message covers an index past the end of the table; a negative index or a null path
    // returns without one.
    AssertMsg(g, index < kMaxParticleDefinitions, kParticleIndexMessage, index);
    if (!in_range || !path) return;
    Store32(kParticleDefinitionResources + 4 * uint32_t(index), FindKind1(g, path));
}
TITLE_FUNCTION_SYNTHETIC(BindParticleDefinitionResource);

namespace {

// Composes the folder of the definition file with the texture name and the
// fixed extension; false when the path does not fit the buffer.
bool ComposeTexturePath(Guest& g, uint32_t buffer, GuestPtr<char> file_path, GuestPtr<char> texture) {
    // A count equal to the buffer size is refused too, since it leaves no room for the terminator,
    // and so is a negative count.
    const auto fits = [](int32_t n) { return n >= 0 && uint32_t(n) < kParticlePathBuffer; };
    // The path is passed as an argument to the "%s" format, so a percent sign in a file name is
    // copied as it stands.
    if (!fits(crt::Snprintf(g, buffer, kParticlePathBuffer, kParticlePathFormat, file_path.address())))
        return false;
    char* text = GuestPtr<char>(buffer).get();
    const char* slash = std::strrchr(text, '/');
    const char* backslash = std::strrchr(text, '\\');
    // The later separator ends the folder, so paths that mix both kinds work. With
    // "fx\particles.xml" the backslash is at 2 and insert is 3; the texture "smoke.tga" then gives
    // "fx\smoke.tga", and the step below turns that into "fx\smoke.dds".
    const char* separator = slash > backslash ? slash : backslash;
    // Without a separator that is followed by more text, insert is 0 and the texture name
    // overwrites the path from its start.
    const uint32_t insert = separator && separator[1] ? uint32_t(separator + 1 - text) : 0;
    if (!fits(crt::Snprintf(g, buffer + insert, kParticlePathBuffer - insert, kParticlePathFormat,
                            texture.address())) ||
        insert + std::strlen(text + insert) >= kParticlePathBuffer) {
        return false;
    }
    // Replaces from the last dot onwards. When the composed path holds no dot, no extension is
    // added.
    if (const char* dot = std::strrchr(text, '.')) {
        const uint32_t at = uint32_t(dot - text);
        if (!fits(crt::Snprintf(g, buffer + at, kParticlePathBuffer - at, kParticlePathFormat,
                                kParticleTextureExtension)) ||
            at + std::strlen(text + at) >= kParticlePathBuffer) {
            return false;
        }
    }
    return true;
}

// Turns a member offset into the guest address of a string inside the definition, which
// AssignStringChars takes as its target.
GuestPtr<GameString> Field(ParticleDefinitionPtr d, size_t offset) {
    return GuestPtr<GameString>(d.address() + uint32_t(offset));
}

}  // namespace

// Each part is optional: an empty name or curve text skips its step and leaves the matching fields
// as they were. Call it once per definition, because the texture path is rewritten in place; a
// second call would turn "fx\smoke.dds" into "fx\fx\smoke.dds".
void ResolveParticleDefinition(Guest& g, int32_t index, ParticleDefinitionPtr d, GuestPtr<char> file_path) {
    if (uint32_t(d->texturePath.length) != 0) {
        StackBuffer buffer(g, kParticlePathBuffer);
        if (ComposeTexturePath(g, buffer.address(), file_path, d->texturePath.chars)) {
            AssignStringChars(g, Field(d, offsetof(ParticleDefinition, texturePath)),
                              GuestPtr<char>(buffer.address()), -1);
            // Read after the assignment, because the string may hold its characters elsewhere by
            // then.
            const GuestPtr<char> path = d->texturePath.chars;
            uint32_t resource = FindKind1(g, path);
            // Registers the texture only when the registry does not know it yet, so definitions
            // can share one. The second lookup fetches the resource, as the result of the add call
            // is not used.
            if (!resource) {
                CallGuest<uint32_t>(g, GuestAddressOf<&AddResourceKind1>(), path.address(), 1u, 0u, 4u);
                resource = FindKind1(g, path);
            }
            d->textureResource = resource;
            BindParticleDefinitionResource(g, index, path);
        } else {
            AssertMsg(g, 0, kParticlePathTooLongMessage, d->texturePath.chars.address());
        }
    }
    if (uint32_t(d->modelName.length) != 0) {
        const GuestPtr<char> name = d->modelName.chars;
        // The marker is refused anywhere in the name, not just at its start, and the definition
        // then gets no model.
        if (std::strstr(name.get(), GuestPtr<char>(kParticleModelMarker).get())) {
            AssertMsg(g, 0, kParticleModelMarkerMessage, name.address());
        } else {
            uint32_t model = FindKind7(g, name);
            // Same pattern as for the texture: look up, add on a miss, look up again. If the model
            // is still not found, modelNode is left alone.
            if (!model) {
                CallGuest<uint32_t>(g, GuestAddressOf<&AddResourceKind7>(), name.address(), 0u, 0u, 5u);
                model = FindKind7(g, name);
            }
            if (model) {
                BindModelMaterialTextures(g, ModelResourcePtr(model), GuestPtr<char>(),
                                          GuestPtr<char>(kParticleDrawObjectName1));
                // No instance over a model without a mesh group to draw.
                if (const uint32_t group = DrawableMeshGroup(ModelResourcePtr(model),
                                                             GetModelField288(g, ModelResourcePtr(model))))
                    d->modelNode = CreateSceneNode(g, group).address();
            }
        }
    }
    // The curve texts are parsed into records that lie inside the definition itself.
    if (uint32_t(d->curveTextA.length) != 0) {
        ParseRangeRecord(g, GuestPtr<RangeRecord>(d.address() + offsetof(ParticleDefinition, curveA)),
                         d->curveTextA.chars);
    }
    if (uint32_t(d->curveTextB.length) != 0) {
        ParseRangeRecord(g, GuestPtr<RangeRecord>(d.address() + offsetof(ParticleDefinition, curveB)),
                         d->curveTextB.chars);
    }
    // An empty link name is passed as null and yields -1, the value the particle update tests for
    // before it spawns a linked definition. The search needs the names of all definitions, hence
    // the resolution after the whole file is parsed.
    d->linkedIndex = FindParticleDefinitionIndex(
        g, uint32_t(d->linkedName.length) != 0 ? d->linkedName.chars : GuestPtr<char>());
}
TITLE_FUNCTION_SYNTHETIC(ResolveParticleDefinition);

namespace {

using data_origin::C;

// The placeholders in the messages have to match the arguments at the AssertMsg calls: the index
// message takes an integer, the model and path messages take a string address, and the handler
// message takes nothing. The sine step belongs with kParticleSineEntries; changing one alone
// breaks the full turn.
constexpr TitleDatum kParticleSystemData[] = {
    DatumText("effects: particle definition file", kParticleDefinitionPath, "fx\\particles.xml", C),
    DatumF32("effects: particle sine step", kParticleSineStep, 0.017453292f, C),
    DatumText("effects: particle path format", kParticlePathFormat, "%s", C),
    DatumText("effects: particle texture extension", kParticleTextureExtension, ".dds", C),
    DatumText("effects: particle model marker", kParticleModelMarker, "#", C),
    DatumText("effects: particle model marker message", kParticleModelMarkerMessage,
              "particle model '%s' names a reserved model", C),
    DatumText("effects: particle draw object 0", kParticleDrawObjectName0, "particle", C),
    DatumText("effects: particle draw object 1", kParticleDrawObjectName1, "particle_lit", C),
    DatumText("effects: particle handler missing", kParticleHandlerMissingMessage,
              "particle definitions: a reader handler could not be made, file skipped", C),
    DatumText("effects: particle index out of range", kParticleIndexMessage,
              "particle definition index %d out of range", C),
    DatumText("effects: particle path too long", kParticlePathTooLongMessage,
              "particle texture '%s': path too long", C),
};
TITLE_DATA_TABLE(kParticleSystemData);

}  // namespace

}  // namespace title
