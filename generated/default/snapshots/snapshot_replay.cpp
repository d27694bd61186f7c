/*
 * Copies registered match state between live memory and image buffers, and checks replayed steps
 * against recorded ones. RecordStateFrame stores an image, its byte sum and the input under one
 * frame index. RequestSnapshotRestore rewinds the replay index, NextRecordedInputFrame hands out
 * one input and advances it, and VerifyReplayFrame, called after the step that used that input,
 * looks at the index just passed. All copying and summing goes through the store's current copy
 * plan, so image layout is the same everywhere.
 */
#include "generated/default/snapshots/snapshot_replay.h"

#include <algorithm>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/snapshots/snapshot_host_state.h"
#include "generated/default/snapshots/snapshots_data.h"
#include "runtime/logging/logging.h"

namespace title {
namespace {

using namespace snapshots_data;
using snapshot_detail::CopyPlan;
using snapshot_detail::CopyRun;
using snapshot_detail::CurrentCopyPlan;
using snapshot_detail::HostState;

bool KeepsVerificationFrames(GuestPtr<MatchSnapshotStore> store) {
    const int32_t mode = store->mode;
    return mode == 2 || mode == 3;
}

// The image storage itself is not tested, because AllocateSnapshotFrames leaves it 0 when no bytes
// are registered.
bool HasFrameStorage(GuestPtr<MatchSnapshotStore> store) {
    return store->frame_sums != 0 && store->frame_pointers != 0;
}

// Width is a template argument so that each copy has a size known at compile time.
template <uint32_t Width>
void PiecesToImage(const std::vector<snapshot_detail::CopyPiece>& pieces, uint8_t* image) {
    for (const auto& piece : pieces) std::memcpy(image + piece.position, piece.live, Width);
}
template <uint32_t Width>
void PiecesFromImage(const std::vector<snapshot_detail::CopyPiece>& pieces, const uint8_t* image) {
    for (const auto& piece : pieces) std::memcpy(piece.live, image + piece.position, Width);
}

// Image positions never overlap between runs, so the pieces may go in any order.
void CopyOut(const CopyPlan& plan, uint8_t* image) {
    using snapshot_detail::kPieceWidths;
    for (const CopyRun& run : plan.long_runs) std::memcpy(image + run.position, run.live, run.size);
    PiecesToImage<kPieceWidths[0]>(plan.pieces[0], image);
    PiecesToImage<kPieceWidths[1]>(plan.pieces[1], image);
    PiecesToImage<kPieceWidths[2]>(plan.pieces[2], image);
    PiecesToImage<kPieceWidths[3]>(plan.pieces[3], image);
    PiecesToImage<kPieceWidths[4]>(plan.pieces[4], image);
}

void CopyIn(const CopyPlan& plan, const uint8_t* image) {
    using snapshot_detail::kPieceWidths;
    // The grouped copy below goes by width, not table order: a long later block would be written
    // before a short earlier one, and the earlier one would win the shared bytes.
    if (plan.live_runs_overlap) {
        for (const CopyRun& run : plan.runs)
            snapshot_detail::CopyRunBytes(run.live, image + run.position, run.size);
        return;
    }
    for (const CopyRun& run : plan.long_runs) std::memcpy(run.live, image + run.position, run.size);
    PiecesFromImage<kPieceWidths[0]>(plan.pieces[0], image);
    PiecesFromImage<kPieceWidths[1]>(plan.pieces[1], image);
    PiecesFromImage<kPieceWidths[2]>(plan.pieces[2], image);
    PiecesFromImage<kPieceWidths[3]>(plan.pieces[3], image);
    PiecesFromImage<kPieceWidths[4]>(plan.pieces[4], image);
}

// Each byte is sign-extended before the wrapping add, so 0xFF counts as -1 and the bytes 01 FF sum
// to 0. Order does not matter, which lets the runs be summed one after another.
uint32_t SumSignedBytes(const uint8_t* bytes, uint32_t size) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) sum += uint32_t(int32_t(int8_t(bytes[i])));
    return sum;
}

// Prints every byte where the recorded image and the live one differ, named by
// the block it belongs to.
void ReportDifferences(Guest& g, GuestPtr<MatchSnapshotStore> store, const uint8_t* recorded,
                       const uint8_t* live) {
    const uint32_t total = store->total_size;
    GuestPtr<SnapshotBlockEntry> entries(store->entries.get());
    const int32_t count = snapshot_detail::UsableEntryCount(store);
    for (int32_t k = 0; k < count; ++k) {
        const SnapshotBlockEntry& entry = entries[uint32_t(k)];
        const uint32_t offset = entry.offset;
        const uint32_t size = entry.size;
        const uint32_t label = entry.label;
        // This check also keeps total - offset below from wrapping. With a total of 100, a block
        // at offset 96 of size 12 is compared only up to 100.
        if (offset >= total) continue;
        const uint32_t end = offset + std::min(size, total - offset);
        for (uint32_t p = offset; p < end; ++p) {
            if (recorded[p] == live[p]) continue;
            // A 12-byte block is shown as three big-endian floats, once, when its first byte
            // differs. Its other differing bytes still get a line each.
            if (size == 12 && p == offset) {
                auto x = [&](const uint8_t* image, int i) {
                    return double(LoadBE<float>(image + offset + 4 * i));
                };
                DebugPrintf(g, kVectorDifferenceMessage, label, x(recorded, 0), x(recorded, 1),
                            x(recorded, 2), x(live, 0), x(live, 1), x(live, 2));
            } else {
                DebugPrintf(g, kByteDifferenceMessage, label, int32_t(p - offset),
                            int32_t(int8_t(recorded[p])), int32_t(int8_t(live[p])));
            }
        }
    }
}

// Buffers are saved into again and again, so each address is entered only once.
void NoteSavedSnapshot(GuestPtr<MatchSnapshotStore> store, uint32_t buffer) {
    std::vector<uint32_t>& saved = HostState(store).saved_buffers;
    if (std::find(saved.begin(), saved.end(), buffer) == saved.end()) saved.push_back(buffer);
}

}  // namespace

bool HoldsSavedSnapshot(GuestPtr<MatchSnapshotStore> store, uint32_t buffer) {
    const std::vector<uint32_t>& saved = HostState(store).saved_buffers;
    return buffer != 0 && std::find(saved.begin(), saved.end(), buffer) != saved.end();
}

// The mark follows the bytes: a copy of a buffer that never held a saved image does not make the
// target restorable.
void NoteSnapshotCopied(GuestPtr<MatchSnapshotStore> store, uint32_t to, uint32_t from) {
    if (HoldsSavedSnapshot(store, from)) NoteSavedSnapshot(store, to);
}

uint32_t SaveMatchSnapshot(Guest&, GuestPtr<MatchSnapshotStore> store, uint32_t buffer) {
    const CopyPlan& plan = CurrentCopyPlan(store);
    if (buffer != 0) {
        // The buffer must have room for block_bytes. A caller without one yet can pass null and
        // size it from the return value.
        CopyOut(plan, GuestToHost(buffer));
        NoteSavedSnapshot(store, buffer);
    }
    return plan.block_bytes;
}
TITLE_FUNCTION(0x8209e920, SaveMatchSnapshot);

// The buffer's content is not checked here. Callers that cannot be sure of it ask
// HoldsSavedSnapshot first, since whatever the buffer holds is written over the live match.
void RestoreMatchSnapshot(Guest&, GuestPtr<MatchSnapshotStore> store, uint32_t buffer) {
    if (buffer == 0) return;
    CopyIn(CurrentCopyPlan(store), GuestToHost(buffer));
}
TITLE_FUNCTION(0x8209e9f8, RestoreMatchSnapshot);

uint32_t CaptureSnapshotFrame(Guest&, GuestPtr<MatchSnapshotStore> store, uint32_t buffer) {
    // Unlike SaveMatchSnapshot, this does not mark the buffer as saved, so frame images and
    // temporary buffers stay out of the list that HoldsSavedSnapshot searches.
    if (buffer != 0 && store->entry_count != 0) CopyOut(CurrentCopyPlan(store), GuestToHost(buffer));
    return store->total_size;
}

uint32_t SumSnapshotBytes(Guest&, GuestPtr<MatchSnapshotStore> store) {
    uint32_t sum = 0;
    // Runs are summed rather than pieces: pieces may overlap, and a 45-byte run cut into two
    // 32-byte pieces would count 19 bytes twice.
    for (const CopyRun& run : CurrentCopyPlan(store).runs) sum += SumSignedBytes(run.live, run.size);
    return sum;
}

void RecordStateFrame(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t input_frame) {
    if (store->mode == 0) return;
    // Without frame storage (a failed allocation, reported then) nothing is recorded.
    if (store->input_frames == 0) return;
    const int32_t k = store->recorded_frame_count;
    if (KeepsVerificationFrames(store)) {
        if (!HasFrameStorage(store)) return;
        if (k >= kSnapshotFrameCapacity) {
            AssertMsgValue(g, 0, kFramesFullMessage);
            return;
        }
        // The image and the sum must come from the same live state, so nothing may change it
        // between these two calls. Both tables hold 4-byte words: frame 3 has its pointer and its
        // sum at +12.
        CaptureSnapshotFrame(g, store, Load32(store->frame_pointers + 4 * uint32_t(k)));
        Store32(store->frame_sums + 4 * uint32_t(k), SumSnapshotBytes(g, store));
    } else if (k >= kSnapshotFrameCapacity) {
        // Nothing replays these frames; the store holds no more than 1000.
        return;
    }
    std::memcpy(GuestToHost(store->input_frames + kMatchInputFrameSize * uint32_t(k)),
                GuestToHost(input_frame), kMatchInputFrameSize);
    // Raised last, so a frame counts only once its input and, in modes 2 and 3, its image and sum
    // are in place.
    store->recorded_frame_count = k + 1;
}
TITLE_FUNCTION(0x8209e7a0, RecordStateFrame);

uint32_t RequestSnapshotRestore(Guest&, GuestPtr<MatchSnapshotStore> store) {
    if (!KeepsVerificationFrames(store)) return 0;
    // A store that lacks its frames has nothing to replay.
    if (!HasFrameStorage(store) || store->input_frames == 0) return 0;
    // No match state is copied here; only the flag and the index change.
    store->restore_pending = 1;
    store->replay_index = 0;
    // The count is kept apart because NextRecordedInputFrame clears the store's own count while
    // the last replayed frame still has to be verified.
    HostState(store).replay_frames = store->recorded_frame_count;
    return 1;
}
TITLE_FUNCTION(0x8209e9b0, RequestSnapshotRestore);

uint32_t IsSnapshotRestorePending(Guest&, GuestPtr<MatchSnapshotStore> store) {
    return store->restore_pending;
}
TITLE_FUNCTION(0x8209e9f0, IsSnapshotRestorePending);

uint32_t NextRecordedInputFrame(Guest&, GuestPtr<MatchSnapshotStore> store) {
    const int32_t i = std::clamp<int32_t>(store->replay_index, 0, kSnapshotFrameCapacity - 1);
    // A replay of n frames ends at frame n - 2; with fewer than 2 frames
    // recorded that is the first frame it hands out.
    if (store->restore_pending != 0 && i >= store->recorded_frame_count - 2) {
        // With 10 frames recorded, the call that finds index 8 ends the replay but still returns
        // frame 8. Clearing the count makes recording start again at frame 0.
        store->restore_pending = 0;
        store->recorded_frame_count = 0;
    }
    // The index now points one past the frame handed out, which VerifyReplayFrame relies on. A
    // replay ends at index 998 at the latest, so the cap does not disturb that.
    store->replay_index = std::min(i + 1, kSnapshotFrameCapacity - 1);
    if (store->input_frames == 0) return 0;
    return store->input_frames + kMatchInputFrameSize * uint32_t(i);
}
TITLE_FUNCTION(0x8209ea70, NextRecordedInputFrame);

void VerifyReplayFrame(Guest& g, GuestPtr<MatchSnapshotStore> store) {
    if (!HasFrameStorage(store)) return;
    snapshot_detail::StoreHostState& host = HostState(store);
    const int32_t f = store->replay_index - 1;
    // Only frames recorded before the replay started have an image to compare.
    if (f < 0 || f >= host.replay_frames || f >= kSnapshotFrameCapacity) return;
    // The usual case ends here, without allocating or copying an image.
    if (SumSnapshotBytes(g, store) == Load32(store->frame_sums + 4 * uint32_t(f))) return;

    // The title only prints the differences, which are discarded: count them.
    ++host.diagnostics.mismatched_frames;
    TERN_LOG_DEBUG("match", "Replayed frame {} differs from the recorded one", f);
    const uint32_t total = store->total_size;
    const uint32_t live = AllocTracked(g, total);
    if (live == 0) {
        // The flag limits this warning to one per store, while the mismatch counter above still
        // rises for every frame.
        if (!host.verify_buffer_failure_reported) {
            host.verify_buffer_failure_reported = true;
            TERN_LOG_WARN("match",
                          "No room to compare a replayed frame ({} bytes): its differences are not listed",
                          total);
        }
        return;
    }
    // Capturing instead of saving matters here: the buffer is freed below, and its address must
    // not stay listed as a saved image.
    CaptureSnapshotFrame(g, store, live);
    ReportDifferences(g, store, GuestToHost(Load32(store->frame_pointers + 4 * uint32_t(f))),
                      GuestToHost(live));
    FreeTracked(g, live);
}
TITLE_FUNCTION(0x8209eab0, VerifyReplayFrame);

}  // namespace title
