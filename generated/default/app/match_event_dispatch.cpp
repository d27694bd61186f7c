// Presenting one match event: look it up, hold it, start its cue and add one
// object per action to the event controller with the action's clip.

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "generated/default/app/event_presentation_controller.h"
#include "generated/default/app/match_event_data.h"
#include "generated/default/app/match_event_sink.h"
#include "generated/default/app/match_event_table.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/logging/logging.h"

namespace title {

using namespace match_event_data;

namespace {

// A null text contains nothing, so an action without a clip is answered here before strstr could
// read it.
bool Contains(uint32_t text, uint32_t part) {
    return text && std::strstr(GuestPtr<char>(text).get(), GuestPtr<char>(part).get()) != nullptr;
}

// An event the table lacks: a damaged or missing entry of the event file.
// Said once per name, as the match asks again at every such moment (and again
// when it replays frames).
void ReportMissingEvent(GuestPtr<char> name) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::string event = name ? std::string(name.get()) : std::string("(no name)");
    {
        // The lock covers only the set, and insert reports false for a name already in it. The log
        // line below is written after the lock is released.
        std::lock_guard lock(mutex);
        if (!reported.insert(event).second) return;
    }
    TERN_LOG_WARN("title", "{}: no event \"{}\" in the table (the entry is missing or damaged); it is not shown",
                  GuestPtr<char>(kEventFileName).get(), event);
}

}  // namespace

uint32_t FindMatchEventDef(Guest&, uint32_t table, GuestPtr<char> name) {
    if (!table || !name) return 0;
    const EventTableNodePtr root(table);
    // A linear search in file order, so of two events with the same name the first one wins. The
    // array holds 4-byte guest addresses: entry 3 is read at children + 12.
    for (int32_t i = 0; i < root->count; ++i) {
        const EventDefNodePtr event(Load32(root->children + 4 * uint32_t(i)));
        // An event without a name cannot be asked for.
        if (event && event->name != 0u && std::strcmp(GuestPtr<char>(event->name).get(), name.get()) == 0)
            return event.address();
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(FindMatchEventDef);

void DispatchMatchEvent(Guest& g, MatchEventSinkPtr sink, GuestPtr<char> name, uint32_t drop_when_busy,
                        int32_t index1, int32_t index2) {
    const EventDefNodePtr event(FindMatchEventDef(g, sink->event_table, name));
    // Stored before the test, so a failed lookup sets the current event to 0 while the hold keeps
    // its old value.
    sink->current_event = event.address();
    Assert(g, bool(event));
    if (!event) {
        ReportMissingEvent(name);
        return;
    }
    sink->hold_countdown = float(event->hold);

    const EventPresentationControllerPtr controller(MatchEventSinkController(sink));
    // Only the low byte counts: 0x100 reads as false. By this point the current event and its hold
    // are already replaced, so a drop skips just the cue and the objects.
    if (uint8_t(drop_when_busy) != 0 && controller && controller->busy != 0) return;
    if (controller) BeginEventPresentation(g, controller);

    // A cue of -1 means none; it is the value CreateEventDefNode starts with. The cue does not
    // depend on the controller and starts even when there is none.
    if (event->cue != -1) {
        const uint32_t table = CallGuest<uint32_t>(g, GuestAddressOf<&GetSoundCueTable>());
        if (table)
            CallGuest(g, GuestAddressOf<&AddNamedTableEntry>(), table, int32_t(event->cue_group),
                      int32_t(event->cue), 0u);
    }

    for (int32_t i = 0; i < event->count; ++i) {
        const EventActionNodePtr action(Load32(event->children + 4 * uint32_t(i)));
        if (!action) continue;
        const int32_t kind = action->kind;
        int32_t index = crt::Rand() % 5;  // drawn for every action, whatever its kind
        // For kind 1 the caller's index replaces the random one: index2 if the clip text contains
        // the marker, index1 otherwise. With index1 at -1 the random index from 0 to 4 stays,
        // whatever the clip says.
        if (kind == 1 && index1 != -1) {
            if (Contains(action->clip, kSecondIndexMarker)) {
                AssertMsg(g, index2 != -1, kNoSecondIndexFormat);
                index = index2;
            } else {
                index = index1;
            }
        }
        // Tested after the draw, so the random sequence advances by the same amount with or
        // without a controller.
        if (!controller) continue;
        const int32_t slot = AddEventObject(g, controller, kind, index);
        // The setters below address the object by its slot, so an action that got none is skipped
        // and the loop goes on with the next.
        if (slot == -1) continue;
        SetEventObjectFlags(g, controller, slot, 1, action->flag);
        const float values[4] = {action->values[0], action->values[1], action->values[2], action->values[3]};
        SetEventObjectParams(g, controller, slot, values, action->value40, action->value44);
        const uint32_t clip = ResolveEventActionClip(g, sink, kind, index, GuestPtr<char>(action->clip));
        // A clip of 0 is handed on too: a kind 7 object gets its flags and parameters but no clip.
        SetEventObjectClip(g, controller, slot, clip);
    }
}
TITLE_FUNCTION(0x820d2ad8, DispatchMatchEvent);

// Builds a model name in a stack buffer, looks the model up and returns its field 312. Kinds 6 and
// 8 share one fixed name and ignore the action's text; the other kinds format the text into the
// name.
uint32_t ResolveEventActionClip(Guest& g, MatchEventSinkPtr, int32_t kind, int32_t index,
                                GuestPtr<char> text) {
    if (kind == 7) return 0;
    StackBuffer buffer(g, kClipNameBuffer);
    const uint32_t name = buffer.address();
    int32_t written = 0;
    if (kind == 6 || kind == 8) {
        written = crt::Snprintf(g, name, kClipNameBuffer, kKind6Model);
    } else {
        written = crt::Snprintf(g, name, kClipNameBuffer, kClipNameFormat, text.address());
    }
    // A cut name would find some other clip, or none.
    if (written < 0) {
        AssertMsg(g, 0, kClipNameTooLongMessage, name);
        return 0;
    }
    if (kind == 1) {
        const uint32_t record = GetSharedRecord64(g, index);
        char* marker = std::strstr(GuestPtr<char>(name).get(), GuestPtr<char>(kDigitMarker).get());
        AssertMsg(g, marker != nullptr, kNoDigitMarkerFormat, text.address());
        // Overwrites one character at the first marker with a digit, counting from 1: a stored 2
        // becomes '3'. Only stored values 0 to 8 give a digit. Without a marker or a record the
        // name is looked up as formatted.
        if (marker && record) *marker = char(int32_t(Load32(record + 4)) + 1 + '0');
    }
    const uint32_t model = CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), name);
    AssertMsg(g, model != 0, kNoClipResourceFormat, name);
    return model ? CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField312>(), model) : 0u;
}
TITLE_FUNCTION_SYNTHETIC(ResolveEventActionClip);

}  // namespace title
