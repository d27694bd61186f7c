/*
 * Handles the text element of a loading screen: its position, font, scale, region mask and one
 * string per language. The screen's create-child code constructs it, attribute calls then fill it
 * in, and SelectVariantEntry later picks the string for the current title language. The element
 * owns copies of its strings, so replacing one or destroying the element has to free them, while
 * the font is merely a looked-up registry object.
 */
#include "generated/default/effects/layout_text.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/core/region_language.h"
#include "generated/default/effects/layout_data.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace effects_data;
using effects::DefinitionNodePtr;

namespace {

// The slot each language keyword fills, in the order the keywords are compared.
constexpr int32_t kLanguageKeywordSlots[6] = {0, 1, 2, 5, 4, 3};

}  // namespace

// The base constructor runs first because it installs the base virtual table, which is replaced
// here, and sets the default region mask. The text slots must be null before any attribute
// arrives, since SetLayoutTextAttribute frees whatever non-null pointer it finds there.
LayoutTextPtr ConstructLayoutText(Guest& g, LayoutTextPtr element, LayoutNodePtr parent) {
    ConstructLayoutElement(g, LayoutElementPtr(element.address()), parent);
    element->element.node.vtable = kLayoutTextVtable;
    element->element.kind = kLayoutElementText;
    element->x = 0.0f;
    element->y = 0.0f;
    element->font = 0;
    for (auto& t : element->texts) t = GuestPtr<char>();
    element->scale = 1.0f;
    return element;
}
TITLE_FUNCTION_SYNTHETIC(ConstructLayoutText);

// Ten names are accepted: position, font, scale, region and the six languages. Each match returns,
// so the assert at the end is reached only by an unknown name, which changes nothing.
void SetLayoutTextAttribute(Guest& g, LayoutTextPtr element, GuestPtr<char> name, GuestPtr<char> value) {
    if (IsLayoutKeyword(name, kLayoutKeywordPosition)) {
        ParseVector2(g, GuestPtr<be<float>>(element.address() + uint32_t(offsetof(LayoutText, x))), value);
        return;
    }
    if (IsLayoutKeyword(name, kLayoutKeywordFont)) {
        // Looked up once, when the attribute is read, so the font has to be registered by then.
        element->font = CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind2>(), value.address());
        return;
    }
    if (IsLayoutKeyword(name, kLayoutKeywordScale)) {
        element->scale = float(crt::Atof(value.address()));
        return;
    }
    if (IsLayoutKeyword(name, kLayoutKeywordRegion)) {
        ParseRegionMask(g, LayoutElementPtr(element.address()), value);
        return;
    }
    for (uint32_t k = 0; k < 6; ++k) {
        if (!IsLayoutKeyword(name, kLayoutKeywordLanguage0 + k)) continue;
        // Keyword order and slot order differ: "italian" is keyword 3 but fills slot 5, and
        // "spanish" is keyword 5 but fills slot 3. The slot is what the title language indexes
        // later.
        GuestPtr<char>& slot = element->texts[kLanguageKeywordSlots[k]];
        const GuestPtr<char> old = slot;
        // The new copy is made before the old string is freed, so the value is still readable even
        // if it points into the old one.
        slot = GuestPtr<char>(DuplicateString(g, value));
        // A replaced text is owned too: freeing it keeps the last one only.
        if (old) FreeTracked(g, old.address());
        return;
    }
    Assert(g, 0);
}
TITLE_FUNCTION_SYNTHETIC(SetLayoutTextAttribute);

// Clears each slot after freeing it, so a second run finds nothing left to free. The font is left
// alone because the element does not own it.
void DestroyLayoutTextBody(Guest& g, LayoutTextPtr element) {
    for (auto& t : element->texts) {
        if (t) FreeTracked(g, t.address());
        t = GuestPtr<char>();
    }
}
TITLE_FUNCTION_SYNTHETIC(DestroyLayoutTextBody);

// The strings must go first, as their pointers are stored in the element that the base destructor
// is given next.
LayoutTextPtr DestroyLayoutText(Guest& g, LayoutTextPtr element, uint32_t flags) {
    DestroyLayoutTextBody(g, element);
    effects::DestroyDefinitionNode(g, DefinitionNodePtr(element.address()), flags);
    return element;
}
TITLE_FUNCTION_SYNTHETIC(DestroyLayoutText);

// The result still belongs to the element: callers must not free it, and it is valid only until
// that text is replaced or the element destroyed.
GuestPtr<char> SelectVariantEntry(Guest& g, LayoutTextPtr element) {
    const uint32_t language = CallGuest<uint32_t>(g, GuestAddressOf<&GetTitleLanguage>());
    // A language past the slots falls back to the first language.
    GuestPtr<char> text = language < uint32_t(kLayoutTextSlots) ? element->texts[language] : GuestPtr<char>();
    // Also covers a language the file gave no text for. If the language is 5 and there was no
    // "italian" attribute, the "english" text in slot 0 is used. Without that one either, the
    // assert fires and null is returned.
    if (!text) text = element->texts[0];
    Assert(g, text ? 1 : 0);
    return text;
}
TITLE_FUNCTION_SYNTHETIC(SelectVariantEntry);

namespace {

// The base operations as entries of this file, so that the virtual tables
// below can hold them.
DefinitionNodePtr LayoutTextRejectChild(Guest& g, DefinitionNodePtr node, GuestPtr<char> name) {
    return effects::RejectChildElement(g, node, name);
}
TITLE_FUNCTION_SYNTHETIC(LayoutTextRejectChild);

void LayoutTextIgnoreText(Guest& g, DefinitionNodePtr node, GuestPtr<char> text) {
    effects::IgnoreDefinitionText(g, node, text);
}
TITLE_FUNCTION_SYNTHETIC(LayoutTextIgnoreText);

DefinitionNodePtr LayoutTextEnd(Guest& g, DefinitionNodePtr node) {
    return effects::EndDefinitionElement(g, node);
}
TITLE_FUNCTION_SYNTHETIC(LayoutTextEnd);

using data_origin::C;

// After the registrations above: the virtual table holds their entries.
const TitleDatum kLayoutTextVtableData[] = {
    DatumU32("LayoutText vtable: delete", kLayoutTextVtable + 4 * effects::kDefinitionDeleteSlot,
             GuestAddressOf<&DestroyLayoutText>(), C),
    DatumU32("LayoutText vtable: create child", kLayoutTextVtable + 4 * effects::kDefinitionCreateChildSlot,
             GuestAddressOf<&LayoutTextRejectChild>(), C),
    DatumU32("LayoutText vtable: set attribute", kLayoutTextVtable + 4 * effects::kDefinitionSetAttributeSlot,
             GuestAddressOf<&SetLayoutTextAttribute>(), C),
    DatumU32("LayoutText vtable: set text", kLayoutTextVtable + 4 * effects::kDefinitionSetTextSlot,
             GuestAddressOf<&LayoutTextIgnoreText>(), C),
    DatumU32("LayoutText vtable: end element", kLayoutTextVtable + 4 * effects::kDefinitionEndElementSlot,
             GuestAddressOf<&LayoutTextEnd>(), C),
};
// The delete slot holds DestroyLayoutText, not the base destructor, so that deleting through the
// table also frees the strings.
TITLE_DATA_TABLE(kLayoutTextVtableData);

}  // namespace

}  // namespace title
