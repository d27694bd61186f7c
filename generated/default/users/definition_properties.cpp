// Property steps of the definition classes: each compares the key with the
// keys it knows, in order, and stores the converted value in its own field.

#include <cmath>
#include <cstring>
#include <span>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/users/cue_definition_data.h"
#include "generated/default/users/definition_node.h"

namespace title {

using namespace cue_data;

namespace {

// Turns the key and value texts of a definition line into fields of a node. Each property step is
// the slot 1 function of one or more node classes and holds a table of the keys it knows, with an
// effect and a byte offset for each. ApplyProperty does the work for all of them: it finds the
// first matching key, converts the value as the effect says and writes it at the offset. The
// tables are therefore tied to the struct layouts, and a moved field needs its offset changed
// here.
enum class Effect { Accept, Copy, Int, Float, Level, ResourceName, MustBeZero };

// The offset counts from the start of the node, so fields of a derived class begin at 24. Accept
// and MustBeZero store nothing and leave it 0.
struct PropertyKey {
    uint32_t key;
    Effect effect;
    uint32_t offset;
};

// Computes base^(x * A * B) with constants read from guest memory. A value of 0 gives an exponent
// of 0 and so a level of 1, whatever the base is.
float ParseLevel(uint32_t value) {
    const float x = float(crt::Atof(value));
    // Each product is rounded to float before the next step; folding them into one double
    // expression could change the last bits of the result.
    const float y = x * LoadF32(kLevelScaleA);
    const float z = y * LoadF32(kLevelScaleB);
    return float(std::pow(LoadF64(kLevelBase), double(z)));
}

// Replaces the text field at `field` by `copy`, freeing what it held.
void ReplaceText(Guest& g, uint32_t field, uint32_t copy) {
    // The new copy was made by the caller before this point, so the old text is still intact while
    // the value is being read. If the copy failed, the field ends up 0.
    FreeTracked(g, Load32(field));
    Store32(field, copy);
}

// Returns a new text that the caller owns, or 0 if the first copy fails. A known prefix is
// shortened and the first occurrence of the suffix text is overwritten by the replacement.
uint32_t ResourceNameCopy(Guest& g, uint32_t value) {
    const char* text = reinterpret_cast<const char*>(GuestToHost(value));
    const char* prefix = reinterpret_cast<const char*>(GuestToHost(kResourcePrefix));
    // Ten bytes are compared but nine are skipped, so the tenth matched byte becomes the first one
    // of the copy.
    if (std::strncmp(text, prefix, 10) == 0) value += 9;
    uint32_t copy = DuplicateString(g, GuestPtr<char>(value));
    if (copy == 0) return 0;
    // The search takes the first occurrence, wherever it stands in the name, not just one at the
    // end.
    const char* found = std::strstr(reinterpret_cast<const char*>(GuestToHost(copy)),
                                    reinterpret_cast<const char*>(GuestToHost(kResourceSuffix)));
    if (found == nullptr) return copy;
    // The last of these bytes has to be the terminator, because an enlarged block gets no other
    // one.
    constexpr uint32_t kReplacementBytes = 5;
    // Kept as an offset and not as a pointer, so it stays valid when the text moves to a larger
    // block.
    const uint32_t at = uint32_t(found - reinterpret_cast<const char*>(GuestToHost(copy)));
    const uint32_t length = crt::Strlen(copy);
    // length + 1 is the room the copy has with its terminator. In a 10-character name a match at 6
    // needs 11 bytes and fits; a match at 7 needs 12 and does not.
    if (at + kReplacementBytes > length + 1) {
        // The suffix ends the name: the replacement needs more room than the copy has.
        const uint32_t larger = AllocTracked(g, at + kReplacementBytes);
        // Without memory for the larger block the name is returned with its suffix unreplaced.
        if (larger == 0) return copy;
        // Only the part before the suffix is carried over; the replacement is written right behind
        // it below.
        std::memcpy(GuestToHost(larger), GuestToHost(copy), at);
        FreeTracked(g, copy);
        copy = larger;
    }
    std::memcpy(GuestToHost(copy + at), GuestToHost(kResourceReplacement), kReplacementBytes);
    return copy;
}

// Keys are tried in table order and the first match ends the search. A property given twice
// overwrites its field, so the last value stays, and a replaced text is freed.
void ApplyProperty(Guest& g, uint32_t node, uint32_t key, uint32_t value, std::span<const PropertyKey> keys,
                   bool report_unknown) {
    for (const PropertyKey& k : keys) {
        if (!GuestTextEquals(key, k.key)) continue;
        const uint32_t field = node + k.offset;
        switch (k.effect) {
            // The key is known but has no field, so the value is dropped; listing it keeps it from
            // being reported as unknown.
            case Effect::Accept:
                break;
            case Effect::Copy:
                ReplaceText(g, field, DuplicateString(g, GuestPtr<char>(value)));
                break;
            case Effect::Int:
                Store32(field, uint32_t(crt::Atol(value)));
                break;
            case Effect::Float:
                StoreF32(field, float(crt::Atof(value)));
                break;
            case Effect::Level:
                StoreF32(field, ParseLevel(value));
                break;
            case Effect::ResourceName:
                ReplaceText(g, field, ResourceNameCopy(g, value));
                break;
            case Effect::MustBeZero:
                // Only checks the value. A nonzero number raises the assertion and the node is
                // left unchanged.
                AssertMsg(g, crt::Atol(value) == 0, kCheckedKeyMessage);
                break;
        }
        return;
    }
    // Reached when no key matched, which includes a null key, since GuestTextEquals never matches
    // null.
    if (report_unknown) AssertMsgValue(g, 0, kUnknownKeyMessage, GuestPtr<char>(key));
}

constexpr PropertyKey Accept(uint32_t key) { return {key, Effect::Accept, 0}; }
// Offset 24 is the first field behind the base part. Classes using this entry must keep an owned
// text there, and their deleters must list 24.
constexpr PropertyKey kName{kPropName, Effect::Copy, 24};

}  // namespace

// Stores nothing: seven keys are tolerated and others are reported. The base, root and float set
// list vtables share it, and those nodes have no fields beyond the base part.
void InfoPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {Accept(kPropInfo[0]), Accept(kPropInfo[1]), Accept(kPropInfo[2]),
                                            Accept(kPropInfo[3]), Accept(kPropInfo[4]), Accept(kPropInfo[5]),
                                            Accept(kPropInfo[6])};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x821095b8, InfoPropertyStep);

// Used by resource groups. Unlike NameOnlyPropertyStep it passes over unknown keys without a
// report.
void NameOnlyQuietPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {kName};
    ApplyProperty(g, node, key, value, kKeys, false);
}
TITLE_FUNCTION(0x821097a8, NameOnlyQuietPropertyStep);

// Serves cue groups. Only the name is stored; the level and cue fields of the node are not set
// from properties.
void GroupNamePropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {kName, Accept(kPropGroupAccepted[0]),
                                            Accept(kPropGroupAccepted[1]), Accept(kPropGroupAccepted[2]),
                                            Accept(kPropGroupAccepted[3])};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x82109990, GroupNamePropertyStep);

// The four floats fill values[0] to values[3] at 28 + 4 * i, so the third one lands at 36.
void FloatSetPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {
        kName,
        Accept(kPropFloatSetAccepted[0]),
        Accept(kPropFloatSetAccepted[1]),
        Accept(kPropFloatSetAccepted[2]),
        Accept(kPropFloatSetAccepted[3]),
        Accept(kPropFloatSetAccepted[4]),
        Accept(kPropFloatSetAccepted[5]),
        Accept(kPropFloatSetAccepted[6]),
        Accept(kPropFloatSetAccepted[7]),
        {kPropFloatSet0, Effect::Float, 28},
        {kPropFloatSet1, Effect::Float, 32},
        {kPropFloatSet2, Effect::Float, 36},
        {kPropFloatSet3, Effect::Float, 40},
    };
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x82109bb0, FloatSetPropertyStep);

// The level is stored already converted by ParseLevel, not as the number in the text. Without the
// property it keeps the 0 from construction.
void NamedLevelPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {kName,
                                            Accept(kPropFloatSetAccepted[0]),
                                            Accept(kPropNamedLevelAccepted),
                                            {kPropLevel, Effect::Level, 28}};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x82109f60, NamedLevelPropertyStep);

// Offset 28 receives the rewritten name from ResourceNameCopy, while the name at 24 is copied as
// it stands. The binding fields from 32 on are not set here.
void ResourceRefPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {kName,
                                            {kPropResourceName, Effect::ResourceName, 28},
                                            Accept(kPropResourceAccepted[0]),
                                            Accept(kPropResourceAccepted[1]),
                                            Accept(kPropResourceAccepted[2])};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210a0e0, ResourceRefPropertyStep);

// The numbers are stored as parsed, with no range check, so code that reads the modes has to cope
// with other values.
void VariationModePropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {{kPropSelectionMode, Effect::Int, 24},
                                            {kPropRepeatMode, Effect::Int, 28},
                                            {kPropModeValue, Effect::Int, 32}};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210a2b0, VariationModePropertyStep);

// Fills name, level and value; the mode field at 36 has no key here and keeps its cleared value.
void GroupLevelPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {kName,
                                            {kPropLevel, Effect::Level, 28},
                                            {kPropGroupLevelValue, Effect::Int, 32},
                                            Accept(kPropGroupLevelAccepted)};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210a538, GroupLevelPropertyStep);

// Shared by the text property, text item and mode name classes, whose only extra field is the text
// at 24.
void NameOnlyPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {kName};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210a8d8, NameOnlyPropertyStep);

// This class has no name, so its level sits at 24, where other classes keep a text.
void LevelPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {{kPropLevel, Effect::Level, 24}};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210a968, LevelPropertyStep);

// One number is kept at 24; the six other keys are accepted without effect.
void IntValuePropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {
        {kPropIntValue, Effect::Int, 24}, Accept(kPropIntValueAccepted[0]), Accept(kPropIntValueAccepted[1]),
        Accept(kPropIntValueAccepted[2]), Accept(kPropIntValueAccepted[3]), Accept(kPropIntValueAccepted[4]),
        Accept(kPropIntValueAccepted[5])};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210aa28, IntValuePropertyStep);

// Serves the int item class. Besides the stored number it is the one step with a checked key,
// whose value must convert to 0.
void LoopValuePropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {{kPropLoop, Effect::Int, 24},
                                            {kPropChecked, Effect::MustBeZero, 0},
                                            Accept(kPropLoopAccepted[0]),
                                            Accept(kPropLoopAccepted[1])};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210ac08, LoopValuePropertyStep);

// Two of the six keys are stored, at 24 and 28; the order of the table affects only the order of
// comparison.
void PairPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {Accept(kPropPairBank),  {kPropPairFirst, Effect::Int, 24},
                                            Accept(kPropPairUnit),  {kPropPairSecond, Effect::Int, 28},
                                            Accept(kPropPairFlags), Accept(kPropPairWeight)};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210ad70, PairPropertyStep);

// Sets the group and index numbers. The cached reference at 32 stays 0 as far as this step is
// concerned.
void IdPairPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {{kPropIdGroup, Effect::Int, 24}, {kPropIdIndex, Effect::Int, 28}};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210af40, IdPairPropertyStep);

// Only the name comes from a property; the mode node and the variation fields behind it are left
// untouched.
void CuePropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {kName, Accept(kPropCueAccepted)};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210b028, CuePropertyStep);

// The name is accepted but not stored, because offset 24 holds the level index in this class.
// Offset 28, the group link, is skipped for the same reason: it is no property. Keys that are
// absent leave the constructed defaults, such as -1 for the index.
void CueVariationPropertyStep(Guest& g, uint32_t node, uint32_t key, uint32_t value) {
    static constexpr PropertyKey kKeys[] = {Accept(kPropName),
                                            {kPropVariationLayer, Effect::Int, 24},
                                            Accept(kPropPairWeight),
                                            Accept(kPropVariationTempo),
                                            Accept(kPropPairBank),
                                            Accept(kPropPairFirst),
                                            Accept(kPropVariationSpeed),
                                            Accept(kPropVariationVolume),
                                            {kPropVariationLow, Effect::Float, 32},
                                            {kPropVariationHigh, Effect::Float, 36},
                                            Accept(kPropVariationNote)};
    ApplyProperty(g, node, key, value, kKeys, true);
}
TITLE_FUNCTION(0x8210b1f0, CueVariationPropertyStep);

}  // namespace title
