#include "generated/default/app/title_audio.h"

#include "generated/default/app/app_data.h"
#include "generated/default/core/alloc.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/sound/voice_mix.h"
#include "generated/default/users/cue_definition_data.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_cue.h"
#include "generated/default/users/sound_streams.h"

namespace title {

namespace {

using namespace app_data;

// The sound engine and the cue player are reached through their entries, so a
// host hook (or a test's recorder) placed there serves these calls too.
template <auto F, class R = void, class... A>
R CallEntry(Guest& g, A... args) {
    return CallGuest<R>(g, GuestAddressOf<F>(), args...);
}

NamedTablePtr Table() { return NamedTablePtr(Load32(kSoundCueTable)); }

// Every step that works on the table reads it afresh. Without a table (its
// allocation failed at start-up) there is nothing to bind or update.
void InvokeGroup(Guest& g, uint32_t index_word, uint32_t bind) {
    NamedTablePtr table = Table();
    if (!table) return;
    CallEntry<&InvokeTableEntry>(g, table, int32_t(Load32(index_word)), bind);
}

int32_t ResolveGroup(Guest& g, NamedTablePtr table, uint32_t name) {
    return CallEntry<&FindChildByName, int32_t>(g, table, GuestPtr<char>(name));
}

}  // namespace

uint32_t GetSoundCueTable(Guest&) { return Load32(kSoundCueTable); }
TITLE_FUNCTION(0x820d1748, GetSoundCueTable);

void InitTitleAudio(Guest& g) {
    CallEntry<&StartAudioVoicePool, bool>(g);
    NamedTablePtr table(AllocTracked(g, sizeof(NamedTable)));
    if (table) CallEntry<&InitNamedTable>(g, table);
    Store32(kSoundCueTable, table.address());
    // The rest of the start-up needs the table.
    if (!table) return;
    CallEntry<&LoadSoundCues>(g, table, GuestPtr<char>(cue_data::kCueFilePath));
    CallEntry<&SetSoundEngineCueTable>(g, Load32(kSoundCueTable));
    Store32(kSoundGroupIndex1, uint32_t(ResolveGroup(g, table, kSoundGroupName1)));
    Store32(kSoundGroupIndex2, uint32_t(ResolveGroup(g, table, kSoundGroupName2)));
    Store32(kSoundGroupIndex3, uint32_t(ResolveGroup(g, table, kSoundGroupName3)));
}
TITLE_FUNCTION(0x820d14f8, InitTitleAudio);

void ShutdownTitleAudio(Guest& g) {
    CallEntry<&DestroySoundStreams>(g);
    if (NamedTablePtr table = Table()) {
        CallEntry<&DestructNamedTable>(g, table);
        FreeTracked(g, table.address());
    }
    Store32(kSoundCueTable, 0);
    CallEntry<&ShutdownAudioVoicePool>(g);
}
TITLE_FUNCTION(0x820d1758, ShutdownTitleAudio);

void UpdateTitleAudio(Guest& g, float frame_time) {
    if (NamedTablePtr table = Table()) CallEntry<&UpdateSoundCues>(g, table, frame_time);
    CallEntry<&UpdateAudioVoices>(g, frame_time);
}
TITLE_FUNCTION(0x820d15b0, UpdateTitleAudio);

void UnbindSoundGroups(Guest& g, uint32_t all) {
    if (all == 0) CallEntry<&StopAllSounds>(g, Load32(kSoundCueTable));
    InvokeGroup(g, kSoundGroupIndex3, 0);
    InvokeGroup(g, kSoundGroupIndex2, 0);
    if (all != 0) InvokeGroup(g, kSoundGroupIndex1, 0);
}
TITLE_FUNCTION(0x820d15f0, UnbindSoundGroups);

void BindSoundGroups(Guest& g, uint32_t all) {
    InvokeGroup(g, kSoundGroupIndex3, 1);
    InvokeGroup(g, kSoundGroupIndex2, 1);
    if (all != 0) {
        InvokeGroup(g, kSoundGroupIndex1, 1);
        return;
    }
    NamedTablePtr table = Table();
    if (!table) return;
    // The word resolved as a resource-group index serves here as the cue-group index.
    const int32_t group = int32_t(Load32(kSoundGroupIndex3));
    const int32_t cue =
        CallEntry<&FindEntryChildByName, int32_t>(g, table, group, GuestPtr<char>(kFrontEndCueName));
    if (cue >= 0) CallEntry<&AddNamedTableEntry>(g, Table(), group, cue, 0u);
}
TITLE_FUNCTION(0x820d1680, BindSoundGroups);

}  // namespace title
