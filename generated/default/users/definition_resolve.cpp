// Resolve steps of the definition classes, run once after loading, and the
// operations on resolved nodes: cue partition, variation choice, resource
// binding and the named-level lookup.

#include <mutex>
#include <set>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/game_file.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/users/cue_definition_data.h"
#include "generated/default/users/definition_node.h"
#include "generated/default/users/named_table.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_text.h"

namespace title {

using namespace cue_data;

namespace {

GuestPtr<char> Key(uint32_t address) { return GuestPtr<char>(address); }

}  // namespace

// Leaves the node as loaded and, unlike ResolveChildrenOnly, does not go on to its children.
void ResolveNothing(Guest&, uint32_t) {}
TITLE_FUNCTION(0x82109750, ResolveNothing);

void ResolveChildrenOnly(Guest& g, uint32_t node) { ResolveChildNodes(g, node); }
TITLE_FUNCTION(0x8210af38, ResolveChildrenOnly);

// BindResourceGroup later walks these children as an array of 4-byte node addresses, so the count
// and the first address must come from the same key.
void ResolveResourceGroup(Guest& g, uint32_t node) {
    GuestPtr<ResourceGroupNode> n(node);
    n->ref_count = CountChildNodes(g, node, Key(kKeyResourceRef));
    n->refs = FindFirstChildNode(g, node, Key(kKeyResourceRef));
    ResolveChildNodes(g, node);
}
TITLE_FUNCTION(0x82109758, ResolveResourceGroup);

// The child addresses of one kind lie side by side, so item i is at first + 4 * i. Three items are
// read at first + 8, first + 4 and first; with none, first is not read.
void ResolveTextItems(Guest& g, uint32_t node) {
    const uint32_t first = FindFirstChildNode(g, node, Key(kKeyTextItem));
    const int32_t count = CountChildNodes(g, node, Key(kKeyTextItem));
    for (int32_t i = count - 1; i >= 0; --i) {
        const uint32_t item = Load32(first + 4 * uint32_t(i));
        AssertMsg(g, GuestTextEquals(Load32(item + 24), kTextItemRequired), kTextItemMessage);
    }
    ResolveChildNodes(g, node);
}
TITLE_FUNCTION(0x82109b00, ResolveTextItems);

// Looks the text of the mode name child up in kModeNames and takes the value at the same index of
// kModeValues, so the two tables must stay in step. The first equal name wins.
void ResolveGroupLevel(Guest& g, uint32_t node) {
    GuestPtr<GroupLevelNode> n(node);
    const uint32_t mode_name = FirstChildOfKind(g, node, kKeyModeName);
    // A level block without its mode name is taken as mode 0, with a report.
    if (mode_name == 0) AssertMsg(g, 0, kMissingModeNameMessage);
    const uint32_t text = mode_name != 0 ? Load32(mode_name + 24) : 0;
    int32_t mode = 0;
    bool found = false;
    for (size_t i = 0; i < std::size(kModeNames); ++i) {
        if (GuestTextEquals(text, kModeNames[i])) {
            mode = kModeValues[i];
            found = true;
            break;
        }
    }
    n->mode = mode;
    // An unknown name leaves mode at 0 and is reported with its text. The test of mode_name keeps
    // a missing name, already reported above, from being reported twice.
    if (!found && mode_name != 0) AssertMsgValue(g, 0, kUnknownModeNameMessage, GuestPtr<char>(text));
    ResolveChildNodes(g, node);
}
TITLE_FUNCTION(0x8210a6d8, ResolveGroupLevel);

void ResolveCue(Guest& g, uint32_t node) {
    GuestPtr<CueNode> cue(node);
    const uint32_t mode_node = FirstChildOfKind(g, node, kKeyVariationMode);
    cue->mode_node = mode_node;
    cue->variations = FindFirstChildNode(g, node, Key(kKeyCueVariation));
    cue->variation_count = CountChildNodes(g, node, Key(kKeyCueVariation));
    const uint32_t option = FirstChildOfKind(g, node, kKeyOption);
    // A cue without its variation mode is reported once here and plays as an
    // empty one (modes 0 and 0); the checks below are of a mode that is there.
    int32_t selection = 0;
    int32_t repeat = 0;
    if (mode_node == 0) {
        AssertMsg(g, 0, kMissingModeNodeMessage);
    } else {
        GuestPtr<VariationModeNode> mode(mode_node);
        selection = mode->selection_mode;
        repeat = mode->repeat_mode;
        AssertMsg(g, selection == 0 || selection == 2 || selection == 3, kBadSelectionModeMessage);
        AssertMsg(g, repeat == 1 || repeat == 3, kBadRepeatModeMessage);
    }
    // PartitionCues reads this flag. A second variation, repeat mode 3 or an option child is
    // enough to set it; one variation with repeat mode 1 and no option leaves it as it was.
    if (cue->variation_count > 1 || repeat == 3 || option != 0) cue->sorted_last = 1;
    ResolveChildNodes(g, node);
}
TITLE_FUNCTION(0x8210b0f0, ResolveCue);

void ResolveCueVariation(Guest&, uint32_t node) {
    GuestPtr<CueVariationNode> n(node);
    const uint32_t owner = n->base.owner;
    n->group = owner != 0 ? Load32(owner + 4) : 0;
}
TITLE_FUNCTION(0x8210b4f0, ResolveCueVariation);

void ResolveCueGroup(Guest& g, uint32_t node) {
    GuestPtr<CueGroupNode> n(node);
    n->level_count = CountChildNodes(g, node, Key(kKeyGroupLevel));
    n->levels = FindFirstChildNode(g, node, Key(kKeyGroupLevel));
    n->cue_count = CountChildNodes(g, node, Key(kKeyCue));
    n->cues = PartitionCues(g, node);
    // PartitionCues returns 0 both for no cues and for a failed allocation; the count follows, so
    // that a walk over cues does not index from address 0.
    if (n->cues == 0) n->cue_count = 0;
    ResolveChildNodes(g, node);
}
TITLE_FUNCTION(0x8210c950, ResolveCueGroup);

// Builds a new array with the unflagged cues first and the sorted_last ones after them, each part
// in child order: A, B, C, D with B and D flagged come out as A, C, B, D. Flagged cues wait on a
// linked list until the pass is over, because their places are not known before. The array is left
// to the caller.
uint32_t PartitionCues(Guest& g, uint32_t group) {
    const int32_t count = CountChildNodes(g, group, Key(kKeyCue));
    const uint32_t first = FindFirstChildNode(g, group, Key(kKeyCue));
    if (count <= 0) return 0;
    // From 0x40000000 cues on the product would wrap (0x40000000 * 4 is 0 in 32 bits) and give a
    // block too small, so the largest size is asked for instead.
    const uint32_t bytes = uint32_t(count) >= 0x40000000u ? 0xFFFFFFFFu : uint32_t(count) * 4;
    const uint32_t array = AllocTracked(g, bytes);
    if (array == 0) return 0;
    uint32_t front = 0;
    uint32_t list_head = 0;
    uint32_t list_tail = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t cue = Load32(first + 4 * uint32_t(i));
        if (GuestPtr<CueNode>(cue)->sorted_last == 0) {
            Store32(array + 4 * front++, cue);
            continue;
        }
        // A link is 8 bytes: the cue address, then the address of the next link. Appending at the
        // tail keeps the child order.
        const uint32_t link = AllocTracked(g, 8);
        if (link == 0) continue;
        Store32(link, cue);
        Store32(link + 4, 0);
        if (list_tail != 0) {
            Store32(list_tail + 4, link);
        } else {
            list_head = link;
        }
        list_tail = link;
    }
    while (list_head != 0) {
        // The next address has to be read before the link is freed.
        const uint32_t next = Load32(list_head + 4);
        Store32(array + 4 * front++, Load32(list_head));
        FreeTracked(g, list_head);
        list_head = next;
    }
    // Cues whose link could not be allocated leave empty places at the end.
    for (; front < uint32_t(count); ++front) Store32(array + 4 * front, 0);
    return array;
}
TITLE_FUNCTION(0x82109880, PartitionCues);

namespace {

// Remainder of the draw: 17 with count 5 gives 17 - 5 * 3 = 2. A count of 0 would divide by zero;
// ChooseVariation turns such counts away first.
int32_t RandomBelow(int32_t count) {
    const int32_t r = crt::Rand();
    return r - count * (r / count);
}

}  // namespace

void ChooseVariation(Guest& g, uint32_t mode_node, int32_t count, GuestPtr<be<int32_t>> index,
                     GuestPtr<uint8_t> flag) {
    // A cue without its variation mode counts up like mode 0; its load reported it.
    const int32_t mode = mode_node != 0 ? int32_t(GuestPtr<VariationModeNode>(mode_node)->selection_mode) : 0;
    const int32_t old = *index;
    const bool random_mode = mode == 2 || mode == 3 || mode == 4 || (mode == 1 && old == -1);
    if (random_mode && count <= 0) {
        // Nothing to draw from: the index stays, and the cue plays no further.
        AssertMsg(g, 0, kNoVariationsToChooseMessage, count);
        *flag = 0;
        return;
    }
    switch (mode) {
        // In order: with three variations and an index of -1, calls give 0, 1, 2 with flags 1, 1,
        // 0, so the flag drops on the last one.
        case 0:
            *index = old + 1;
            *flag = old + 1 < count - 1 ? 1 : 0;
            break;
        case 1:
            *index = old == -1 ? RandomBelow(count) : old + 1;
            *flag = 1;
            break;
        case 2:
            *index = RandomBelow(count);
            *flag = 0;
            break;
        // Draws again until the result differs from the last index; modes 3 and 4 differ only in
        // the flag.
        case 3:
        case 4: {
            int32_t next = RandomBelow(count);
            // With one variation RandomBelow gives 0 each time, so the loop below would never end
            // once old is 0.
            if (count < 2) {
                // A different variation cannot be drawn from one: keep the only one.
                AssertMsg(g, 0, kSingleVariationRedrawMessage, mode, count);
            } else {
                while (next == old) next = RandomBelow(count);
            }
            *index = next;
            *flag = mode == 4 ? 1 : 0;
            break;
        }
        default:
            AssertMsg(g, 0, kUnknownSelectionModeMessage, mode);
            break;
    }
}
TITLE_FUNCTION(0x8210a3e8, ChooseVariation);

namespace {

// A sound the cue file names that is neither a loaded sound nor a file of the
// game folder (a streamed sound is played from its file): said once per name,
// as the title's own report is said once for all of them.
void ReportMissingSound(Guest& g, GuestPtr<char> name) {
    static std::mutex mutex;
    static std::set<std::string> said;
    const std::string text = name ? std::string(name.get()) : std::string();
    {
        // The lock covers the set alone, not the file access or the logging. The name goes in
        // before the file is looked for, so a name that proves to be a file is not opened again
        // either.
        std::lock_guard lock(mutex);
        if (!said.insert(text).second) return;
    }
    if (!text.empty()) {
        StackBuffer mode(g, 4);
        tern::memory::WriteGuestString(mode.address(), "rb", 4);
        if (const uint32_t stream = OpenGameFile(g, name, GuestPtr<char>(mode.address())); stream != 0) {
            crt::Fclose(stream);
            return;
        }
    }
    TERN_LOG_WARN("title",
                  "{}: names the sound \"{}\", which is neither loaded nor in the game folder; it stays "
                  "silent",
                  tern::GameFolderPath(GuestPtr<char>(kCueFilePath).get()), text);
}

}  // namespace

// With bind 0 the references are cleared; otherwise each name is looked up and the result stored,
// 0 included. Only the low byte of bind counts, so 0x100 unbinds.
void BindResourceGroup(Guest& g, uint32_t group, uint32_t bind) {
    GuestPtr<ResourceGroupNode> n(group);
    const int32_t count = n->ref_count;
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<ResourceRefNode> ref(Load32(n->refs + 4 * uint32_t(i)));
        if (!ref) continue;
        if (uint8_t(bind) == 0) {
            ref->resource = 0;
            ref->not_loaded = 0;
            continue;
        }
        // The byte at offset 1 of the block that r13 leads to is 1 for the length of the guest
        // lookup and 0 after it, found or not.
        const uint32_t thread_block = Load32(uint32_t(g.ctx.r13.u64));
        Store8(thread_block + 1, 1);
        const uint32_t resource =
            CallGuest<uint32_t>(g, kFindResourceKind4Entry, GuestPtr<char>(ref->resource_name));
        Store8(thread_block + 1, 0);
        ref->resource = resource;
        if (resource == 0) {
            AssertMsg(g, 0, kMissingResourceMessage, GuestPtr<char>(ref->resource_name));
            ReportMissingSound(g, GuestPtr<char>(ref->resource_name));
        } else if (Load32(resource + 280) == 0) {
            ref->not_loaded = 1;
        }
    }
}
TITLE_FUNCTION(0x8210c828, BindResourceGroup);

// Linear search by text among the named level children of float_set_list. The first equal name
// wins; a null name or no match gives 0.
uint32_t FindNamedLevelNode(Guest& g, GuestPtr<NamedTable> table, GuestPtr<char> name) {
    if (!name) return 0;
    const uint32_t list = table->float_set_list;
    const uint32_t first = FindFirstChildNode(g, list, Key(kKeyNamedLevel));
    const int32_t count = CountChildNodes(g, list, Key(kKeyNamedLevel));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t node = Load32(first + 4 * uint32_t(i));
        if (GuestTextEquals(Load32(node + 24), name.address())) return node;
    }
    return 0;
}
TITLE_FUNCTION(0x8210b998, FindNamedLevelNode);

}  // namespace title
