/*
 * Keeps the state of voice chat engines in host memory: registered talkers, running modes,
 * playback priorities and chat packets; it neither captures nor plays sound. Engines sit in one
 * table by handle, and one mutex guards the table and everything in it. A local slot must be
 * registered before its modes can change or its packets be taken. Packets queued for a slot leave
 * through GetLocalChatData, while those submitted from remote talkers collect in the engine.
 * Headset and talking states are set from outside through the setters and only reported here.
 */
#include "generated/default/sdk/voice/voice_engine.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace title::voice {

namespace {

// `headset` and `talking` do not depend on registration and outlast it; `modes` and `waiting` are
// cleared when the slot is unregistered.
struct LocalTalker {
    bool registered = false;
    bool headset = false;
    bool talking = false;
    std::set<uint32_t> modes;
    std::deque<std::vector<uint8_t>> waiting;
};

struct Engine {
    VoiceEngineParameters parameters;
    LocalTalker local[kMaxLocalTalkers];
    std::vector<uint64_t> remotes;  // in order of registration
    std::set<uint64_t> remote_talking;
    // Keyed by remote talker and then local slot, so each slot can rank the same remote
    // differently.
    std::map<std::pair<uint64_t, uint32_t>, uint32_t> priorities;
    std::vector<IncomingChat> incoming;
};

// Not recursive: the helpers below expect it to be held, and a public function that takes it must
// not call another that does.
std::mutex g_mutex;
std::map<uint32_t, std::unique_ptr<Engine>> g_engines;
// Starts at 1, leaving 0 for "no engine". Release does not give numbers back, so a stale handle
// finds nothing until the count wraps.
uint32_t g_next_handle = 1;

// The pointer is good only while the mutex is held, because Release destroys the engine.
Engine* Find(uint32_t engine) {
    auto it = g_engines.find(engine);
    return it == g_engines.end() ? nullptr : it->second.get();
}

// Returns the slot whether or not it is registered; callers that care must test that themselves.
LocalTalker* FindLocal(uint32_t engine, uint32_t slot) {
    Engine* e = Find(engine);
    return e && slot < kMaxLocalTalkers ? &e->local[slot] : nullptr;
}

// All or nothing: with modes 1 and 2 enabled, a request for 1 and 3 is refused whole. A count of 0
// passes, even with null `modes`.
bool Allowed(const std::vector<uint32_t>& enabled, const uint32_t* modes, uint32_t count) {
    if (count > 0 && !modes) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (std::find(enabled.begin(), enabled.end(), modes[i]) == enabled.end()) return false;
    }
    return true;
}

bool IsRemote(const Engine& e, uint64_t remote) {
    return std::find(e.remotes.begin(), e.remotes.end(), remote) != e.remotes.end();
}

}  // namespace

int32_t VoiceEngineCreate(const VoiceEngineParameters& parameters, uint32_t* engine_out) {
    // Tested before the write below, which leaves 0 in the caller's handle if a later check fails.
    if (!engine_out) return kVoiceInvalidArgument;
    *engine_out = 0;
    // The local limit may not exceed the fixed array of slots in Engine.
    if (parameters.audio_engine == 0 || parameters.max_local_talkers == 0 ||
        parameters.max_local_talkers > kMaxLocalTalkers || parameters.max_remote_talkers == 0) {
        return kVoiceInvalidArgument;
    }
    std::lock_guard lock(g_mutex);
    auto engine = std::make_unique<Engine>();
    engine->parameters = parameters;
    uint32_t handle = g_next_handle++;
    g_engines.emplace(handle, std::move(engine));
    *engine_out = handle;
    return kVoiceOk;
}

uint32_t Release(uint32_t engine) {
    std::lock_guard lock(g_mutex);
    // Takes the engine's talkers and packets with it. An unknown handle is ignored, and the result
    // is 0 either way.
    g_engines.erase(engine);
    return 0;
}

int32_t StartLocalProcessingModes(uint32_t engine, uint32_t slot, const uint32_t* modes, uint32_t count) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    // The order of the tests matters: a non-null `t` proves that the second Find succeeds.
    if (!t || !t->registered || !Allowed(Find(engine)->parameters.local_modes, modes, count)) {
        return kVoiceInvalidArgument;
    }
    // A set, so starting a running mode again changes nothing.
    t->modes.insert(modes, modes + count);
    return kVoiceOk;
}

int32_t StopLocalProcessingModes(uint32_t engine, uint32_t slot, const uint32_t* modes, uint32_t count) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    if (!t || !t->registered || !Allowed(Find(engine)->parameters.local_modes, modes, count)) {
        return kVoiceInvalidArgument;
    }
    // Stopping a mode that is not running is no error.
    for (uint32_t i = 0; i < count; ++i) t->modes.erase(modes[i]);
    return kVoiceOk;
}

int32_t StartRemoteProcessingModes(uint32_t engine, uint64_t remote, const uint32_t* modes, uint32_t count) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    // Only the arguments are judged; success leaves the engine as it was.
    if (!e || !IsRemote(*e, remote) || !Allowed(e->parameters.remote_modes, modes, count)) {
        return kVoiceInvalidArgument;
    }
    return kVoiceOk;
}

int32_t RegisterLocalTalker(uint32_t engine, uint32_t slot) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    if (!t || t->registered) return kVoiceInvalidArgument;
    const Engine& e = *Find(engine);
    uint32_t registered = 0;
    // The limit counts registered slots, not slot numbers: with a limit of 1, whichever slot
    // registers first takes the place and another gets kVoiceFailed until it is freed.
    for (const auto& l : e.local) registered += l.registered ? 1 : 0;
    if (registered >= e.parameters.max_local_talkers) return kVoiceFailed;
    t->registered = true;
    return kVoiceOk;
}

int32_t UnregisterLocalTalker(uint32_t engine, uint32_t slot) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    if (!t || !t->registered) return kVoiceInvalidArgument;
    t->registered = false;
    t->modes.clear();
    t->waiting.clear();
    return kVoiceOk;
}

int32_t RegisterRemoteTalker(uint32_t engine, uint64_t remote, uint32_t, uint32_t, uint32_t) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    // Zero or a repeated id is an invalid argument, while a full table is a failure; the three
    // unnamed parameters are not used.
    if (!e || remote == 0 || IsRemote(*e, remote)) return kVoiceInvalidArgument;
    if (e->remotes.size() >= e->parameters.max_remote_talkers) return kVoiceFailed;
    e->remotes.push_back(remote);
    return kVoiceOk;
}

int32_t UnregisterRemoteTalker(uint32_t engine, uint64_t remote) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    if (!e || !IsRemote(*e, remote)) return kVoiceInvalidArgument;
    std::erase(e->remotes, remote);
    // Drops the remote's priorities for all local slots, so registering the same id again does not
    // bring them back.
    std::erase_if(e->priorities, [&](const auto& p) { return p.first.first == remote; });
    return kVoiceOk;
}

int32_t GetRemoteTalkers(uint32_t engine, uint32_t* count, uint64_t* remotes) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    // `count` holds the room on entry and the number copied on return. Null `remotes` is accepted
    // when the room is 0.
    if (!e || !count || (*count > 0 && !remotes)) return kVoiceInvalidArgument;
    // With three remotes and room for two, the two registered earliest are copied and the count
    // becomes 2.
    const uint32_t n = std::min<uint32_t>(*count, uint32_t(e->remotes.size()));
    std::copy_n(e->remotes.begin(), n, remotes);
    *count = n;
    return kVoiceOk;
}

uint32_t IsHeadsetPresent(uint32_t engine, uint32_t slot) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    // Registration is not required here, unlike in IsLocalTalking.
    return t && t->headset ? 1 : 0;
}

uint32_t IsLocalTalking(uint32_t engine, uint32_t slot) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    return t && t->registered && t->talking ? 1 : 0;
}

uint32_t IsRemoteTalking(uint32_t engine, uint64_t remote) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    // SetRemoteTalking accepts any id and unregistering leaves its mark, so registration is tested
    // as well.
    return e && IsRemote(*e, remote) && e->remote_talking.contains(remote) ? 1 : 0;
}

uint32_t GetDataReadyFlags(uint32_t engine) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    if (!e) return 0;
    uint32_t flags = 0;
    for (uint32_t i = 0; i < kMaxLocalTalkers; ++i) {
        // Bit i stands for slot i: packets waiting in slots 0 and 1 give 3. Packets of an
        // unregistered slot do not show.
        if (e->local[i].registered && !e->local[i].waiting.empty()) flags |= 1u << i;
    }
    return flags;
}

int32_t GetLocalChatData(uint32_t engine, uint32_t slot, uint8_t* destination, uint32_t* size,
                         uint32_t* packets) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    if (!t || !t->registered || !size || (*size > 0 && !destination)) return kVoiceInvalidArgument;
    const uint32_t room = *size;
    uint32_t written = 0, count = 0;
    // Only whole packets are taken, oldest first, stopping at the first that does not fit. With
    // room for 100 bytes and packets of 60, 30 and 20, the first two go out, `*size` becomes 90
    // and the third waits.
    while (!t->waiting.empty() && written + t->waiting.front().size() <= room) {
        const auto& packet = t->waiting.front();
        std::copy(packet.begin(), packet.end(), destination + written);
        written += uint32_t(packet.size());
        ++count;
        // Removed last, because `packet` refers to the queue's front element.
        t->waiting.pop_front();
    }
    *size = written;
    if (packets) *packets = count;
    // kVoiceNoRoom means that not even the first packet fitted, so a retry needs a larger buffer;
    // an empty queue is kVoiceOk with size 0.
    return count == 0 && !t->waiting.empty() ? kVoiceNoRoom : kVoiceOk;
}

int32_t SetPlaybackPriority(uint32_t engine, uint64_t remote, uint32_t slot, uint32_t priority) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    if (!e || slot >= kMaxLocalTalkers) return kVoiceInvalidArgument;
    // The remote need not be registered, and a later call replaces the earlier value.
    e->priorities[{remote, slot}] = priority;
    return kVoiceOk;
}

int32_t SubmitIncomingChatData(uint32_t engine, uint64_t remote, const uint8_t* data, uint32_t* size) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    if (!e || !size || (*size > 0 && !data)) return kVoiceInvalidArgument;
    // An unregistered remote gives kVoiceFailed, which sets it apart from bad arguments.
    if (!IsRemote(*e, remote)) return kVoiceFailed;
    // The bytes are copied, so the caller may reuse its buffer at once; `*size` is left unchanged
    // because all of it was taken.
    e->incoming.push_back({remote, std::vector<uint8_t>(data, data + *size)});
    return kVoiceOk;
}

void QueueLocalChatData(uint32_t engine, uint32_t slot, std::vector<uint8_t> packet) {
    std::lock_guard lock(g_mutex);
    // Packets are accepted before registration and become readable once the slot is registered.
    if (LocalTalker* t = FindLocal(engine, slot)) t->waiting.push_back(std::move(packet));
}

void SetHeadsetPresent(uint32_t engine, uint32_t slot, bool present) {
    std::lock_guard lock(g_mutex);
    if (LocalTalker* t = FindLocal(engine, slot)) t->headset = present;
}

void SetLocalTalking(uint32_t engine, uint32_t slot, bool talking) {
    std::lock_guard lock(g_mutex);
    if (LocalTalker* t = FindLocal(engine, slot)) t->talking = talking;
}

void SetRemoteTalking(uint32_t engine, uint64_t remote, bool talking) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    if (!e) return;
    if (talking) {
        e->remote_talking.insert(remote);
    } else {
        e->remote_talking.erase(remote);
    }
}

bool IsLocalTalkerRegistered(uint32_t engine, uint32_t slot) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    return t && t->registered;
}

bool IsRemoteTalkerRegistered(uint32_t engine, uint64_t remote) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    return e && IsRemote(*e, remote);
}

std::vector<uint32_t> LocalModes(uint32_t engine, uint32_t slot) {
    std::lock_guard lock(g_mutex);
    LocalTalker* t = FindLocal(engine, slot);
    // Modes come out ascending and without duplicates; an unknown engine or slot gives an empty
    // list, as does a slot with no modes.
    return t ? std::vector<uint32_t>(t->modes.begin(), t->modes.end()) : std::vector<uint32_t>{};
}

std::optional<uint32_t> PlaybackPriority(uint32_t engine, uint64_t remote, uint32_t slot) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    if (!e) return std::nullopt;
    auto it = e->priorities.find({remote, slot});
    // No value means none was set, which a stored priority of 0 could not express.
    if (it == e->priorities.end()) return std::nullopt;
    return it->second;
}

std::vector<IncomingChat> IncomingChatData(uint32_t engine) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    // Returns a copy, so the caller can read it after the mutex is released.
    return e ? e->incoming : std::vector<IncomingChat>{};
}

uint32_t AudioEngineOf(uint32_t engine) {
    std::lock_guard lock(g_mutex);
    Engine* e = Find(engine);
    // 0 can only mean an unknown engine, since VoiceEngineCreate refuses an audio engine of 0.
    return e ? e->parameters.audio_engine : 0;
}

size_t LiveEngineCount() {
    std::lock_guard lock(g_mutex);
    return g_engines.size();
}

}  // namespace title::voice
