// Least form of the event sink's operations the match uses, until the sink's
// own event playback lands: an event is taken as played at once.

#include "generated/default/app/match_event_sink.h"

namespace title {
namespace {

constexpr uint32_t kLinkedFloatDefault = 0x82001324;

}  // namespace

void DispatchMatchEvent(Guest&, GuestPtr<MatchEventSink>, uint32_t, uint32_t, int32_t, int32_t) {}
TITLE_FUNCTION(0x820d2ad8, DispatchMatchEvent);

// Word +24 of the current event; 0 when there is none.
uint32_t GetSinkEventWord(Guest&, GuestPtr<MatchEventSink> sink) {
    const uint32_t event = sink->current_event;
    return event != 0 ? Load32(event + 24) : 0;
}
TITLE_FUNCTION(0x820d2560, GetSinkEventWord);

// Float +20 of the current event; the zero float when there is none.
float GetLinkedFloatOrDefault(Guest&, GuestPtr<MatchEventSink> sink) {
    const uint32_t event = sink->current_event;
    return event != 0 ? LoadF32(event + 20) : LoadF32(kLinkedFloatDefault);
}
TITLE_FUNCTION(0x820d2540, GetLinkedFloatOrDefault);

}  // namespace title
