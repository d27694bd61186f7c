// Least form of the keyword node base class: enough for the classes derived
// from it to reject nested elements, close their element and be deleted.

#include "generated/default/effects/keyword_node.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title {

uint32_t DestroyDefinitionNode(Guest& g, KeywordNodePtr node, uint32_t flags) {
    node->vtable = kKeywordNodeVtable;
    if (flags & 1) FreeTracked(g, node.address());
    return node.address();
}
TITLE_FUNCTION_SYNTHETIC(DestroyDefinitionNode);

uint32_t RejectChildElement(Guest& g, KeywordNodePtr, GuestPtr<char>) {
    Assert(g, 0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(RejectChildElement);

uint32_t EndDefinitionElement(Guest&, KeywordNodePtr node) { return node->parent; }
TITLE_FUNCTION_SYNTHETIC(EndDefinitionElement);

namespace {

// Attributes and text of a class that keeps none are dropped.
void IgnoreDefinitionAttribute(Guest&, KeywordNodePtr, GuestPtr<char>, GuestPtr<char>) {}
TITLE_FUNCTION_SYNTHETIC(IgnoreDefinitionAttribute);
void IgnoreDefinitionText(Guest&, KeywordNodePtr, GuestPtr<char>) {}
TITLE_FUNCTION_SYNTHETIC(IgnoreDefinitionText);

using data_origin::C;
const TitleDatum kKeywordNodeData[] = {
    DatumU32("keyword node vtable: delete", kKeywordNodeVtable, GuestAddressOf<&DestroyDefinitionNode>(), C),
    DatumU32("keyword node vtable: create child", kKeywordNodeVtable + 4,
             GuestAddressOf<&RejectChildElement>(), C),
    DatumU32("keyword node vtable: set attribute", kKeywordNodeVtable + 8,
             GuestAddressOf<&IgnoreDefinitionAttribute>(), C),
    DatumU32("keyword node vtable: set text", kKeywordNodeVtable + 12,
             GuestAddressOf<&IgnoreDefinitionText>(), C),
    DatumU32("keyword node vtable: end element", kKeywordNodeVtable + 16,
             GuestAddressOf<&EndDefinitionElement>(), C),
};
TITLE_DATA_TABLE(kKeywordNodeData);

}  // namespace

}  // namespace title
