/*
 * Builds a loading screen and its elements from the names and values of the layout file, and tears
 * them down again. Calls arrive through the virtual tables filled at the end: a screen's
 * create-child slot makes and appends an element, the set-attribute slots parse values into
 * fields, and the delete slots release the objects. Construction sets the defaults first, so
 * attributes need only overwrite what the file names. A scene element differs from the others in
 * that its attribute opens and shows the scene at once, while images and texts store what they are
 * given.
 */
#include "generated/default/effects/layout_node.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/effects/layout_data.h"
#include "generated/default/effects/layout_text.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace effects_data;
using effects::DefinitionNodePtr;

namespace {

constexpr uint32_t kSceneElementLayer = 1;
constexpr uint32_t kSceneElementUser = 255;
// Longest scene name in characters, without the terminator; the wide buffer adds one unit for
// that.
constexpr uint32_t kSceneNameLimit = 255;

// Turns a member's offset into a guest pointer, which is what the vector parsers write through.
// For clearColour, at offset 76, it gives the node's address plus 76.
GuestPtr<be<float>> LayoutFloatField(uint32_t object, size_t offset) {
    return GuestPtr<be<float>>(object + uint32_t(offset));
}

}  // namespace

// A null name matches nothing, so a chain of these tests falls through to its final assert branch.
bool IsLayoutKeyword(GuestPtr<char> name, uint32_t keyword) {
    return name && std::strcmp(name.get(), GuestPtr<char>(LayoutKeyword(keyword)).get()) == 0;
}

// Writes every field but the reserved bytes, so the memory may hold anything beforehand. With
// elementCount at 0 the node can be destroyed straight away, since the destructor reads only
// counted entries.
LayoutNodePtr ConstructLayoutNode(Guest& g, LayoutNodePtr node, DefinitionNodePtr parent) {
    node->node.parent = parent;
    node->elementCount = 0;
    for (auto& e : node->elements) e = LayoutElementPtr();
    node->node.vtable = kLayoutNodeVtable;
    Vec4SetAxis(g, LayoutFloatField(node.address(), offsetof(LayoutNode, clearColour)), 1);
    node->fadeInTime = 1.0f;
    // Read from the title data, where it is 3 seconds, and replaced if the file has a "hold"
    // attribute.
    node->holdTime = LoadF32(kLayoutDefaultHoldTime);
    node->fadeOutTime = 1.0f;
    node->holdUntilStop = 0;
    node->hasSceneElement = 0;
    return node;
}
TITLE_FUNCTION_SYNTHETIC(ConstructLayoutNode);

// Attributes may come in any order, and a repeated one overwrites the earlier value. An unknown
// name asserts and leaves the screen unchanged.
void SetLayoutNodeAttribute(Guest& g, LayoutNodePtr node, GuestPtr<char> name, GuestPtr<char> value) {
    if (IsLayoutKeyword(name, kLayoutKeywordColour)) {
        ParseVector4Alt(g, LayoutFloatField(node.address(), offsetof(LayoutNode, clearColour)), value);
    } else if (IsLayoutKeyword(name, kLayoutKeywordFadeIn)) {
        node->fadeInTime = float(crt::Atof(value.address()));
    } else if (IsLayoutKeyword(name, kLayoutKeywordHold)) {
        node->holdTime = float(crt::Atof(value.address()));
    } else if (IsLayoutKeyword(name, kLayoutKeywordFadeOut)) {
        node->fadeOutTime = float(crt::Atof(value.address()));
    } else if (IsLayoutKeyword(name, kLayoutKeywordHoldUntilStop)) {
        node->holdUntilStop = uint8_t(ParseBool(g, value));
    } else {
        Assert(g, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(SetLayoutNodeAttribute);

// Appends in file order: with two elements present, the next goes to elements[2] and the count
// becomes 3. A full screen or an unknown name returns before the append, so neither uses up a
// slot.
LayoutElementPtr CreateLayoutNodeChild(Guest& g, LayoutNodePtr node, GuestPtr<char> name) {
    const int32_t count = node->elementCount;
    if (count >= kMaxLayoutElements) {
        // No slot is left: the element is refused like any rejected child,
        // which clears the cursor.
        AssertMsg(g, 0, kLayoutElementsFullFormat, kMaxLayoutElements);
        return LayoutElementPtr();
    }
    LayoutElementPtr element;
    if (IsLayoutKeyword(name, kLayoutKeywordScene)) {
        element = LayoutElementPtr(AllocTracked(g, sizeof(LayoutSceneElement)));
        if (element) {
            // Must come before the two lines below, because the constructor installs the base
            // virtual table, which the scene's own then replaces. It also leaves kind unset.
            ConstructLayoutElement(g, element, node);
            element->kind = kLayoutElementScene;
            element->node.vtable = kLayoutSceneElementVtable;
        }
        // Set even when the allocation above failed: the flag records that the file asked for a
        // scene.
        node->hasSceneElement = 1;
    } else if (IsLayoutKeyword(name, kLayoutKeywordImage)) {
        const LayoutImagePtr image(AllocTracked(g, sizeof(LayoutImage)));
        if (image) {
            ConstructLayoutElement(g, LayoutElementPtr(image.address()), node);
            image->element.kind = kLayoutElementImage;
            image->element.node.vtable = kLayoutImageVtable;
            image->x = 0.0f;
            image->y = 0.0f;
            image->image = 0;
        }
        // A failed allocation has address 0, so the element becomes null here and is still
        // appended below.
        element = LayoutElementPtr(image.address());
    } else if (IsLayoutKeyword(name, kLayoutKeywordText)) {
        const LayoutTextPtr text(AllocTracked(g, sizeof(LayoutText)));
        // Sets its own kind and virtual table, unlike the scene and image branches, which do so
        // here.
        if (text) ConstructLayoutText(g, text, node);
        element = LayoutElementPtr(text.address());
    } else {
        Assert(g, 0);
        return LayoutElementPtr();
    }
    // A null element from a failed allocation is stored and counted too, so code that walks the
    // array has to expect null entries.
    node->elements[count] = element;
    node->elementCount = count + 1;
    return element;
}
TITLE_FUNCTION_SYNTHETIC(CreateLayoutNodeChild);

// The second loop bound keeps the walk inside the array whatever the count says. Neither the
// entries nor the count is cleared, so this must run only once per screen.
void DestroyLayoutNodeBody(Guest& g, LayoutNodePtr node) {
    const int32_t count = node->elementCount;
    for (int32_t i = 0; i < count && i < kMaxLayoutElements; ++i) {
        effects::DeleteDefinitionNode(g, DefinitionNodePtr(node->elements[i].address()));
    }
}
TITLE_FUNCTION_SYNTHETIC(DestroyLayoutNodeBody);

// The elements go first, because the body still reads the node's array and the base destructor
// then gets the node itself together with the flags.
LayoutNodePtr DestroyLayoutNode(Guest& g, LayoutNodePtr node, uint32_t flags) {
    DestroyLayoutNodeBody(g, node);
    effects::DestroyDefinitionNode(g, DefinitionNodePtr(node.address()), flags);
    return node;
}
TITLE_FUNCTION_SYNTHETIC(DestroyLayoutNode);

// Shared first step for all three element kinds. The default region text names all six regions, so
// a new element starts with mask 63 and is limited only by a "region" attribute. The caller must
// still set kind and its own virtual table.
LayoutElementPtr ConstructLayoutElement(Guest& g, LayoutElementPtr element, LayoutNodePtr parent) {
    element->node.parent = DefinitionNodePtr(parent.address());
    element->node.vtable = effects::kDefinitionNodeVtable;
    ParseRegionMask(g, element, GuestPtr<char>(kLayoutDefaultRegionText));
    return element;
}
TITLE_FUNCTION_SYNTHETIC(ConstructLayoutElement);

// Builds the mask from zero, so a later text replaces the earlier mask instead of adding to it.
// "EU JP" gives bits 1 and 3, which is 10. Order and separators do not matter because each code is
// searched for as a substring, but case does. A null text, or one without a known code, gives 0.
void ParseRegionMask(Guest&, LayoutElementPtr element, GuestPtr<char> text) {
    uint32_t mask = 0;
    for (int32_t i = 0; i < kLayoutRegionCount; ++i) {
        const char* keyword = GuestPtr<char>(LayoutKeyword(kLayoutKeywordRegion0 + uint32_t(i))).get();
        if (text && std::strstr(text.get(), keyword) != nullptr) mask |= 1u << i;
    }
    element->regionMask = mask;
}
TITLE_FUNCTION_SYNTHETIC(ParseRegionMask);

// The range check comes first because shifting a 32-bit value by a negative amount or by 32 or
// more is undefined. With mask 10, region 3 gives 1 and region 2 gives 0.
uint32_t IsMaskBitSet(Guest&, LayoutElementPtr element, int32_t region) {
    if (region < 0 || region > 31) return 0;
    return (uint32_t(element->regionMask) >> region) & 1u;
}
TITLE_FUNCTION_SYNTHETIC(IsMaskBitSet);

// The scene name is used while the attribute is being read and is not kept in the element; only
// the region mask is stored.
void SetSceneElementAttribute(Guest& g, LayoutElementPtr element, GuestPtr<char> name, GuestPtr<char> value) {
    if (IsLayoutKeyword(name, kLayoutKeywordScene)) {
        const size_t length = value ? std::strlen(value.get()) : 0;
        if (length > kSceneNameLimit) {
            // Cut short it would name another scene: nothing is opened.
            AssertMsg(g, 0, kLayoutNameTooLongFormat, value.address());
            return;
        }
        // 512 bytes: 255 two-byte units and the terminator, which the length check above
        // guarantees is enough.
        StackBuffer wide(g, 2 * (kSceneNameLimit + 1));
        StackBuffer handle(g, 4);
        const auto units = wide.As<be<uint16_t>>();
        // Widens byte by byte. The cast to uint8_t prevents sign extension: byte 0xE9 becomes
        // 0x00E9, not 0xFFE9.
        for (size_t i = 0; i < length; ++i) units[i] = uint8_t(value.get()[i]);
        units[length] = 0;
        // The framework is busy loading on behalf of the title for both calls.
        const uint32_t marker = FrameworkLoadMarkerByte(g);
        // The old value is kept so that it can be put back; a marker address of 0 means there is
        // nothing to set or restore.
        const uint8_t previous = marker ? Load8(marker) : 0;
        if (marker) Store8(marker, 1);
        // The path call gets the address of the handle buffer, and the show call below reads the
        // handle from it, so the two cannot be swapped.
        CallGuest<uint32_t>(g, GuestAddressOf<&BuildResourcePathAndOpen>(), wide.address(), handle.address(),
                            0u);
        CallGuest<uint32_t>(g, GuestAddressOf<&ShowSceneInLayer>(), Load32(handle.address()),
                            kSceneElementLayer, kSceneElementUser);
        // Restores instead of clearing, so a marker that was already set before this call stays
        // set.
        if (marker) Store8(marker, previous);
    } else if (IsLayoutKeyword(name, kLayoutKeywordRegion)) {
        ParseRegionMask(g, element, value);
    } else {
        Assert(g, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(SetSceneElementAttribute);

void SetImageAttribute(Guest& g, LayoutImagePtr element, GuestPtr<char> name, GuestPtr<char> value) {
    if (IsLayoutKeyword(name, kLayoutKeywordPosition)) {
        // Passes only the address of x; y must stay directly behind it to receive the second
        // number.
        ParseVector2(g, LayoutFloatField(element.address(), offsetof(LayoutImage, x)), value);
    } else if (IsLayoutKeyword(name, kLayoutKeywordImage)) {
        // The lookup happens once, as the attribute is read, and the result is kept. The image
        // therefore has to be registered under this path by then.
        element->image = CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind1>(), value.address());
    } else if (IsLayoutKeyword(name, kLayoutKeywordRegion)) {
        ParseRegionMask(g, LayoutElementPtr(element.address()), value);
    } else {
        Assert(g, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(SetImageAttribute);

namespace {

// The base operations as entries of this file, so that the virtual tables
// below can hold them.
DefinitionNodePtr LayoutElementRejectChild(Guest& g, DefinitionNodePtr node, GuestPtr<char> name) {
    return effects::RejectChildElement(g, node, name);
}
TITLE_FUNCTION_SYNTHETIC(LayoutElementRejectChild);

void LayoutElementIgnoreText(Guest& g, DefinitionNodePtr node, GuestPtr<char> text) {
    effects::IgnoreDefinitionText(g, node, text);
}
TITLE_FUNCTION_SYNTHETIC(LayoutElementIgnoreText);

DefinitionNodePtr LayoutElementEnd(Guest& g, DefinitionNodePtr node) {
    return effects::EndDefinitionElement(g, node);
}
TITLE_FUNCTION_SYNTHETIC(LayoutElementEnd);

// Enough for scene and image elements, which own no memory beyond their own struct. Text elements
// own strings and have a destructor of their own.
DefinitionNodePtr LayoutElementDelete(Guest& g, DefinitionNodePtr node, uint32_t flags) {
    return effects::DestroyDefinitionNode(g, node, flags);
}
TITLE_FUNCTION_SYNTHETIC(LayoutElementDelete);

using data_origin::C;

// After the registrations above: the virtual tables hold their entries.
const TitleDatum kLayoutNodeVtableData[] = {
    DatumU32("LayoutNode vtable: delete", kLayoutNodeVtable + 4 * effects::kDefinitionDeleteSlot,
             GuestAddressOf<&DestroyLayoutNode>(), C),
    DatumU32("LayoutNode vtable: create child", kLayoutNodeVtable + 4 * effects::kDefinitionCreateChildSlot,
             GuestAddressOf<&CreateLayoutNodeChild>(), C),
    DatumU32("LayoutNode vtable: set attribute", kLayoutNodeVtable + 4 * effects::kDefinitionSetAttributeSlot,
             GuestAddressOf<&SetLayoutNodeAttribute>(), C),
    DatumU32("LayoutNode vtable: set text", kLayoutNodeVtable + 4 * effects::kDefinitionSetTextSlot,
             GuestAddressOf<&LayoutElementIgnoreText>(), C),
    DatumU32("LayoutNode vtable: end element", kLayoutNodeVtable + 4 * effects::kDefinitionEndElementSlot,
             GuestAddressOf<&LayoutElementEnd>(), C),
    DatumU32("LayoutSceneElement vtable: delete",
             kLayoutSceneElementVtable + 4 * effects::kDefinitionDeleteSlot,
             GuestAddressOf<&LayoutElementDelete>(), C),
    DatumU32("LayoutSceneElement vtable: create child",
             kLayoutSceneElementVtable + 4 * effects::kDefinitionCreateChildSlot,
             GuestAddressOf<&LayoutElementRejectChild>(), C),
    DatumU32("LayoutSceneElement vtable: set attribute",
             kLayoutSceneElementVtable + 4 * effects::kDefinitionSetAttributeSlot,
             GuestAddressOf<&SetSceneElementAttribute>(), C),
    DatumU32("LayoutSceneElement vtable: set text",
             kLayoutSceneElementVtable + 4 * effects::kDefinitionSetTextSlot,
             GuestAddressOf<&LayoutElementIgnoreText>(), C),
    DatumU32("LayoutSceneElement vtable: end element",
             kLayoutSceneElementVtable + 4 * effects::kDefinitionEndElementSlot,
             GuestAddressOf<&LayoutElementEnd>(), C),
    DatumU32("LayoutImage vtable: delete", kLayoutImageVtable + 4 * effects::kDefinitionDeleteSlot,
             GuestAddressOf<&LayoutElementDelete>(), C),
    DatumU32("LayoutImage vtable: create child", kLayoutImageVtable + 4 * effects::kDefinitionCreateChildSlot,
             GuestAddressOf<&LayoutElementRejectChild>(), C),
    DatumU32("LayoutImage vtable: set attribute",
             kLayoutImageVtable + 4 * effects::kDefinitionSetAttributeSlot,
             GuestAddressOf<&SetImageAttribute>(), C),
    DatumU32("LayoutImage vtable: set text", kLayoutImageVtable + 4 * effects::kDefinitionSetTextSlot,
             GuestAddressOf<&LayoutElementIgnoreText>(), C),
    DatumU32("LayoutImage vtable: end element", kLayoutImageVtable + 4 * effects::kDefinitionEndElementSlot,
             GuestAddressOf<&LayoutElementEnd>(), C),
};
// Only the screen's table creates children; scene and image elements reject them, so nesting ends
// one level below the screen. Five slots of 4 bytes take 20 of the 32 bytes between tables.
TITLE_DATA_TABLE(kLayoutNodeVtableData);

}  // namespace

}  // namespace title
