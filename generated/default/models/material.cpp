/*
 * Builds, loads, copies and tears down materials in guest memory. ConstructMaterial has to come
 * first, since it sets the effect, list and texture pointers to 0 and gives the settings their
 * defaults. A load then lays the record's values over these and, for newer files, fills a
 * parameter list the material owns; reads are checked against the file's extent, and a failed
 * check ends the load with what was read so far. CopyMaterial gives the destination its own list
 * but shares the texture name texts.
 */
#include "generated/default/models/material.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/models/float_parameters.h"
#include "generated/default/models/material_data.h"
#include "generated/default/models/render_description.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

using namespace material_data;

GuestPtr<GameString> MaterialName(MaterialPtr m) { return GuestPtr<GameString>(m.address()); }

// The texture slot (0 to 4) a parameter name selects, or -1.
int32_t MaterialTextureSlotOf(uint32_t name) {
    if (!name) return -1;
    // Only the first five of the material's eight texture names can be chosen by a parameter.
    for (int32_t i = 0; i < 5; ++i) {
        if (std::strcmp(GuestPtr<char>(name).get(), GuestPtr<char>(kTextureSlotNames[i]).get()) == 0)
            return i;
    }
    return -1;
}

// Reads the parameter entries of a record from `at`; false when one runs past
// the file.
bool LoadMaterialParameters(Guest& g, MaterialPtr m, ModelResourcePtr model, uint32_t at, int32_t n,
                            const ModelFileExtent& file) {
    const MaterialParameterListPtr list(m->parameters);
    for (int32_t i = 0; i < n; ++i) {
        // These 8 bytes are the kind and the name's string number; an entry of neither known kind
        // is taken to end after them.
        if (!file.Holds(at, 8)) return RefuseModelPastEnd("a material parameter", at);
        const int32_t kind = int32_t(Load32(at));
        const uint32_t name = GetModelString(g, model, int32_t(Load32(at + 4)));
        at += 8;
        if (kind == kFloatArrayParameterKind) {
            if (!file.Holds(at, 4)) return RefuseModelPastEnd("a material parameter's float count", at);
            const int32_t count = int32_t(Load32(at));
            const uint32_t floats = at + 4;
            // The size is worked out in 64 bits: a count of 0x40000000 would come to 0 bytes in 32
            // bits and pass the check.
            if (count < 0 || !file.Holds(floats, uint64_t(count) * 4))
                return RefuseModelPastEnd("a material parameter's floats", floats);
            // Without a list (it could not be allocated) nothing is added.
            if (list) AddFloatArrayParameter(g, list, name, count, floats);
            // Three floats at 0x10C put the next entry at 0x118. The step is taken even without a
            // list, so that the following entries are still read from the right place.
            at = floats + 4u * uint32_t(count);
        } else if (kind == kTextParameterKind) {
            if (!file.Holds(at, 4)) return RefuseModelPastEnd("a material parameter's value", at);
            const uint32_t value = GetModelString(g, model, int32_t(Load32(at)));
            at += 4;
            // A slot name fills the material's own field and takes no list entry. A parameter for
            // slot 0 therefore replaces the name read from offset 48 of the record.
            if (const int32_t slot = MaterialTextureSlotOf(name); slot >= 0)
                m->textureNames[slot] = value;
            else if (list)
                AddTextParameter(g, list, name, value);
        }
    }
    return true;
}

}  // namespace

MaterialPtr ConstructMaterial(Guest& g, MaterialPtr m) {
    InitEmptyString(g, MaterialName(m));
    m->effect = 0u;
    m->replacementEffect = 0u;
    m->parameters = 0u;
    const float one = LoadF32(kMaterialFloatOne), zero = LoadF32(kMaterialFloatZero);
    for (auto& c : m->colourA) c = one;
    m->settings[0] = LoadF32(kMaterialSetting0);
    m->settings[1] = LoadF32(kMaterialSetting1);
    m->settings[2] = LoadF32(kMaterialSetting2);
    m->settings[3] = LoadF32(kMaterialSetting3);
    m->settings[4] = LoadF32(kMaterialSetting4);
    m->colourC[0] = one;
    for (int i = 1; i < 4; ++i) m->colourC[i] = zero;
    m->reserved108[0] = 0u;
    m->reserved108[1] = 0u;
    for (auto& t : m->textureNames) t = 0u;
    for (auto& t : m->samplerTextures) t = 0u;
    // The records are shared by all materials, so this takes the bound ones over from the material
    // constructed before.
    InitFloatParameterRecords(g, m.address());
    return m;
}
TITLE_FUNCTION(0x82161df0, ConstructMaterial);

bool LoadMaterialRecord(Guest& g, MaterialPtr m, ModelResourcePtr model, uint32_t record,
                        const ModelFileExtent& file) {
    if (!file.Holds(record, 52)) return RefuseModelPastEnd("a material record", record);
    AssignStringChars(g, MaterialName(m), GuestPtr<char>(GetModelString(g, model, int32_t(Load32(record)))),
                      -1);
    const float one = LoadF32(kMaterialFloatOne);
    m->colourA[1] = LoadF32(record + 4);
    m->colourA[2] = LoadF32(record + 8);
    m->colourA[3] = LoadF32(record + 12);
    m->colourA[0] = LoadF32(record + 16);
    // Only setting 0 comes from the file; settings 1 to 4 keep what ConstructMaterial gave them.
    m->settings[0] = LoadF32(record + 20);
    m->colourB[0] = one;
    for (uint32_t i = 0; i < 3; ++i) m->colourB[i + 1] = LoadF32(record + 24 + 4 * i);
    m->colourC[0] = one;
    for (uint32_t i = 0; i < 3; ++i) m->colourC[i + 1] = LoadF32(record + 36 + 4 * i);
    m->textureNames[0] = GetModelString(g, model, int32_t(Load32(record + 48)));

    // A record of version 109 or lower ends after its 52 fixed bytes; reading on would take
    // whatever follows for a parameter count.
    if (model->formatVersion < kParameterVersion) return true;
    if (!file.Holds(record + 52, 4)) return RefuseModelPastEnd("a material record's parameter count", record);
    const int32_t n = int32_t(Load32(record + 52));
    if (n <= 0) return true;
    if (!file.Holds(record + 56, 4)) return RefuseModelPastEnd("a material record's list name", record);
    const uint32_t list_name = GetModelString(g, model, int32_t(Load32(record + 56)));
    const uint32_t list = AllocTracked(g, sizeof(MaterialParameterList));
    if (list) ConstructMaterialParameterList(g, MaterialParameterListPtr(list), n, list_name);
    // Stored before the entries are read, because LoadMaterialParameters takes the list from the
    // material. It also means that a load failing halfway leaves the list where DestroyNamedEntry
    // finds it.
    m->parameters = list;
    return LoadMaterialParameters(g, m, model, record + 60, n, file);
}

void LoadMaterial(Guest& g, MaterialPtr m, ModelResourcePtr model, uint32_t record) {
    if (!LoadMaterialRecord(g, m, model, record, CurrentModelLoadExtent())) FailCurrentModelLoad();
}
TITLE_FUNCTION(0x82161fc0, LoadMaterial);

void CopyMaterial(Guest& g, MaterialPtr destination, MaterialPtr source) {
    // Without this test a copy onto itself would delete the list it is about to clone.
    if (destination.address() == source.address()) return;
    AssignString(g, MaterialName(destination), MaterialName(source));
    destination->effect = source->effect;
    destination->replacementEffect = source->replacementEffect;
    if (const uint32_t list = destination->parameters) {
        // Slot 0 is the deleting destructor; flag 1 makes it free the list's own memory as well as
        // its entries.
        CallVirtual<uint32_t>(g, list, 0, 1u);
        destination->parameters = 0u;
    }
    if (const uint32_t from = source->parameters) {
        const uint32_t list = AllocTracked(g, sizeof(MaterialParameterList));
        if (list)
            CloneMaterialParameterList(g, MaterialParameterListPtr(list), MaterialParameterListPtr(from));
        // If the allocation failed this stores 0, and the copy has no parameters.
        destination->parameters = list;
    }
    // Bytes 24 to 179 run from colourA to samplerTextures. The name and the three words before
    // them are handled above, because a raw copy of the list pointer would leave two materials
    // owning one list.
    std::memmove(GuestToHost(destination.address() + 24), GuestToHost(source.address() + 24), 180 - 24);
}
TITLE_FUNCTION(0x82162208, CopyMaterial);

MaterialPtr DestroyNamedEntry(Guest& g, MaterialPtr m) {
    if (const uint32_t list = m->parameters) CallVirtual<uint32_t>(g, list, 0, 1u);
    // A tuning record left pointing here would later be read through freed memory.
    UnbindFloatParameterRecords(m.address(), sizeof(Material));
    ReleaseGameString(g, MaterialName(m));
    return m;
}
TITLE_FUNCTION(0x82161f60, DestroyNamedEntry);

}  // namespace title
