// Choosing the reader of a sound by its first four bytes, and the base of the
// readers.

#include "generated/default/sound/sound_source.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/game_file.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/sound/vorbis_sound_source.h"
#include "generated/default/sound/wave_sound_source.h"
#include "generated/default/title_data.h"

namespace title {

using namespace sound_data;

namespace {

constexpr uint32_t kTagLength = 4;

// The first four bytes of the stream, as strncpy copies them (zero-filled after
// a zero byte); false when the file does not open.
bool ReadStreamTag(Guest& g, GuestPtr<char> name, uint32_t data, uint32_t size, GuestPtr<char> tag) {
    // The file is opened here just for its tag and closed again; the chosen reader is later given
    // the name and opens the file itself.
    if (!data) {
        const uint32_t file = OpenGameFile(g, name, GuestPtr<char>(kSoundReadMode));
        if (!file) return false;
        crt::Fread(tag.address(), 1, kTagLength, file);
        crt::Fclose(file);
        return true;
    }
    // Never past the end of a block shorter than a tag.
    std::strncpy(tag.get(), GuestPtr<char>(data).get(), std::min(size, kTagLength));
    return true;
}

}  // namespace

// The count is in samples, not bytes. Each one is read as little-endian and stored in guest order
// at the same place, so the bytes 34 12 become 12 34. Running it twice over a block would undo the
// swap.
void SwapSamplesToGuestOrder(uint32_t samples, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = samples + 2 * i;
        Store16(at, LoadLE<uint16_t>(GuestToHost(at)));
    }
}

void DestructSoundSource(Guest&, GuestPtr<SoundSource> source) { source->vtable = kSoundSourceVtable; }

uint32_t DestroySoundSource(Guest& g, GuestPtr<SoundSource> source, uint32_t flags) {
    // The base table goes back before the memory may be freed; the address is returned in both
    // cases, and after a free it must not be used.
    DestructSoundSource(g, source);
    if (flags & 1) FreeTracked(g, source.address());
    return source.address();
}
TITLE_FUNCTION_SYNTHETIC(DestroySoundSource);

namespace {
// One name for each thread, so sounds opened on two threads at once do not report each other's
// names.
thread_local std::string t_opening_name;
}  // namespace

const std::string& OpeningSoundSourceName() { return t_opening_name; }

// The insert succeeds just once for a name, and names are never removed, so a later question about
// the same sound gets false for the rest of the run. The lock lets readers on different threads
// ask.
bool FirstWordAboutSound(const std::string& name) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    return said.insert(name).second;
}

GuestPtr<SoundSource> OpenSoundSource(Guest& g, GuestPtr<char> name, uint32_t data, uint32_t size) {
    // The scan stops after 256 characters: a name of 255 passes, while a longer one counts as 256
    // and is refused before it can overrun the 256-byte buffer below. A null name counts as length
    // 0.
    const uint32_t length = name ? uint32_t(strnlen(name.get(), kSoundSourceNameLimit + 1)) : 0;
    if (length > kSoundSourceNameLimit) return GuestPtr<SoundSource>();
    StackBuffer normal(g, kSoundSourceNameLimit + 1);
    if (name) NormalizePath(g, normal.As<char>(), name);

    StackBuffer tag(g, kTagLength + 1);
    if (!ReadStreamTag(g, normal.As<char>(), data, size, tag.As<char>())) return GuestPtr<SoundSource>();

    GuestPtr<SoundSource> source;
    // A stream without the Ogg tag goes to the wave reader, whatever it holds; it is then up to
    // that reader's open to refuse it.
    if (std::strncmp(tag.As<char>().get(), GuestPtr<char>(kOggCaptureTag).get(), kTagLength) == 0) {
        const uint32_t object = AllocTracked(g, sizeof(VorbisSoundSource));
        if (!object) return GuestPtr<SoundSource>();
        source = GuestPtr<SoundSource>(
            ConstructVorbisSoundSource(g, GuestPtr<VorbisSoundSource>(object)).address());
    } else {
        const uint32_t object = AllocTracked(g, sizeof(WaveSoundSource));
        if (!object) return GuestPtr<SoundSource>();
        source =
            GuestPtr<SoundSource>(ConstructWaveSoundSource(g, GuestPtr<WaveSoundSource>(object)).address());
    }

    // The readers name the sound they refuse.
    struct OpeningName {
        // Saves the name in use before the new one is set and restores it on each way out, so an
        // open made within another open on the same thread leaves the outer name intact.
        std::string previous = t_opening_name;
        ~OpeningName() { t_opening_name = previous; }
    } opening;
    t_opening_name = normal.As<char>().get();
    const bool opened = data ? SoundSourceOpenMemory(g, source, data, size)
                             : SoundSourceOpenFile(g, source, normal.As<char>());
    // The object is already constructed at this point, so it is deleted through its own table,
    // which runs the destructor of whichever reader was chosen.
    if (!opened) {
        DeleteSoundSource(g, source);
        return GuestPtr<SoundSource>();
    }
    return source;
}
TITLE_FUNCTION_SYNTHETIC(OpenSoundSource);

namespace {
// The base table: the readers' operations are abstract here.
const TitleDatum kSoundSourceClass[] = {
    DatumU32("SoundSource vtable: destroy", kSoundSourceVtable, GuestAddressOf<&DestroySoundSource>(),
             DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kSoundSourceClass);
}  // namespace

}  // namespace title
