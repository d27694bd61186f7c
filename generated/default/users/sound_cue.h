#pragma once
// The title's sound cues: the definition file read into the NamedTable's tree,
// the selection value by language, the stream slots' sounds, resource-group
// binding by index, and the per-frame player that advances every started cue.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/users/named_table.h"

namespace title {

inline constexpr uint32_t kGetTitleLanguageEntry = 0x821173f8;
inline constexpr uint32_t kIsQuitRequestedEntry = 0x821172e8;
inline constexpr uint32_t kDefinitionLineSize = 256;

void LoadSoundCues(Guest& g, NamedTablePtr table, GuestPtr<char> path);
void ReadDefinitionFile(Guest& g, NamedTablePtr table, GuestPtr<char> path);
// The same tree from an XML file: the outermost element stands for the root,
// every element inside it is a block, its attributes are the block's properties.
void ReadDefinitionXml(Guest& g, NamedTablePtr table, GuestPtr<char> path);
void InvokeTableEntry(Guest& g, NamedTablePtr table, int32_t index, uint32_t bind);
uint32_t GetGroupResourceRef(Guest& g, NamedTablePtr table, int32_t group, int32_t resource);
void UpdateSoundCues(Guest& g, NamedTablePtr table, float frame_time);
bool UpdateCueInstance(Guest& g, GuestPtr<CueInstance> instance, float frame_time, NamedTablePtr table);
void RunCueItem(Guest& g, GuestPtr<CueItem> item, int32_t ms, NamedTablePtr table, uint32_t positioned,
                float x, float y, float z, float w, uint32_t value);

}  // namespace title
