// Sound cues: loading the definition file and playing the started cues.

#include "generated/default/users/sound_cue.h"

#include <fmt/format.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/core/xml_reader.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/sound/sound_resource.h"
#include "generated/default/title_data.h"
#include "generated/default/users/cue_definition_data.h"
#include "generated/default/users/definition_node.h"
#include "generated/default/users/sound_streams.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"

namespace title {

using namespace cue_data;

namespace {

// The pointer goes straight into guest memory, so the C string functions can search the title's
// own separator and terminator texts where they lie.
char* HostText(uint32_t address) { return reinterpret_cast<char*>(GuestToHost(address)); }

// After parsing: resolve the tree once and index its top-level ranges.
void FinishDefinitionTree(Guest& g, NamedTablePtr table) {
    const uint32_t root = table->root;
    CallVirtual(g, root, 2);
    // Each count goes with the address of the first matching child's slot. Later code reads entry
    // i at that address plus 4 * i, so an index is valid only from 0 to count - 1.
    table->resource_group_count = CountChildNodes(g, root, GuestPtr<char>(kKeyResourceGroup));
    table->resource_groups = FindFirstChildNode(g, root, GuestPtr<char>(kKeyResourceGroup));
    table->cue_group_count = CountChildNodes(g, root, GuestPtr<char>(kKeyCueGroup));
    table->cue_groups = FindFirstChildNode(g, root, GuestPtr<char>(kKeyCueGroup));
    const uint32_t list = FirstChildOfKind(g, root, kKeyFloatSetList);
    table->float_set_list = list;
    // Without a list node both the address and the count are 0, so the pair still agrees.
    table->float_sets = list != 0 ? FindFirstChildNode(g, list, GuestPtr<char>(kKeyFloatSet)) : 0;
    table->float_set_count = list != 0 ? CountChildNodes(g, list, GuestPtr<char>(kKeyFloatSet)) : 0;
}

enum class LineKind { Skip, Close, Property, Block };

// The order of the tests decides mixed lines: a "//" line that holds the separator is still
// skipped, and a line that starts with "}" closes whatever follows it. Whatever is left counts as
// a block's name, a lone "{" included, which is why the reader consumes the bracket line itself.
LineKind Classify(const char* line) {
    if (line[0] == 0 || (line[0] == '/' && line[1] == '/')) return LineKind::Skip;
    if (line[0] == '}') return LineKind::Close;
    if (std::strstr(line, HostText(kPropertySeparator)) != nullptr) return LineKind::Property;
    return LineKind::Block;
}

// Whether a line is a block's opening bracket.
bool OpensBlock(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    return *line == '{';
}

}  // namespace

// Reads the text form in one pass. `current` is the node of the innermost open block: a block line
// makes a child and moves down to it, a close moves up to the owner, and a property is handed to
// the node. Blocks whose node cannot be made are passed over with everything inside them.
void ReadDefinitionFile(Guest& g, NamedTablePtr table, GuestPtr<char> path) {
    StackBuffer blob_buffer(g, sizeof(FileBlob));
    StackBuffer line_buffer(g, kDefinitionLineSize);
    StackBuffer trimmed_buffer(g, kDefinitionLineSize);
    auto blob = blob_buffer.As<FileBlob>();
    auto line = line_buffer.As<char>();
    auto trimmed = trimmed_buffer.As<char>();

    LoadFileBlob(g, blob, path);
    AssertMsg(g, blob->data != 0, kNoDefinitionFileMessage, path);
    uint32_t current = table->root;
    // With no root there is no node to attach anything to. The blob is loaded by now, so this way
    // out has to free it as well.
    if (current == 0) {
        FreeFileBlob(g, blob);
        return;
    }
    int32_t skip_depth = 0;  // > 0 while the lines of a block that could not be made are passed over
    std::string refused;     // the first block that could not be made
    uint32_t refused_count = 0;
    uint32_t line_number = 0;
    uint32_t stray_close_line = 0;  // the first "}" with no block open, or block without its "{"
    // Every read goes through here, the bracket lines and the rest of long properties included, so
    // line_number stays that of the line last read.
    auto next_line = [&] {
        ++line_number;
        return ReadBlobLine(g, blob, line, kDefinitionLineSize) != 0;
    };
    while (next_line()) {
        TrimCopy(g, trimmed, int32_t(kDefinitionLineSize), line);
        char* text = trimmed.get();
        const LineKind kind = Classify(text);
        // While skipping, only nesting matters. For a refused block that holds one inner block,
        // the depth goes 1, 2 at the inner name, 1 at the inner close and 0 at its own close,
        // after which lines count again.
        if (skip_depth > 0) {
            if (kind == LineKind::Close) --skip_depth;
            if (kind == LineKind::Block) {
                ++skip_depth;
                // The bracket line is consumed here; left to the loop it would be classed as a
                // block and raise the depth a second time.
                next_line();
            }
            continue;
        }
        switch (kind) {
            case LineKind::Skip:
                break;
            case LineKind::Close: {
                // Only the top of the tree has no owner, so an extra close leaves `current` where
                // it is instead of making it null. The first such line is kept for the message; 0
                // can mean "none" because line numbers start at 1.
                const uint32_t owner = GuestPtr<DefinitionNode>(current)->owner;
                if (owner != 0) {
                    current = owner;
                } else if (stray_close_line == 0) {
                    // A block's own line damaged: its close has no block to end.
                    stray_close_line = line_number;
                }
                break;
            }
            case LineKind::Property: {
                char* separator = std::strstr(text, HostText(kPropertySeparator));
                // Measured before the separator is overwritten with a terminator, which would
                // shorten the text. With the separator at 4, a 12-character line puts the value at
                // 7, while a 6-character line puts it at 6, on the terminator, and so gives an
                // empty value.
                const size_t length = std::strlen(text);
                // The value begins 3 characters after the separator, but never past the line's end.
                const size_t value_at = std::min(size_t(separator - text) + 3, length);
                char* value = text + value_at;
                *separator = 0;
                // A value whose terminator is on a later line keeps only the text of its first
                // line: the following lines are read and dropped up to the one that holds the
                // terminator, or to the end of the file.
                if (char* end = std::strstr(value, HostText(kPropertyTerminator)); end != nullptr) {
                    *end = 0;
                } else {
                    while (next_line() && std::strstr(line.get(), HostText(kPropertyTerminator)) == nullptr) {
                    }
                }
                // Key and value are now two strings inside the same guest buffer, so the value's
                // guest address is the key's plus the host distance between them. The next trimmed
                // line overwrites both.
                const uint32_t key_address = trimmed.address();
                const uint32_t value_address = trimmed.address() + uint32_t(value - text);
                CallVirtual(g, current, 1, GuestPtr<char>(key_address), GuestPtr<char>(value_address));
                break;
            }
            case LineKind::Block: {
                next_line();  // the opening bracket
                if (stray_close_line == 0 && !OpensBlock(line.get())) stray_close_line = line_number;
                const uint32_t child = CreateDefinitionNode(g, current, trimmed);
                if (child != 0) {
                    current = child;
                } else {
                    // The message names the first refused block, while the count takes in each one
                    // refused outside a skipped block. Blocks nested in a refused one are not
                    // counted.
                    if (refused_count++ == 0) refused = text;
                    skip_depth = 1;
                }
                break;
            }
        }
    }
    // What the title passes over quietly, said once for the file: its
    // definitions are what every later lookup by name depends on.
    const std::string file = path ? path.get() : "";
    const std::string passed_over =
        refused_count == 0 ? std::string()
                           : fmt::format("{} block{} not understood (the first: \"{}\") and passed over",
                                         refused_count, refused_count == 1 ? "" : "s", refused);
    // One message at most is given for a file, the gravest first. A file that ends inside a block
    // also mentions the refused blocks; a stray bracket line is named only when neither of the
    // other two happened.
    if (current != table->root || skip_depth > 0)
        tern::NameDamagedFile("title", file,
                              tern::CutShortAt(uint32_t(blob->size)) +
                                  ", inside a block; the definitions read so far are used" +
                                  (passed_over.empty() ? std::string() : "; also " + passed_over));
    else if (refused_count != 0)
        tern::NameDamagedFile("title", file, passed_over);
    else if (stray_close_line != 0)
        tern::NameDamagedFile(
            "title", file,
            "line " + std::to_string(stray_close_line) +
                " is not where a block opens or closes (a line is damaged); the definitions "
                "around it may sit in the wrong block");
    // Runs for damaged files too, so the table's counts and addresses always match the nodes that
    // were made.
    FinishDefinitionTree(g, table);
    FreeFileBlob(g, blob);
}
TITLE_FUNCTION(0x8210cf48, ReadDefinitionFile);

// The XML form: three handlers share one state record on the loader's stack.
namespace {

// `current` is the node that attributes and new child elements go to. Both depths change with each
// start and end tag while skipping; otherwise only `depth` does.
struct XmlDefinitionState {
    be<uint32_t> current;
    be<int32_t> depth;       // elements open, the outermost (the root) included
    be<int32_t> skip_depth;  // > 0 inside an element whose node could not be made
};
static_assert(sizeof(XmlDefinitionState) == 12);

// The vtable word comes first, as virtual calls expect. `state` is the guest address of the
// record, which the three handlers do not own.
struct XmlDefinitionHandler {
    be<uint32_t> vtable;
    be<uint32_t> state;
};
static_assert(sizeof(XmlDefinitionHandler) == 8);

GuestPtr<XmlDefinitionState> StateOf(GuestPtr<XmlDefinitionHandler> handler) {
    return GuestPtr<XmlDefinitionState>(handler->state);
}

}  // namespace

// Opens an element. The outermost one makes no node, since the table's root already stands for it;
// an element at depth 2 becomes a child of the root, and so on down.
void XmlDefinitionStart(Guest& g, GuestPtr<XmlDefinitionHandler> handler, GuestPtr<char> name) {
    auto state = StateOf(handler);
    // Counted before the skip test, because the end handler lowers it for skipped elements as
    // well.
    state->depth = state->depth + 1;
    if (state->skip_depth > 0) {
        state->skip_depth = state->skip_depth + 1;
        return;
    }
    if (state->depth == 1) return;  // the outermost element is the root itself
    const uint32_t child = CreateDefinitionNode(g, state->current, name);
    if (child != 0) {
        state->current = child;
    } else {
        // The 1 stands for the refused element itself. `current` has not moved, so its end tag
        // must only bring this back to 0.
        state->skip_depth = 1;
    }
}
TITLE_FUNCTION_SYNTHETIC(XmlDefinitionStart);

// Gives the pair to the open node through the same virtual slot that the text reader uses.
// Attributes of the outermost element reach the root, where `current` starts.
void XmlDefinitionAttribute(Guest& g, GuestPtr<XmlDefinitionHandler> handler, GuestPtr<char> key,
                            GuestPtr<char> value) {
    auto state = StateOf(handler);
    if (state->skip_depth > 0) return;
    CallVirtual(g, state->current, 1, key, value);
}
TITLE_FUNCTION_SYNTHETIC(XmlDefinitionAttribute);

void XmlDefinitionEnd(Guest&, GuestPtr<XmlDefinitionHandler> handler) {
    auto state = StateOf(handler);
    state->depth = state->depth - 1;
    // This also takes the end of the refused element itself, which never became `current`;
    // climbing to the owner here would leave the parent too early.
    if (state->skip_depth > 0) {
        state->skip_depth = state->skip_depth - 1;
        return;
    }
    // The depth is already lowered, so 1 or more means that the closed element was not the
    // outermost. Closing a depth 2 element goes from 2 to 1 and climbs to the root; closing the
    // outermost gives 0 and `current` stays.
    if (state->depth >= 1) {
        const uint32_t owner = GuestPtr<DefinitionNode>(state->current)->owner;
        if (owner != 0) state->current = owner;
    }
}
TITLE_FUNCTION_SYNTHETIC(XmlDefinitionEnd);

namespace {
// Each handler has a table of two words, the delete function and then the handling function. The
// delete function is shared by all three, and ReadDefinitionXml calls it through slot 0.
const TitleDatum kXmlDefinitionData[] = {
    DatumU32("XML definition start handler vtable: delete", kXmlDefinitionStartVtable,
             GuestAddressOf<&XmlHandlerDelete>(), DataOrigin::Chosen),
    DatumU32("XML definition start handler vtable: handle", kXmlDefinitionStartVtable + 4,
             GuestAddressOf<&XmlDefinitionStart>(), DataOrigin::Chosen),
    DatumU32("XML definition attribute handler vtable: delete", kXmlDefinitionAttributeVtable,
             GuestAddressOf<&XmlHandlerDelete>(), DataOrigin::Chosen),
    DatumU32("XML definition attribute handler vtable: handle", kXmlDefinitionAttributeVtable + 4,
             GuestAddressOf<&XmlDefinitionAttribute>(), DataOrigin::Chosen),
    DatumU32("XML definition end handler vtable: delete", kXmlDefinitionEndVtable,
             GuestAddressOf<&XmlHandlerDelete>(), DataOrigin::Chosen),
    DatumU32("XML definition end handler vtable: handle", kXmlDefinitionEndVtable + 4,
             GuestAddressOf<&XmlDefinitionEnd>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kXmlDefinitionData);
}  // namespace

// Reads the XML form into the same tree as ReadDefinitionFile and ends with the same indexing
// step, so users of the table need not know which form was read.
void ReadDefinitionXml(Guest& g, NamedTablePtr table, GuestPtr<char> path) {
    // Two guest words filled by the load: the size at offset 0 and the address of the data at
    // offset 4.
    StackBuffer words(g, 8);
    auto size = words.As<be<uint32_t>>();
    auto data = GuestPtr<be<uint32_t>>(words.address() + 4);
    const int32_t loaded = LoadFile(g, path, size, data, 1, GuestPtr<TitleHeap>(), GuestPtr<uint8_t>(), 1, 0);
    AssertMsg(g, loaded == kLoadOk, kNoDefinitionFileMessage, path);
    if (table->root == 0) {
        if (loaded == kLoadOk) FreeTracked(g, *data);
        return;
    }
    // A failed load skips only the parsing. The indexing below still runs, over whatever the root
    // holds by then.
    if (loaded == kLoadOk) {
        StackBuffer state_buffer(g, sizeof(XmlDefinitionState));
        StackBuffer reader_buffer(g, sizeof(XmlReader));
        auto state = state_buffer.As<XmlDefinitionState>();
        state->current = table->root;
        auto reader = reader_buffer.As<XmlReader>();
        const uint32_t vtables[3] = {kXmlDefinitionStartVtable, kXmlDefinitionAttributeVtable,
                                     kXmlDefinitionEndVtable};
        uint32_t handlers[3] = {};
        for (int i = 0; i < 3; ++i) {
            handlers[i] = AllocTracked(g, sizeof(XmlDefinitionHandler));
            // A handler that could not be allocated stays 0, both in the reader's field and in the
            // delete loop, which passes over it.
            if (handlers[i] == 0) continue;
            GuestPtr<XmlDefinitionHandler> h(handlers[i]);
            h->vtable = vtables[i];
            h->state = state.address();
        }
        reader->start = handlers[0];
        reader->attribute = handlers[1];
        reader->text = 0u;
        reader->end = handlers[2];
        XmlReadFile(g, reader, GuestPtr<char>(*data), *size, path);
        // The reader and the handlers refer to each other's guest memory until the reading is
        // over, so the handlers and the file data are let go only afterwards.
        for (uint32_t h : handlers) {
            if (h != 0) CallVirtual(g, h, 0, 1u);
        }
        FreeTracked(g, *data);
    }
    FinishDefinitionTree(g, table);
}
TITLE_FUNCTION_SYNTHETIC(ReadDefinitionXml);

// Reads the definitions, turns the title's language into the number that picks variations, and
// makes the stream objects that cues play on.
void LoadSoundCues(Guest& g, NamedTablePtr table, GuestPtr<char> path) {
    ReadDefinitionFile(g, table, path);
    table->reserved = 0;
    const int32_t language = CallGuest<int32_t>(g, kGetTitleLanguageEntry);
    // Holds the guest address of a float, not its value, which is loaded once after the switch. A
    // language outside 0 to 5 keeps this default.
    uint32_t selection = kSelectionOther;
    switch (language) {
        case 0:
            selection = kFloatZero;
            break;
        // Language 1 is reported by the assert and then takes the same number as language 0.
        case 1:
            Assert(g, 0);
            selection = kFloatZero;
            break;
        case 2:
            selection = kSelectionLanguage2;
            break;
        case 3:
            selection = kSelectionLanguage3;
            break;
        case 4:
            selection = kSelectionLanguage4;
            break;
        case 5:
            selection = kSelectionLanguage5;
            break;
        default:
            break;
    }
    // StartNextVariation compares this number with each variation's low and high bounds when the
    // repeat mode is 3, so there the language decides which variation plays.
    table->scale = LoadF32(selection);
    for (uint32_t i = 0; i < kSoundStreamSlotCount; ++i) {
        // A slot that already has a stream keeps it, so loading cues again makes no second set.
        if (Load32(SoundStreamSlot(i)) != 0) continue;
        GuestPtr<StreamedSound> stream(AllocTracked(g, sizeof(StreamedSound)));
        if (stream) ConstructStreamedSound(g, stream, GuestPtr<char>(kStreamName), 1);
        // A failed allocation stores 0. The users of the slots test for that, so the title goes on
        // with fewer streams.
        Store32(SoundStreamSlot(i), stream.address());
    }
}
TITLE_FUNCTION(0x8210d198, LoadSoundCues);

// Binds one resource group by its index, passing `bind` through unchanged. Nothing happens once a
// quit is requested, and a bad index is reported and then ignored.
void InvokeTableEntry(Guest& g, NamedTablePtr table, int32_t index, uint32_t bind) {
    if (CallGuest<uint8_t>(g, kIsQuitRequestedEntry) != 0) return;
    const bool valid = index >= 0 && index < table->resource_group_count;
    AssertMsg(g, valid, kBadSoundGroupMessage, index);
    if (!valid) return;
    BindResourceGroup(g, Load32(table->resource_groups + 4 * uint32_t(index)), bind);
}
TITLE_FUNCTION(0x8210d298, InvokeTableEntry);

namespace {
// A sound id of the cue file that names no sound: said once per id, since the
// cue that holds it stays silent every time it is played.
void WarnUnknownSoundId(int32_t group, int32_t resource, int32_t groups, int32_t sounds) {
    // Both statics outlive the call, so an id stays known for the whole run. The mutex covers only
    // the insertion; the message is built after it is released.
    static std::mutex mutex;
    static std::set<std::pair<int32_t, int32_t>> said;
    {
        std::lock_guard lock(mutex);
        // The insertion fails for a pair said before. The key is the pair, so one bad group asked
        // for with two sound numbers gives two messages.
        if (!said.emplace(group, resource).second) return;
    }
    const char* file = GuestPtr<char>(kCueFilePath).get();
    // A negative count is the caller's mark that the group itself was out of range; a count read
    // from a group that exists goes to the other message.
    if (sounds < 0)
        tern::NameDamagedFile(
            "title", file,
            fmt::format("a cue names sound group {}, of {} groups; that cue stays silent", group, groups));
    else
        tern::NameDamagedFile(
            "title", file,
            fmt::format("a cue names sound {} of group {}, which holds {}; that cue stays silent", resource,
                        group, sounds));
}
}  // namespace

// Gives the guest address of the resource's reference node, or 0 when either number is out of
// range. Both checks report and then return, so callers must handle 0.
uint32_t GetGroupResourceRef(Guest& g, NamedTablePtr table, int32_t group, int32_t resource) {
    const bool valid_group = group >= 0 && group < table->resource_group_count;
    AssertMsg(g, valid_group, kBadSoundGroupMessage, group);
    if (!valid_group) {
        WarnUnknownSoundId(group, resource, table->resource_group_count, -1);
        return 0;
    }
    GuestPtr<ResourceGroupNode> node(Load32(table->resource_groups + 4 * uint32_t(group)));
    const bool valid_resource = resource >= 0 && resource < node->ref_count;
    Assert(g, valid_resource);
    if (!valid_resource) {
        WarnUnknownSoundId(group, resource, table->resource_group_count, node->ref_count);
        return 0;
    }
    return Load32(node->refs + 4 * uint32_t(resource));
}
TITLE_FUNCTION(0x8210d308, GetGroupResourceRef);

namespace {

// The level product of the named-level chain that starts at a group level's
// mode name. A chain that names a level already passed would never end: it is
// cut after as many steps as there are named levels.
float LevelChainFactor(Guest& g, NamedTablePtr table, uint32_t group_level) {
    // Starts at 1, so a group level without a mode name leaves the gain unchanged. A chain through
    // levels 0.5 and 0.8 gives 0.4.
    float m = 1.0f;
    uint32_t mode_name = FirstChildOfKind(g, group_level, kKeyModeName);
    // The word at offset 24 of a mode-name node is used as the address of its text; 0 ends the
    // chain.
    uint32_t name = mode_name != 0 ? Load32(mode_name + 24) : 0;
    const int32_t limit = CountChildNodes(g, table->float_set_list, GuestPtr<char>(kKeyNamedLevel));
    int32_t steps = 0;
    while (name != 0 && !GuestTextEquals(name, kLevelChainStop)) {
        const uint32_t level = FindNamedLevelNode(g, table, GuestPtr<char>(name));
        // A name without a matching level ends the chain, and the product so far stands.
        if (level == 0) break;
        // With 3 named levels, steps 1 to 3 multiply and a 4th is cut, since it must repeat a
        // level. The product of the steps already taken is still returned.
        if (++steps > limit) {
            AssertMsg(g, 0, kLevelChainLoopMessage, GuestPtr<char>(name));
            break;
        }
        m = float(GuestPtr<NamedLevelNode>(level)->level) * m;
        mode_name = FirstChildOfKind(g, level, kKeyModeName);
        name = mode_name != 0 ? Load32(mode_name + 24) : 0;
    }
    return m;
}

// The stream a streamed item plays on: the playing stream of its group, else
// the first idle one; 0 when all are busy.
uint32_t StreamForItem(Guest& g, uint32_t stream_group) {
    // Group 0 means that the item belongs to no group, so it goes straight to the idle streams.
    if (stream_group != 0) {
        for (uint32_t i = 0; i < kSoundStreamSlotCount; ++i) {
            GuestPtr<StreamedSound> stream(Load32(SoundStreamSlot(i)));
            // Reusing the group's playing stream means that a new sound of the group takes the
            // place of the old one instead of using up a second stream.
            if (stream && IsStreamedSoundPlaying(g, stream) && uint32_t(stream->id) == stream_group)
                return stream.address();
        }
    }
    for (uint32_t i = 0; i < kSoundStreamSlotCount; ++i) {
        GuestPtr<StreamedSound> stream(Load32(SoundStreamSlot(i)));
        if (stream && !IsStreamedSoundPlaying(g, stream)) return stream.address();
    }
    return 0;
}

// Starts one item's sound, on a stream when the resource is not loaded or has to loop, otherwise
// on a voice from its loaded buffer. The early returns start nothing, and the caller counts the
// item as fired all the same.
void StartItemSound(Guest& g, GuestPtr<CueItem> item, NamedTablePtr table, uint32_t int_item,
                    uint32_t positioned, const float vector[4], uint32_t value) {
    const uint32_t pair = FirstChildOfKind(g, int_item, kKeyIdPair);
    if (pair == 0) {
        AssertMsg(g, 0, kItemIncompleteMessage);
        return;
    }
    GuestPtr<IdPairNode> id(pair);
    // The node keeps the reference once it is found, so later plays skip the lookup. A failed
    // lookup stores 0 and is tried again at each play, hence the once-per-id warning.
    uint32_t ref = id->ref;
    if (ref == 0) {
        ref = GetGroupResourceRef(g, table, id->group, id->index);
        id->ref = ref;
    }
    if (ref == 0) return;  // no such resource: nothing to start
    GuestPtr<ResourceRefNode> resource(ref);

    const uint32_t level_node = item->level_node;
    float gain = 1.0f;
    // The gain is the product of the item's level, its group's level and the named chain: 0.5, 0.8
    // and 0.5 give 0.2. A level node without an owner plays at 1, and its own level is not read.
    const uint32_t owner = GuestPtr<DefinitionNode>(level_node)->owner;
    if (owner != 0) {
        gain = float(GuestPtr<LevelNode>(level_node)->level) * float(GuestPtr<GroupLevelNode>(owner)->level);
        gain = LevelChainFactor(g, table, owner) * gain;
    }

    const int32_t loop_value = GuestPtr<IntValueNode>(int_item)->value;
    if (resource->not_loaded != 0 || loop_value > 0) {
        const uint32_t stream = StreamForItem(g, item->stream_group);
        if (stream == 0) {
            AssertMsgValue(g, 0, kNoFreeStreamMessage);
            return;
        }
        PlayStreamedSound(g, GuestPtr<StreamedSound>(stream), GuestPtr<char>(resource->resource_name),
                          loop_value > 0);
        // Streamed sounds do not get the cue's vector: this fixed one is passed whatever the
        // caller gave.
        StackBuffer at_rest(g, 16);
        auto v = at_rest.As<be<float>>();
        v[0] = LoadF32(kFloatZero);
        v[1] = LoadF32(kFloatZero);
        v[2] = LoadF32(kFloatZero);
        v[3] = LoadF32(kFloatOne);
        CallVirtual(g, stream, 1, 0u, v, int32_t(item->mode), uint32_t(item->stream_group), gain, 1.0f);
        return;
    }
    if (resource->resource == 0) return;
    StackBuffer vector_buffer(g, 16);
    auto v = vector_buffer.As<be<float>>();
    // The callee takes a guest address, so the host floats are copied into big-endian guest memory
    // first.
    for (int i = 0; i < 4; ++i) v[i] = vector[i];
    PlaySoundOnVoice(g, GuestPtr<SoundResource>(resource->resource)->sound_buffer, 4, positioned, v,
                     uint32_t(int32_t(item->mode)), value, gain, false);
}

}  // namespace

// Advances one item by `ms` and starts its sound in the update during which its delay is reached.
// The `fired` mark tells UpdateCueInstance that the item is done.
void RunCueItem(Guest& g, GuestPtr<CueItem> item, int32_t ms, NamedTablePtr table, uint32_t positioned,
                float x, float y, float z, float w, uint32_t value) {
    const uint32_t level_node = item->level_node;
    const int32_t elapsed = item->elapsed;
    const int32_t items = CountChildNodes(g, level_node, GuestPtr<char>(kKeyIntItem));
    // Another count is only reported; the first child of the kind is the one used.
    AssertMsg(g, items == 1, kLevelItemMessage);
    const uint32_t int_item = FirstChildOfKind(g, level_node, kKeyIntItem);
    const uint32_t delay_node = int_item != 0 ? FirstChildOfKind(g, int_item, kKeyIntValue) : 0;
    if (delay_node == 0) {
        // Nothing can be played from an incomplete item: it counts as fired.
        if (int_item != 0) AssertMsg(g, 0, kItemIncompleteMessage);
        item->fired = 1;
    } else {
        const int64_t delay = GuestPtr<IntValueNode>(delay_node)->value;
        // The window excludes its start and includes its end, so consecutive updates neither miss
        // a delay nor meet it twice. Items start at -1: with 16 ms the first window runs from 0 to
        // 15 and a delay of 0 fires at once, and the next runs from 16 to 31, where a delay of 20
        // fires. The sums are 64-bit so that they cannot overflow.
        if (int64_t(elapsed) < delay && delay <= int64_t(elapsed) + ms) {
            const float vector[4] = {x, y, z, w};
            StartItemSound(g, item, table, int_item, positioned, vector, value);
            item->fired = 1;
        }
    }
    // Held at the largest value rather than wrapping: a negative time would open the window again
    // and fire the item a second time.
    item->elapsed = int32_t(int64_t(elapsed) + ms > INT32_MAX ? INT32_MAX : int64_t(elapsed) + ms);
}
TITLE_FUNCTION(0x8210d388, RunCueItem);

namespace {

// Chooses the next variation and makes its items; false when the instance ends.
bool StartNextVariation(Guest& g, GuestPtr<CueInstance> instance, NamedTablePtr table) {
    const uint32_t cue_address = instance->cue;
    if (cue_address == 0) return false;
    GuestPtr<CueNode> cue(cue_address);
    const uint32_t mode_node = FirstChildOfKind(g, cue_address, kKeyVariationMode);
    const int32_t n = cue->variation_count;
    if (n <= 0) {
        instance->cue = 0;
        return false;
    }
    StackBuffer flag_buffer(g, 4);
    auto flag = flag_buffer.As<uint8_t>();
    *flag = 0;
    // Writes the chosen index straight into the instance and sets `flag`, which at the end decides
    // whether the instance keeps its cue for another round.
    ChooseVariation(g, mode_node, n,
                    GuestPtr<be<int32_t>>(instance.address() + offsetof(CueInstance, variation)), flag);
    // Repeat mode 3 replaces that choice with the first variation whose bounds, both inclusive,
    // hold the table's number: for 2, bounds 0 to 1 fail and 2 to 3 match. If none match, the
    // index chosen above stays.
    if (mode_node != 0 && GuestPtr<VariationModeNode>(mode_node)->repeat_mode == 3) {
        const float selection = table->scale;
        for (int32_t i = 0; i < n; ++i) {
            GuestPtr<CueVariationNode> v(Load32(cue->variations + 4 * uint32_t(i)));
            if (v && selection >= float(v->low) && selection <= float(v->high)) {
                instance->variation = i;
                break;
            }
        }
    }
    const int32_t index = instance->variation;
    if (index < 0 || index >= n) {
        // An unknown mode, or a count-up past the last variation: nothing left to play.
        AssertMsg(g, 0, kVariationOutOfRangeMessage, index, n);
        instance->cue = 0;
        return false;
    }
    GuestPtr<CueVariationNode> variation(Load32(cue->variations + 4 * uint32_t(index)));
    Assert(g, variation.address() != 0);
    if (!variation) {
        instance->cue = 0;
        return false;
    }
    const int32_t level_index = variation->level_index;
    GuestPtr<CueGroupNode> group(variation->group);
    const bool level_valid = group && level_index >= 0 && level_index < group->level_count;
    Assert(g, level_valid);
    if (!level_valid) {
        instance->cue = 0;
        return false;
    }
    const uint32_t group_level = Load32(group->levels + 4 * uint32_t(level_index));
    instance->group_level = group_level;
    instance->mode = GuestPtr<GroupLevelNode>(group_level)->mode;

    const int32_t count = CountChildNodes(g, group_level, GuestPtr<char>(kKeyLevel));
    // Counts above 0xccccccc ask for 0xFFFFFFFF bytes instead of a product that could wrap round
    // to a block too small for the loop below.
    const uint32_t bytes = uint32_t(count) > 0xccccccc ? 0xFFFFFFFFu : uint32_t(count) * sizeof(CueItem);
    const uint32_t array = count > 0 ? AllocTracked(g, bytes) : 0;
    // No levels or no memory gives an instance without items, which the next update treats as
    // finished and moves on from.
    if (array == 0) {
        instance->item_count = 0;
        instance->items = 0;
    } else {
        const uint32_t first = FindFirstChildNode(g, group_level, GuestPtr<char>(kKeyLevel));
        for (int32_t i = 0; i < count; ++i) {
            GuestPtr<CueItem> item(array + sizeof(CueItem) * uint32_t(i));
            std::memset(item.get(), 0, sizeof(CueItem));
            item->level_node = Load32(first + 4 * uint32_t(i));
            // One below zero, because RunCueItem fires only for delays greater than the elapsed
            // time; starting at 0 would miss a delay of 0.
            item->elapsed = -1;
            item->mode = instance->mode;
            item->stream_group = instance->stream_group;
        }
        instance->item_count = count;
        instance->items = array;
    }
    // Clearing the cue does not stop the items just made. They play out, and the next call finds
    // no cue and ends the instance.
    if (*flag == 0) instance->cue = 0;
    return true;
}

}  // namespace

// Moves an instance on by one frame; false means that it has ended and the caller must unlink and
// free it. An instance without items counts as finished, so it asks for a variation at once.
bool UpdateCueInstance(Guest& g, GuestPtr<CueInstance> instance, float frame_time, NamedTablePtr table) {
    bool finished = true;
    for (int32_t i = 0; i < instance->item_count; ++i) {
        if (GuestPtr<CueItem>(instance->items + sizeof(CueItem) * uint32_t(i))->fired == 0) finished = false;
    }
    if (finished) {
        FreeTracked(g, instance->items);
        // Cleared before the next variation is chosen, since that can fail and would otherwise
        // leave the address of freed items behind.
        instance->item_count = 0;
        instance->items = 0;
        if (!StartNextVariation(g, instance, table)) return false;
    }
    const int32_t ms = SaturateToInt32(double(frame_time * LoadF32(kMillisecondsPerSecond)));
    float vector[4] = {LoadF32(kFloatZero), LoadF32(kFloatZero), LoadF32(kFloatZero), LoadF32(kFloatOne)};
    uint32_t positioned = 0;
    uint32_t value = 0;
    // An instance that is not positioned passes the default vector and a value of 0.
    if (instance->positioned != 0) {
        positioned = instance->positioned;
        for (int i = 0; i < 4; ++i) vector[i] = instance->vector[i];
        value = instance->value;
    }
    // Items made a moment ago run in this same call, so a new variation does not wait for the next
    // frame.
    for (int32_t i = 0; i < instance->item_count; ++i) {
        RunCueItem(g, GuestPtr<CueItem>(instance->items + sizeof(CueItem) * uint32_t(i)), ms, table,
                   positioned, vector[0], vector[1], vector[2], vector[3], value);
    }
    return true;
}
TITLE_FUNCTION(0x8210d708, UpdateCueInstance);

void UpdateSoundCues(Guest& g, NamedTablePtr table, float frame_time) {
    for (uint32_t i = 0; i < kSoundStreamSlotCount; ++i) {
        GuestPtr<StreamedSound> stream(Load32(SoundStreamSlot(i)));
        // The answer is not used here; each existing stream is asked once per update, before any
        // cue looks for a stream.
        if (stream) IsStreamedSoundPlaying(g, stream);
    }
    uint32_t instance = table->instances;
    while (instance != 0) {
        GuestPtr<CueInstance> current(instance);
        // Taken before the update, because the instance may be freed further down.
        const uint32_t next = current->next;
        if (!UpdateCueInstance(g, current, frame_time, table)) {
            const uint32_t prev = current->prev;
            // No previous instance means that this one was the head of the list, so the table's
            // own pointer has to move on.
            if (prev != 0) {
                GuestPtr<CueInstance>(prev)->next = next;
            } else {
                table->instances = next;
            }
            if (next != 0) GuestPtr<CueInstance>(next)->prev = prev;
            // Only the instance is freed here: UpdateCueInstance returns false only after it has
            // freed the items.
            FreeTracked(g, instance);
        }
        instance = next;
    }
}
TITLE_FUNCTION(0x8210dad8, UpdateSoundCues);

}  // namespace title
