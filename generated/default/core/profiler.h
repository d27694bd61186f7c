#pragma once
// A small hierarchical profiler: registered sections, listed by name without
// regard to case, nest on a stack of 32 and accumulate their exclusive time
// from the title clock.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kProfileStackDepth = 32;
constexpr uint32_t kProfileRegistrySize = 128;

struct ProfileSection {
    char name[64];
    be<uint32_t> name_length;
    be<float> statistics[4];
    be<float> self_time;
    be<int32_t> intervals;
    be<uint32_t> spare;
};
static_assert(sizeof(ProfileSection) == 96);
static_assert(offsetof(ProfileSection, self_time) == 84);

struct ProfilerState {
    GuestPtr<ProfileSection> stack[kProfileStackDepth];
    GuestPtr<ProfileSection> registry[kProfileRegistrySize];
    be<int32_t> registry_count;
    be<float> last_event_time;
    be<int32_t> depth;
};
static_assert(sizeof(ProfilerState) == 652);

GuestPtr<ProfilerState> Profiler();

void RegisterProfileSection(Guest& g, GuestPtr<ProfileSection> section, GuestPtr<char> name);
void UnregisterProfileSection(Guest& g, GuestPtr<ProfileSection> section);
void BeginProfileSection(Guest& g, GuestPtr<ProfileSection> section);
void EndProfileSection(Guest& g, GuestPtr<ProfileSection> section);

}  // namespace title
