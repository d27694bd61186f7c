/*
 * Both classes swap host functions into the guest function table and keep what was there, to put
 * it back on destruction. The table holds plain functions without an object, so the static entries
 * reach the live instance through a file-wide pointer, which is why a second instance throws.
 */
#include "tests/support/scripted_random.h"

#include <cstring>
#include <stdexcept>

#include "generated/default/title_function.h"
#include "tests/support/function_patch.h"

namespace test {
namespace {

constexpr uint32_t kNextRandomEntry = 0x820a0778;
constexpr int kMaxRecordedCues = 8;

ScriptedRandom* g_random = nullptr;
CueRecorder* g_recorder = nullptr;
uint32_t g_recorded_entries[kMaxRecordedCues];

// Reads the slot before patching it, since the caller needs the old function to put it back later.
PPCFunc* SwapEntry(uint8_t* base, uint32_t address, PPCFunc* fn) {
    PPCFunc* previous = nullptr;
    std::memcpy(&previous, LookupSlot(base, address), sizeof(previous));
    PatchFunction(base, address, fn);
    return previous;
}

}  // namespace

ScriptedRandom::ScriptedRandom(uint8_t* base) : base_(base) {
    if (g_random) throw std::logic_error("one scripted random source at a time");
    g_random = this;
    previous_ = SwapEntry(base_, kNextRandomEntry, &ScriptedRandom::Entry);
}

ScriptedRandom::~ScriptedRandom() {
    PatchFunction(base_, kNextRandomEntry, previous_);
    g_random = nullptr;
}

void ScriptedRandom::Queue(std::initializer_list<uint32_t> values) {
    queued_.insert(queued_.end(), values.begin(), values.end());
}

void ScriptedRandom::Entry(PPCContext& ctx, uint8_t*) {
    ScriptedRandom& self = *g_random;
    const uint32_t generator = ctx.r3.u32;
    uint32_t value;
    if (!self.queued_.empty()) {
        value = self.queued_.front();
        self.queued_.pop_front();
    } else {
        // With a state of 1: 214013 + 2531011 = 2745024, which shifted right by 16 gives 41. The
        // 15-bit result itself becomes the next state, not the full product.
        value = ((Load32(generator) * 214013u + 2531011u) >> 16) & 0x7FFFu;
    }
    Store32(generator, value);
    ++self.draws_;
    ctx.r3.u64 = value;
}

CueRecorder::CueRecorder(uint8_t* base, std::initializer_list<uint32_t> entries)
    : base_(base), entries_(entries) {
    if (g_recorder) throw std::logic_error("one cue recorder at a time");
    // Checked before the recorder is registered and before a slot is patched, so a throw leaves
    // nothing to undo.
    if (entries_.size() > kMaxRecordedCues) throw std::logic_error("too many cue entries");
    g_recorder = this;
    static constexpr PPCFunc* kEntries[kMaxRecordedCues] = {
        &CueRecorder::Entry<0>, &CueRecorder::Entry<1>, &CueRecorder::Entry<2>, &CueRecorder::Entry<3>,
        &CueRecorder::Entry<4>, &CueRecorder::Entry<5>, &CueRecorder::Entry<6>, &CueRecorder::Entry<7>,
    };
    for (size_t i = 0; i < entries_.size(); ++i) {
        g_recorded_entries[i] = entries_[i];
        previous_[entries_[i]] = SwapEntry(base_, entries_[i], kEntries[i]);
    }
}

CueRecorder::~CueRecorder() {
    for (const auto& [address, fn] : previous_) PatchFunction(base_, address, fn);
    g_recorder = nullptr;
}

int CueRecorder::count(uint32_t entry) const {
    int n = 0;
    for (uint32_t e : fired_) n += e == entry ? 1 : 0;
    return n;
}

template <int I>
void CueRecorder::Entry(PPCContext&, uint8_t*) {
    g_recorder->fired_.push_back(g_recorded_entries[I]);
}

}  // namespace test
