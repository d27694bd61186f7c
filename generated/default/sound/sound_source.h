#pragma once
// The reader that all sound data enters the engine through: an object over a
// RIFF/WAVE or an Ogg Vorbis stream, held in a game file or a memory block,
// that hands out signed 16-bit big-endian PCM with the channels interleaved.
// Every operation goes through the object's table of nine slots.

#include <cstdint>
#include <string>

#include "generated/default/title_function.h"

namespace title {

// Abstract: no data of its own beyond the table.
struct SoundSource {
    be<uint32_t> vtable;
};
static_assert(sizeof(SoundSource) == 4);

// Slots of the table, in order.
enum SoundSourceSlot : uint32_t {
    kSourceDestroy = 0,     // (flags) bit 0 frees the object
    kSourceOpenFile = 1,    // (name) -> bool
    kSourceOpenMemory = 2,  // (data, size) -> bool; the caller keeps the block alive while open
    kSourceClose = 3,
    kSourceRead = 4,  // (destination, count) -> bytes written, -1 when the first read fails
    kSourceRewind = 5,
    kSourceGetChannels = 6,
    kSourceGetDataSize = 7,  // PCM bytes of the whole sound
    kSourceGetSampleRate = 8,
};

// Longest name a source is opened under.
constexpr uint32_t kSoundSourceNameLimit = 255;

// Opens the named game file (no data) or the block (data; the name is then only
// length-tested and normalised) with the reader its first four bytes call for.
// The caller destroys the result through its table with flag 1; none on failure.
GuestPtr<SoundSource> OpenSoundSource(Guest& g, GuestPtr<char> name, uint32_t data, uint32_t size);
// The name OpenSoundSource is opening on this thread (empty outside it), for
// the readers' refusals.
const std::string& OpeningSoundSourceName();
// True the first time it is asked about a sound: each damaged or foreign
// sound is named once, however often it is played.
bool FirstWordAboutSound(const std::string& name);

// The base destructor: puts the base table back.
void DestructSoundSource(Guest& g, GuestPtr<SoundSource> source);
uint32_t DestroySoundSource(Guest& g, GuestPtr<SoundSource> source, uint32_t flags);

// Typed calls through the table.
inline void DeleteSoundSource(Guest& g, GuestPtr<SoundSource> source) {
    CallVirtual<uint32_t>(g, source.address(), kSourceDestroy, 1u);
}
inline bool SoundSourceOpenFile(Guest& g, GuestPtr<SoundSource> source, GuestPtr<char> name) {
    return uint8_t(CallVirtual<uint32_t>(g, source.address(), kSourceOpenFile, name)) != 0;
}
inline bool SoundSourceOpenMemory(Guest& g, GuestPtr<SoundSource> source, uint32_t data, uint32_t size) {
    return uint8_t(CallVirtual<uint32_t>(g, source.address(), kSourceOpenMemory, data, size)) != 0;
}
inline void SoundSourceClose(Guest& g, GuestPtr<SoundSource> source) {
    CallVirtual<void>(g, source.address(), kSourceClose);
}
inline int32_t SoundSourceRead(Guest& g, GuestPtr<SoundSource> source, uint32_t destination, int32_t count) {
    return CallVirtual<int32_t>(g, source.address(), kSourceRead, destination, count);
}
inline void SoundSourceRewind(Guest& g, GuestPtr<SoundSource> source) {
    CallVirtual<void>(g, source.address(), kSourceRewind);
}
inline uint32_t SoundSourceChannels(Guest& g, GuestPtr<SoundSource> source) {
    return CallVirtual<uint32_t>(g, source.address(), kSourceGetChannels);
}
inline uint32_t SoundSourceDataSize(Guest& g, GuestPtr<SoundSource> source) {
    return CallVirtual<uint32_t>(g, source.address(), kSourceGetDataSize);
}
inline uint32_t SoundSourceSampleRate(Guest& g, GuestPtr<SoundSource> source) {
    return CallVirtual<uint32_t>(g, source.address(), kSourceGetSampleRate);
}

// Swaps the 16-bit samples of a little-endian block in place into guest order.
void SwapSamplesToGuestOrder(uint32_t samples, uint32_t count);

}  // namespace title
