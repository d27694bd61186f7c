/*
 * Builds particle definitions from the callbacks of the XML reader. An element callback allocates
 * a record, puts it in the first free table slot and makes it the current one; the attribute
 * callbacks that follow write into that current record. The link between the two is the global
 * kCurrentParticleDefinition, not the handler objects, so the order of callbacks decides which
 * record is filled. Attributes are driven by a rule table that pairs each name index with a field
 * offset and a conversion. Curves, models, textures and links are stored here only as text.
 */
#include "generated/default/effects/particle_definition.h"

#include <cstdlib>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;

ParticleDefinitionPtr ConstructParticleDefinition(Guest& g, ParticleDefinitionPtr d) {
    // Has to come first: the string and range initialisers below write into the same bytes, and
    // clearing afterwards would wipe what they set up.
    std::memset(static_cast<void*>(d.get()), 0, sizeof(ParticleDefinition));
    for (uint32_t at : {offsetof(ParticleDefinition, name), offsetof(ParticleDefinition, curveTextA),
                        offsetof(ParticleDefinition, curveTextB), offsetof(ParticleDefinition, linkedName),
                        offsetof(ParticleDefinition, modelName), offsetof(ParticleDefinition, texturePath)}) {
        InitEmptyString(g, GuestPtr<GameString>(d.address() + at));
    }
    InitRangeRecord(g, GuestPtr<RangeRecord>(d.address() + offsetof(ParticleDefinition, curveA)));
    InitRangeRecord(g, GuestPtr<RangeRecord>(d.address() + offsetof(ParticleDefinition, curveB)));
    d->modelNode = 0u;
    d->textureResource = 0u;
    return d;
}
TITLE_FUNCTION_SYNTHETIC(ConstructParticleDefinition);

void DestroyParticleDefinitionBody(Guest& g, ParticleDefinitionPtr d) {
    // Runs through the strings in the reverse of the construction order. The record's own memory
    // is not released here, so whoever allocated it still has to free it.
    for (uint32_t at : {offsetof(ParticleDefinition, texturePath), offsetof(ParticleDefinition, modelName),
                        offsetof(ParticleDefinition, linkedName), offsetof(ParticleDefinition, curveTextB),
                        offsetof(ParticleDefinition, curveTextA), offsetof(ParticleDefinition, name)}) {
        ReleaseGameString(g, GuestPtr<GameString>(d.address() + at));
    }
}
TITLE_FUNCTION_SYNTHETIC(DestroyParticleDefinitionBody);

void BeginParticleDefinition(Guest& g, GuestPtr<char> element) {
    // Other elements leave the current definition alone, so attributes of an element nested in a
    // definition still go to that definition.
    if (std::strcmp(element.get(), GuestPtr<char>(kParticleDefinitionTag).get()) != 0) return;
    // Cleared before the search, so that if no record can be made, the attributes that follow are
    // dropped instead of overwriting the previous definition.
    Store32(kCurrentParticleDefinition, 0);
    for (int32_t i = 0; i < kMaxParticleDefinitions; ++i) {
        const uint32_t slot = kParticleDefinitionTable + 4 * uint32_t(i);
        // A slot is free when it holds 0. Slots are 4 bytes apart, so index 5 lies 20 bytes into
        // the table, and with slots 0 to 4 taken the new record goes there.
        if (Load32(slot) != 0) continue;
        const uint32_t memory = AllocTracked(g, sizeof(ParticleDefinition));
        if (memory) ConstructParticleDefinition(g, ParticleDefinitionPtr(memory));
        Store32(kCurrentParticleDefinition, memory);
        // A failed allocation stores 0 here and in the current pointer, so the slot stays free.
        // The loop then ends and the message for a full table is printed for this case too.
        Store32(slot, memory);
        if (memory) return;
        break;
    }
    DebugPrintfPrefixed(g, kParticleTableFullFormat, kMaxParticleDefinitions);
}
TITLE_FUNCTION_SYNTHETIC(BeginParticleDefinition);

namespace {

// How an attribute's text becomes a field value. Text and TextIfSet differ only for an empty
// value: the first assigns it, the second keeps what the field already had.
enum class Rule { Text, TextIfSet, Number, Boolean, Keywords };

// The offset is counted in bytes from the start of ParticleDefinition. The rule must suit the
// field's type, since the setter writes through a raw address: a Number rule stores four bytes, a
// Boolean rule one.
struct AttributeRule {
    uint32_t offset;
    Rule rule;
};

// Indexed like ParticleAttributeName, so entry i must describe the field for name i. Moving a row
// without its name would send values to another field, possibly with the wrong conversion. For
// example, entry 8 is the attribute "scale" and fills curveTextA, and entry 13 is "fade" and fills
// curveTextB.
constexpr AttributeRule kAttributeRules[kParticleAttributeCount] = {
    {offsetof(ParticleDefinition, name), Rule::Text},
    {offsetof(ParticleDefinition, linkedName), Rule::Text},
    {offsetof(ParticleDefinition, floorHeight), Rule::Number},
    {offsetof(ParticleDefinition, modelName), Rule::TextIfSet},
    {offsetof(ParticleDefinition, texturePath), Rule::TextIfSet},
    {offsetof(ParticleDefinition, fixedOrientation), Rule::Boolean},
    {offsetof(ParticleDefinition, secondBatch), Rule::Boolean},
    {offsetof(ParticleDefinition, faceVelocity), Rule::Boolean},
    {offsetof(ParticleDefinition, curveTextA), Rule::Text},
    {offsetof(ParticleDefinition, extraRate), Rule::Number},
    {offsetof(ParticleDefinition, gravity), Rule::Number},
    {offsetof(ParticleDefinition, drag), Rule::Number},
    {offsetof(ParticleDefinition, bounce), Rule::Number},
    {offsetof(ParticleDefinition, curveTextB), Rule::Text},
    {offsetof(ParticleDefinition, lifetime), Rule::Number},
    {offsetof(ParticleDefinition, spin), Rule::Number},
    {offsetof(ParticleDefinition, computedTint), Rule::Boolean},
    {offsetof(ParticleDefinition, flags), Rule::Keywords},
};

// The keyword text of each flag bit, in bit order: five share an attribute's name.
uint32_t FlagKeyword(uint32_t bit) {
    // The bits follow ParticleFlag: bit 3 is ParticleFlagBounce (0x8) and the default case is bit
    // 8, ParticleFlagViewRelative (0x100). A new flag needs its own case here and a higher loop
    // limit in the Keywords rule.
    switch (bit) {
        case 0:
            return ParticleOwnKeyword(0);
        case 1:
            return ParticleAttributeName(10);  // gravity
        case 2:
            return ParticleAttributeName(11);  // drag
        case 3:
            return ParticleOwnKeyword(1);
        case 4:
            return ParticleAttributeName(13);  // curveTextB
        case 5:
            return ParticleAttributeName(1);  // linkedName
        case 6:
            return ParticleOwnKeyword(2);
        case 7:
            return ParticleAttributeName(2);  // floorHeight
        default:
            return ParticleOwnKeyword(3);
    }
}

}  // namespace

void SetParticleDefinitionAttribute(Guest& g, GuestPtr<char> name, GuestPtr<char> value) {
    const uint32_t d = Load32(kCurrentParticleDefinition);
    if (d == 0) return;  // before the first definition, or after a refused one
    // A linear search for an exact, case-sensitive name. A name that matches no entry falls out of
    // the loop and is ignored without a message; a repeated attribute overwrites the earlier
    // value.
    for (uint32_t i = 0; i < kParticleAttributeCount; ++i) {
        if (std::strcmp(name.get(), GuestPtr<char>(ParticleAttributeName(i)).get()) != 0) continue;
        const uint32_t field = d + kAttributeRules[i].offset;
        switch (kAttributeRules[i].rule) {
            case Rule::TextIfSet:
                if (value.get()[0] == 0) return;
                [[fallthrough]];
            case Rule::Text:
                AssignStringChars(g, GuestPtr<GameString>(field), value, -1);
                return;
            case Rule::Number:
                // Text that does not start with a number gives 0 from atof, the same value as an
                // attribute that was never set.
                StoreF32(field, float(std::atof(value.get())));
                return;
            case Rule::Boolean:
                Store8(field, uint8_t(ParseBool(g, value)));
                return;
            case Rule::Keywords: {
                // Starts from 0, so a second flags attribute replaces the first one's bits and
                // does not add to them.
                uint32_t flags = 0;
                for (uint32_t bit = 0; bit < 9; ++bit) {
                    // Looks for the keyword anywhere in the value, so the order and the separators
                    // do not matter. "move drag floor" sets bits 0, 2 and 7, which makes 0x1 + 0x4
                    // + 0x80 = 0x85.
                    if (std::strstr(value.get(), GuestPtr<char>(FlagKeyword(bit)).get())) flags |= 1u << bit;
                }
                Store32(field, flags);
                return;
            }
        }
    }
}
TITLE_FUNCTION_SYNTHETIC(SetParticleDefinitionAttribute);

// Serves as the delete entry in both handler tables, since neither handler has anything of its own
// to release.
void DestroyParticleFileHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags) {
    XmlHandlerDelete(g, handler, flags);
}
TITLE_FUNCTION_SYNTHETIC(DestroyParticleFileHandler);

// The handler object is not used, because the state lives in the globals. Two readers running at
// the same time would therefore share one current definition.
void OnParticleElement(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> element) {
    BeginParticleDefinition(g, element);
}
TITLE_FUNCTION_SYNTHETIC(OnParticleElement);

void OnParticleAttribute(Guest& g, GuestPtr<XmlHandler>, GuestPtr<char> name, GuestPtr<char> value) {
    SetParticleDefinitionAttribute(g, name, value);
}
TITLE_FUNCTION_SYNTHETIC(OnParticleAttribute);

namespace {

using data_origin::C;

// After the handlers' registrations: the virtual tables hold their entries.
const TitleDatum kParticleHandlerData[] = {
    DatumU32("effects: particle element handler vtable: delete", kParticleElementHandlerVtable,
             GuestAddressOf<&DestroyParticleFileHandler>(), C),
    DatumU32("effects: particle element handler vtable: handle", kParticleElementHandlerVtable + 4,
             GuestAddressOf<&OnParticleElement>(), C),
    DatumU32("effects: particle attribute handler vtable: delete", kParticleAttributeHandlerVtable,
             GuestAddressOf<&DestroyParticleFileHandler>(), C),
    DatumU32("effects: particle attribute handler vtable: handle", kParticleAttributeHandlerVtable + 4,
             GuestAddressOf<&OnParticleAttribute>(), C),
};
TITLE_DATA_TABLE(kParticleHandlerData);

// The names the setter compares against, placed by the same index as kAttributeRules. Entries 1,
// 2, 10, 11 and 13 double as flag keywords, so changing one of these texts changes both the
// attribute and the word looked for in "flags".
constexpr TitleDatum kParticleFileData[] = {
    DatumText("effects: particle definition tag", kParticleDefinitionTag, "particle", C),
    DatumText("effects: particle attribute name", ParticleAttributeName(0), "name", C),
    DatumText("effects: particle attribute link", ParticleAttributeName(1), "link", C),
    DatumText("effects: particle attribute floor", ParticleAttributeName(2), "floor", C),
    DatumText("effects: particle attribute model", ParticleAttributeName(3), "model", C),
    DatumText("effects: particle attribute texture", ParticleAttributeName(4), "texture", C),
    DatumText("effects: particle attribute facing", ParticleAttributeName(5), "facing", C),
    DatumText("effects: particle attribute low", ParticleAttributeName(6), "low", C),
    DatumText("effects: particle attribute along", ParticleAttributeName(7), "along", C),
    DatumText("effects: particle attribute scale", ParticleAttributeName(8), "scale", C),
    DatumText("effects: particle attribute rate", ParticleAttributeName(9), "rate", C),
    DatumText("effects: particle attribute gravity", ParticleAttributeName(10), "gravity", C),
    DatumText("effects: particle attribute drag", ParticleAttributeName(11), "drag", C),
    DatumText("effects: particle attribute restitution", ParticleAttributeName(12), "restitution", C),
    DatumText("effects: particle attribute fade", ParticleAttributeName(13), "fade", C),
    DatumText("effects: particle attribute life", ParticleAttributeName(14), "life", C),
    DatumText("effects: particle attribute spin", ParticleAttributeName(15), "spin", C),
    DatumText("effects: particle attribute tint", ParticleAttributeName(16), "tint", C),
    DatumText("effects: particle attribute flags", ParticleAttributeName(17), "flags", C),
    DatumText("effects: particle keyword move", ParticleOwnKeyword(0), "move", C),
    DatumText("effects: particle keyword bounce", ParticleOwnKeyword(1), "rebound", C),
    DatumText("effects: particle keyword spin", ParticleOwnKeyword(2), "rotate", C),
    DatumText("effects: particle keyword view", ParticleOwnKeyword(3), "viewspace", C),
    DatumText("effects: particle table full", kParticleTableFullFormat,
              "particle definitions: no room past %d definitions", C),
};
TITLE_DATA_TABLE(kParticleFileData);

}  // namespace

}  // namespace title
