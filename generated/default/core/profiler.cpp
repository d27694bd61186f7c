/*
 * Measures how long each named section runs, leaving out the time spent in sections nested inside
 * it. One shared time stamp records the last begin or end, and each such event charges the time
 * since then to the section on top of the stack. Begin and end calls must therefore nest properly.
 * Separately, a registry keeps the sections sorted by name, and registering a section also resets
 * its measurements, so it belongs before the first begin.
 */
#include "generated/default/core/profiler.h"

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/core/resource_data.h"
#include "generated/default/gfx/title_clock.h"

namespace title {
namespace {

int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Comparing as unsigned bytes puts values above 0x7F after the ASCII letters.
        uint8_t ca = uint8_t(*a), cb = uint8_t(*b);
        if (ca >= 'A' && ca <= 'Z') ca = uint8_t(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = uint8_t(cb - 'A' + 'a');
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

float Now(Guest& g) { return float(ReadTimerSeconds(g)); }

}  // namespace

GuestPtr<ProfilerState> Profiler() { return GuestPtr<ProfilerState>(resource_data::kProfilerState); }

void RegisterProfileSection(Guest& g, GuestPtr<ProfileSection> section, GuestPtr<char> name) {
    constexpr uint32_t kCapacity = sizeof(ProfileSection::name);
    uint32_t length = name ? uint32_t(strnlen(name.get(), kCapacity)) : 0;
    if (length >= kCapacity) {
        AssertMsgValue(g, 0, resource_data::kProfileNameTooLongMessage, name);
        length = kCapacity - 1;
    }
    // memmove allows name to point into the section's own name field. A null name gives length 0
    // and an empty text.
    if (length) std::memmove(section->name, name.get(), length);
    section->name[length] = 0;
    section->name_length = length;
    section->intervals = 0;
    section->spare = 0u;
    for (auto& s : section->statistics) s = 0.0f;
    section->self_time = 0.0f;

    GuestPtr<ProfilerState> p = Profiler();
    // The section is already set up at this point, so it can still be timed when the registry is
    // full; it is just not listed.
    const int32_t count = p->registry_count;
    if (count >= int32_t(kProfileRegistrySize)) {
        AssertMsgValue(g, 0, resource_data::kProfileRegistryFullMessage, name);
        return;
    }
    int32_t i = 0;
    while (i < count && CompareNoCase(section->name, p->registry[i]->name) >= 0) ++i;
    // Moves from the end so that no entry is overwritten before it is copied. Adding "B" to [a, c]
    // finds i = 1, shifts c to index 2 and gives [a, B, c]. Equal names keep their order of
    // registration.
    for (int32_t j = count; j > i; --j) p->registry[j] = p->registry[j - 1];
    p->registry[i] = section;
    p->registry_count = count + 1;
}
TITLE_FUNCTION_SYNTHETIC(RegisterProfileSection);

void UnregisterProfileSection(Guest&, GuestPtr<ProfileSection> section) {
    GuestPtr<ProfilerState> p = Profiler();
    const int32_t count = p->registry_count;
    for (int32_t i = 0; i < count; ++i) {
        if (p->registry[i].address() != section.address()) continue;
        // Closing the gap by shifting keeps the names sorted, which the insertion in
        // RegisterProfileSection relies on.
        for (int32_t j = i; j + 1 < count; ++j) p->registry[j] = p->registry[j + 1];
        p->registry[count - 1] = nullptr;
        p->registry_count = count - 1;
        return;
    }
}
TITLE_FUNCTION_SYNTHETIC(UnregisterProfileSection);

void BeginProfileSection(Guest& g, GuestPtr<ProfileSection> section) {
    GuestPtr<ProfilerState> p = Profiler();
    const int32_t depth = p->depth;
    if (depth >= int32_t(kProfileStackDepth)) {
        AssertMsgValue(g, 0, resource_data::kProfileStackFullMessage, GuestPtr<char>(section.address()));
        return;
    }
    const float now = Now(g);
    const float elapsed = now - float(p->last_event_time);
    p->last_event_time = now;
    // The enclosing section is paused here. If A begins at 10, B at 12, B ends at 15 and A at 16,
    // A gets 2 + 1 = 3 over two intervals and B gets 3 over one. At depth 0 the elapsed time
    // belongs to no section and is dropped.
    if (depth > 0) {
        GuestPtr<ProfileSection> inner = p->stack[depth - 1];
        inner->self_time = float(inner->self_time) + elapsed;
        inner->intervals = int32_t(inner->intervals) + 1;
    }
    p->stack[depth] = section;
    p->depth = depth + 1;
}
TITLE_FUNCTION_SYNTHETIC(BeginProfileSection);

void EndProfileSection(Guest& g, GuestPtr<ProfileSection> section) {
    GuestPtr<ProfilerState> p = Profiler();
    const int32_t depth = p->depth;
    // Ending a section that is not on top changes nothing, not even the time stamp, so the open
    // section keeps its running time.
    if (depth <= 0 || p->stack[depth - 1].address() != section.address()) return;
    p->depth = depth - 1;
    const float now = Now(g);
    section->self_time = float(section->self_time) + (now - float(p->last_event_time));
    section->intervals = int32_t(section->intervals) + 1;
    // From here on, time counts for the enclosing section again.
    p->last_event_time = now;
}
TITLE_FUNCTION_SYNTHETIC(EndProfileSection);

}  // namespace title
