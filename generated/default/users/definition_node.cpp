// Definition nodes: the factory, the child array, the destructors and the
// line trimming of the definition loader.

#include "generated/default/users/definition_node.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"
#include "generated/default/users/cue_definition_data.h"

namespace title {

using namespace cue_data;

// Builds, searches and deletes the tree of definition nodes in guest memory. CreateDefinitionNode
// matches a keyword line against a table, allocates and initialises the class it finds, hooks the
// node to its parent and keeps a copy of the line. The child arrays then serve the keyword
// searches, the resolve pass and the deletion; the last two reach each child through its vtable.
// Those vtables are emitted as data at the end, so the addresses there must agree with the
// registered functions. Texts compare by exact bytes, and a null text equals nothing, not even
// another null.
bool GuestTextEquals(uint32_t a, uint32_t b) {
    if (a == 0 || b == 0) return false;
    return std::strcmp(reinterpret_cast<const char*>(GuestToHost(a)),
                       reinterpret_cast<const char*>(GuestToHost(b))) == 0;
}

namespace {

// Selects vtable, size and defaults. Several keywords may share one class. The root has no entry
// because NewDefinitionRoot builds it directly.
enum class NodeClass {
    Base,
    FloatSetList,
    ResourceGroup,
    CueGroup,
    TextProperty,
    TextItem,
    FloatSet,
    NamedLevel,
    ResourceRef,
    VariationMode,
    GroupLevel,
    ModeName,
    Level,
    IntValue,
    IdPair,
    IntPair,
    Cue,
    CueVariation,
    IntItem,
};

struct ClassInfo {
    uint32_t vtable;
    uint32_t size;
};

// The size is used twice, to allocate the node and to clear it, so it must equal the size of the
// class's struct. CueGroup, for example, is the 24-byte base plus five 4-byte fields, which gives
// 44.
ClassInfo InfoOf(NodeClass c) {
    switch (c) {
        case NodeClass::Base:
            return {kDefinitionNodeVtable, 24};
        case NodeClass::FloatSetList:
            return {kFloatSetListVtable, 24};
        case NodeClass::ResourceGroup:
            return {kResourceGroupVtable, 36};
        case NodeClass::CueGroup:
            return {kCueGroupVtable, 44};
        case NodeClass::TextProperty:
            return {kTextPropertyVtable, 28};
        case NodeClass::TextItem:
            return {kTextItemVtable, 28};
        case NodeClass::FloatSet:
            return {kFloatSetVtable, 44};
        case NodeClass::NamedLevel:
            return {kNamedLevelVtable, 32};
        case NodeClass::ResourceRef:
            return {kResourceRefVtable, 40};
        case NodeClass::VariationMode:
            return {kVariationModeVtable, 36};
        case NodeClass::GroupLevel:
            return {kGroupLevelVtable, 40};
        case NodeClass::ModeName:
            return {kModeNameVtable, 28};
        case NodeClass::Level:
            return {kLevelVtable, 28};
        case NodeClass::IntValue:
            return {kIntValueVtable, 28};
        case NodeClass::IdPair:
            return {kIdPairVtable, 36};
        case NodeClass::IntPair:
            return {kIntPairVtable, 32};
        case NodeClass::Cue:
            return {kCueVtable, 44};
        case NodeClass::CueVariation:
            return {kCueVariationVtable, 40};
        case NodeClass::IntItem:
            return {kIntItemVtable, 28};
    }
    return {kDefinitionNodeVtable, 24};
}

// The keyword is the guest address of a text, so it is compared through GuestTextEquals and not as
// a number.
struct KeywordClass {
    uint32_t keyword;
    NodeClass node_class;
};

// In the order the lines are compared.
constexpr KeywordClass kKeywords[] = {
    {kKeyDefinitions, NodeClass::Base},
    {kKeyFloatSetList, NodeClass::FloatSetList},
    {kKeyNamedLevel, NodeClass::NamedLevel},
    {kKeyModeName, NodeClass::ModeName},
    {kKeyOption, NodeClass::IntPair},
    {kKeyBank, NodeClass::Base},
    {kKeyFloatSet, NodeClass::FloatSet},
    {kKeyText, NodeClass::TextItem},
    {kKeyTextProperty, NodeClass::TextProperty},
    {kKeyTextItem, NodeClass::TextItem},
    {kKeySettings, NodeClass::Base},
    {kKeyGlobals, NodeClass::Base},
    {kKeyResourceGroup, NodeClass::ResourceGroup},
    {kKeyResourceRef, NodeClass::ResourceRef},
    {kKeyMusic, NodeClass::Base},
    {kKeyCueGroup, NodeClass::CueGroup},
    {kKeyGroupLevel, NodeClass::GroupLevel},
    {kKeyMixer, NodeClass::Base},
    {kKeyLevel, NodeClass::Level},
    {kKeyComment, NodeClass::TextItem},
    {kKeyIntItem, NodeClass::IntItem},
    {kKeyIntValue, NodeClass::IntValue},
    {kKeyEffect, NodeClass::Base},
    {kKeyVariationMode, NodeClass::VariationMode},
    {kKeyIdPair, NodeClass::IdPair},
    {kKeyCue, NodeClass::Cue},
    {kKeyCueVariation, NodeClass::CueVariation},
    {kKeyFilter, NodeClass::Base},
    {kKeyEnvelope, NodeClass::Base},
    {kKeyReverb, NodeClass::Base},
    {kKeyDuck, NodeClass::Base},
    {kKeyPriority, NodeClass::Base},
    {kKeyListener, NodeClass::Base},
    {kKeyChannel, NodeClass::Base},
    {kKeyCategory, NodeClass::Base},
};
static_assert(std::size(kKeywords) == 35);

// Expects a block of at least InfoOf(c).size bytes. It sets neither owner nor keyword;
// CreateDefinitionNode supplies both afterwards.
void ConstructNode(uint32_t node, NodeClass c) {
    const ClassInfo info = InfoOf(c);
    // The clearing also sets up the empty child array: AddChildNode relies on count and capacity
    // both being 0 to grow at the first child.
    std::memset(GuestToHost(node), 0, info.size);
    Store32(node, info.vtable);
    const float zero = LoadF32(kFloatZero);
    const float one = LoadF32(kFloatOne);
    switch (c) {
        case NodeClass::FloatSet: {
            GuestPtr<FloatSetNode> n(node);
            for (auto& v : n->values) v = zero;
            break;
        }
        case NodeClass::GroupLevel:
            GuestPtr<GroupLevelNode>(node)->level = zero;
            break;
        case NodeClass::Level:
            GuestPtr<LevelNode>(node)->level = zero;
            break;
        case NodeClass::CueVariation: {
            GuestPtr<CueVariationNode> n(node);
            // Cleared memory would read as index 0, which is a usable index, so -1 keeps a
            // variation without a layer property distinguishable.
            n->level_index = -1;
            n->low = zero;
            n->high = one;
            break;
        }
        // The remaining classes start with their cleared bytes, including the level of a
        // NamedLevelNode.
        default:
            break;
    }
}

}  // namespace

// A root is a plain 24-byte node with its own vtable. Its keyword stays 0, so GuestTextEquals can
// never match it.
uint32_t NewDefinitionRoot(Guest& g) {
    uint32_t root = AllocTracked(g, 24);
    if (root != 0) {
        std::memset(GuestToHost(root), 0, 24);
        Store32(root, kRootNodeVtable);
    }
    return root;
}

// The first table entry whose text equals the whole line decides the class, so the line must
// already be trimmed; TrimCopy does that kind of trimming. The parent must be a real node, since
// AddChildNode reads its counters without a null check.
uint32_t CreateDefinitionNode(Guest& g, uint32_t parent, GuestPtr<char> line) {
    NodeClass c = NodeClass::Base;
    bool known = false;
    for (const KeywordClass& k : kKeywords) {
        if (GuestTextEquals(line.address(), k.keyword)) {
            c = k.node_class;
            known = true;
            break;
        }
    }
    // If the assertion returns, c is still Base, and the unknown line yields a plain 24-byte node.
    if (!known) AssertMsg(g, 0, kUnknownKeywordFormat, line);
    const uint32_t node = AllocTracked(g, InfoOf(c).size);
    // Nothing has been linked yet, so a failed allocation leaves the parent unchanged.
    if (node == 0) return 0;
    ConstructNode(node, c);
    AddChildNode(g, parent, node);
    // The node owns this copy and DestructDefinitionNode frees it, so the tree does not depend on
    // the caller's line buffer.
    GuestPtr<DefinitionNode>(node)->keyword = DuplicateString(g, line);
    return node;
}
TITLE_FUNCTION_SYNTHETIC(CreateDefinitionNode);

// Appends at the end, so children keep the order of their lines. A full array is replaced by a
// larger one, and its addresses are copied across.
void AddChildNode(Guest& g, uint32_t parent, uint32_t child) {
    NodePtr p(parent);
    const int32_t count = p->child_count;
    if (count == p->capacity) {
        const int32_t capacity = p->capacity;
        // Capacity grows by 4 below 32 and by 32 from there on: 0, 4, 8 and so on up to 32, then
        // 64, 96. The 64-bit sum cannot overflow.
        const int64_t grown = capacity < 32 ? int64_t(capacity) + 4 : int64_t(capacity) + 32;
        // 0x3fffffff slots take 0xFFFFFFFC bytes, the largest multiple of 4 that fits. Beyond that
        // the product would wrap to a small size, so the largest possible request is made instead.
        const uint32_t bytes = grown > 0x3fffffff ? 0xFFFFFFFFu : uint32_t(grown) * 4;
        const uint32_t array = AllocTracked(g, bytes);
        if (array == 0) return;  // the parent stays as it was; the child is dropped
        const uint32_t old = p->children;
        // Slots past the current count are filled with 0, the value that the loops over children
        // skip.
        for (int32_t i = 0; i < int32_t(grown); ++i)
            Store32(array + 4 * i, i < count ? Load32(old + 4 * i) : 0);
        // From here on, slot addresses handed out earlier by FindFirstChildNode for this parent
        // point into freed memory.
        FreeTracked(g, old);
        p->children = array;
        p->capacity = int32_t(grown);
    }
    GuestPtr<DefinitionNode>(child)->owner = parent;
    Store32(p->children + 4 * uint32_t(count), child);
    p->child_count = count + 1;
}
TITLE_FUNCTION_SYNTHETIC(AddChildNode);

// Runs virtual slot 2 of each child in insertion order. Count and array are read again on every
// pass, so a child appended by a resolve step is visited too.
void ResolveChildNodes(Guest& g, uint32_t node) {
    NodePtr n(node);
    for (int32_t i = 0; i < n->child_count; ++i) {
        const uint32_t child = Load32(n->children + 4 * uint32_t(i));
        if (child != 0) CallVirtual(g, child, 2);
    }
}
TITLE_FUNCTION_SYNTHETIC(ResolveChildNodes);

// Returns the address of the array slot, not the node, so a caller can walk on to the following
// siblings. The result holds only until AddChildNode replaces the array. A null node or no match
// gives 0.
uint32_t FindFirstChildNode(Guest&, uint32_t node, GuestPtr<char> keyword) {
    if (node == 0) return 0;
    NodePtr n(node);
    for (int32_t i = 0; i < n->child_count; ++i) {
        const uint32_t slot = n->children + 4 * uint32_t(i);
        const uint32_t child = Load32(slot);
        if (child != 0 && GuestTextEquals(NodePtr(child)->keyword, keyword.address())) return slot;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(FindFirstChildNode);

// Counts matches across the whole array; they need not be adjacent to the slot FindFirstChildNode
// returns.
int32_t CountChildNodes(Guest&, uint32_t node, GuestPtr<char> keyword) {
    if (node == 0) return 0;
    NodePtr n(node);
    int32_t count = 0;
    for (int32_t i = 0; i < n->child_count; ++i) {
        const uint32_t child = Load32(n->children + 4 * uint32_t(i));
        if (child != 0 && GuestTextEquals(NodePtr(child)->keyword, keyword.address())) ++count;
    }
    return count;
}
TITLE_FUNCTION_SYNTHETIC(CountChildNodes);

// The slot must be tested before it is loaded, because 0 here means that no child matched.
uint32_t FirstChildOfKind(Guest& g, uint32_t node, uint32_t keyword) {
    const uint32_t slot = FindFirstChildNode(g, node, GuestPtr<char>(keyword));
    return slot != 0 ? Load32(slot) : 0;
}

// Tears down the base part only: keyword, children and child array. The node's own block stays
// allocated, and DeleteNode decides whether to free it.
void DestructDefinitionNode(Guest& g, uint32_t node) {
    NodePtr n(node);
    n->vtable = kDefinitionNodeVtable;
    FreeTracked(g, n->keyword);
    for (int32_t i = 0; i < n->child_count; ++i) {
        const uint32_t child = Load32(n->children + 4 * uint32_t(i));
        // Slot 0 with flag 1 destroys the child and frees its block, so the whole subtree goes
        // recursively. This has to happen before the array holding the addresses is freed.
        if (child != 0) CallVirtual<uint32_t>(g, child, 0, 1u);
    }
    FreeTracked(g, n->children);
}
TITLE_FUNCTION_SYNTHETIC(DestructDefinitionNode);

namespace {

// Shared body of the deleting destructors. `owned` lists byte offsets of the pointers the class
// must free beyond the base part. The owner's child array is not touched.
uint32_t DeleteNode(Guest& g, uint32_t node, uint32_t flags, uint32_t vtable,
                    std::initializer_list<uint32_t> owned) {
    Store32(node, vtable);
    for (uint32_t offset : owned) FreeTracked(g, Load32(node + offset));
    DestructDefinitionNode(g, node);
    // Bit 0 asks for the block itself to be freed. It comes last because the steps before it still
    // read the node; the returned address is then only a number.
    if (flags & 1) FreeTracked(g, node);
    return node;
}

}  // namespace

// Defines one deleter per class and registers it at its guest address. The trailing arguments
// become the list of owned offsets, which may be empty.
#define KEL_DEFINITION_DELETER(address, name, vtable, ...)        \
    uint32_t name(Guest& g, uint32_t node, uint32_t flags) {      \
        return DeleteNode(g, node, flags, vtable, {__VA_ARGS__}); \
    }                                                             \
    TITLE_FUNCTION(address, name)

KEL_DEFINITION_DELETER(0x8210baa8, DeleteDefinitionNode, kDefinitionNodeVtable);
KEL_DEFINITION_DELETER(0x8210c700, DeleteDefinitionRootNode, kRootNodeVtable);
KEL_DEFINITION_DELETER(0x8210c760, DeleteFloatSetListNode, kFloatSetListVtable);
// Offset 24 is the name. The refs field at 28 points into the child array, which the base teardown
// frees, so it must not be listed.
KEL_DEFINITION_DELETER(0x8210c7c0, DeleteResourceGroupNode, kResourceGroupVtable, 24);
// Offset 36 is the separate array of cue addresses. Freeing it releases the array, not the cues it
// names.
KEL_DEFINITION_DELETER(0x8210c8e0, DeleteCueGroupNode, kCueGroupVtable, 24, 36);
KEL_DEFINITION_DELETER(0x8210c9c0, DeleteTextPropertyNode, kTextPropertyVtable, 24);
KEL_DEFINITION_DELETER(0x8210ca28, DeleteTextItemNode, kTextItemVtable, 24);
KEL_DEFINITION_DELETER(0x8210ca90, DeleteFloatSetNode, kFloatSetVtable, 24);
KEL_DEFINITION_DELETER(0x8210caf8, DeleteNamedLevelNode, kNamedLevelVtable, 24);
// Both texts are owned, at 24 and 28; the bound resource at 32 is only referenced.
KEL_DEFINITION_DELETER(0x8210cb60, DeleteResourceRefNode, kResourceRefVtable, 24, 28);
KEL_DEFINITION_DELETER(0x8210cbd0, DeleteVariationModeNode, kVariationModeVtable);
KEL_DEFINITION_DELETER(0x8210cc30, DeleteGroupLevelNode, kGroupLevelVtable, 24);
KEL_DEFINITION_DELETER(0x8210cc98, DeleteModeNameNode, kModeNameVtable, 24);
KEL_DEFINITION_DELETER(0x8210cd00, DeleteLevelNode, kLevelVtable);
KEL_DEFINITION_DELETER(0x8210cd60, DeleteIntValueNode, kIntValueVtable);
KEL_DEFINITION_DELETER(0x8210cdc0, DeleteIdPairNode, kIdPairVtable);
KEL_DEFINITION_DELETER(0x8210ce20, DeleteIntPairNode, kIntPairVtable);
KEL_DEFINITION_DELETER(0x8210ce80, DeleteCueNode, kCueVtable, 24);
KEL_DEFINITION_DELETER(0x8210cee8, DeleteCueVariationNode, kCueVariationVtable);
KEL_DEFINITION_DELETER(0x8210ba48, DeleteIntItemNode, kIntItemVtable);

#undef KEL_DEFINITION_DELETER

// Copies the source without leading and trailing tabs, line ends and spaces, cut to fit `size`
// bytes with the terminator. A size of 0 or less writes nothing at all.
void TrimCopy(Guest&, GuestPtr<char> destination, int32_t size, GuestPtr<char> source) {
    if (size <= 0) return;
    char* out = destination.get();
    const char* text = source.get();
    const size_t length = std::strlen(text);
    if (length == 0) {
        out[0] = 0;
        return;
    }
    auto blank = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    const char* start = text;
    const char* end = text + length - 1;
    while (blank(*start)) {
        // When start meets end and that character is blank too, the text holds only blanks and the
        // result is empty.
        if (start < end) {
            ++start;
        } else {
            out[0] = 0;
            return;
        }
    }
    while (blank(*end)) --end;
    // Counts the kept characters plus the terminator. For " ab " start is at 1 and end at 2, so n
    // is 3.
    int64_t n = (end - start) + 2;
    if (n > size) n = size;
    std::strncpy(out, start, size_t(n));
    // strncpy has copied n bytes, the last of them possibly a blank or a cut-off character, so
    // this write ends the text. With size 2, "ab" becomes "a".
    out[n - 1] = 0;
}
TITLE_FUNCTION_SYNTHETIC(TrimCopy);

// The image's virtual tables of the definition classes: deleting destructor,
// property step, resolve step.
namespace {

// These addresses must equal the ones under which the property steps are registered; 0x821095b8,
// for instance, is InfoPropertyStep.
constexpr uint32_t kStepAcceptInfo = 0x821095b8;
constexpr uint32_t kStepNameQuiet = 0x821097a8;
constexpr uint32_t kStepNameGroup = 0x82109990;
constexpr uint32_t kStepName = 0x8210a8d8;
constexpr uint32_t kResolveNothing = 0x82109750;
constexpr uint32_t kResolveChildren = 0x8210af38;
constexpr uint32_t kResolveTextItems = 0x82109b00;

// Expands to three table entries at byte offsets 0, 4 and 8, which are the slots 0, 1 and 2 that
// CallVirtual selects.
#define KEL_VTABLE(label, table, del, prop, resolve)                                            \
    DatumU32("definition vtable " label ": delete", table, del, DataOrigin::Chosen),            \
        DatumU32("definition vtable " label ": property", table + 4, prop, DataOrigin::Chosen), \
        DatumU32("definition vtable " label ": resolve", table + 8, resolve, DataOrigin::Chosen)

// A new class needs a row here as well as its keyword, its ClassInfo, its deleter and its property
// step.
constexpr TitleDatum kVtableData[] = {
    KEL_VTABLE("base", kDefinitionNodeVtable, 0x8210baa8, kStepAcceptInfo, kResolveChildren),
    KEL_VTABLE("root", kRootNodeVtable, 0x8210c700, kStepAcceptInfo, kResolveChildren),
    KEL_VTABLE("float set list", kFloatSetListVtable, 0x8210c760, kStepAcceptInfo, kResolveChildren),
    KEL_VTABLE("resource group", kResourceGroupVtable, 0x8210c7c0, kStepNameQuiet, 0x82109758),
    KEL_VTABLE("cue group", kCueGroupVtable, 0x8210c8e0, kStepNameGroup, 0x8210c950),
    KEL_VTABLE("text property", kTextPropertyVtable, 0x8210c9c0, kStepName, kResolveTextItems),
    KEL_VTABLE("text item", kTextItemVtable, 0x8210ca28, kStepName, kResolveNothing),
    KEL_VTABLE("float set", kFloatSetVtable, 0x8210ca90, 0x82109bb0, kResolveNothing),
    KEL_VTABLE("named level", kNamedLevelVtable, 0x8210caf8, 0x82109f60, kResolveChildren),
    KEL_VTABLE("resource", kResourceRefVtable, 0x8210cb60, 0x8210a0e0, kResolveNothing),
    KEL_VTABLE("variation mode", kVariationModeVtable, 0x8210cbd0, 0x8210a2b0, kResolveNothing),
    KEL_VTABLE("group level", kGroupLevelVtable, 0x8210cc30, 0x8210a538, 0x8210a6d8),
    KEL_VTABLE("mode name", kModeNameVtable, 0x8210cc98, kStepName, kResolveNothing),
    KEL_VTABLE("level", kLevelVtable, 0x8210cd00, 0x8210a968, kResolveChildren),
    KEL_VTABLE("int value", kIntValueVtable, 0x8210cd60, 0x8210aa28, kResolveNothing),
    KEL_VTABLE("id pair", kIdPairVtable, 0x8210cdc0, 0x8210af40, kResolveNothing),
    KEL_VTABLE("int pair", kIntPairVtable, 0x8210ce20, 0x8210ad70, kResolveNothing),
    KEL_VTABLE("cue", kCueVtable, 0x8210ce80, 0x8210b028, 0x8210b0f0),
    KEL_VTABLE("cue variation", kCueVariationVtable, 0x8210cee8, 0x8210b1f0, 0x8210b4f0),
    KEL_VTABLE("int item", kIntItemVtable, 0x8210ba48, 0x8210ac08, kResolveChildren),
};
#undef KEL_VTABLE
TITLE_DATA_TABLE(kVtableData);

}  // namespace

}  // namespace title
