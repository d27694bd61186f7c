#pragma once
// Moving the registered match state between the live records and snapshot
// buffers (checkpoints, the rollback snapshot), and the verification replay
// that checks a re-simulated step by its byte sum.

#include <cstdint>

#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

// Copies every block into `buffer` back to back; a null buffer copies nothing.
// Returns the sum of all block sizes either way.
uint32_t SaveMatchSnapshot(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t buffer);
// Copies every block back from `buffer`; a null buffer copies nothing.
void RestoreMatchSnapshot(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t buffer);
// As SaveMatchSnapshot; returns the store's total size field.
uint32_t CaptureSnapshotFrame(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t buffer);
// The wrapping sum of every registered live byte taken as a signed 8-bit value.
uint32_t SumSnapshotBytes(Guest& g, GuestPtr<MatchSnapshotStore> store);

// Records one frame after a live step that ran on confirmed input.
void RecordStateFrame(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t input_frame);
// 1 when a verification replay starts (modes 2 and 3), else 0.
uint32_t RequestSnapshotRestore(Guest& g, GuestPtr<MatchSnapshotStore> store);
uint32_t IsSnapshotRestorePending(Guest& g, GuestPtr<MatchSnapshotStore> store);
// The recorded input frame to replay next; ends the replay at the frame
// before the last recorded one.
uint32_t NextRecordedInputFrame(Guest& g, GuestPtr<MatchSnapshotStore> store);
// Whether `buffer` holds an image saved from this store (or copied from one).
bool HoldsSavedSnapshot(GuestPtr<MatchSnapshotStore> store, uint32_t buffer);
// After a caller copies one snapshot buffer into another.
void NoteSnapshotCopied(GuestPtr<MatchSnapshotStore> store, uint32_t to, uint32_t from);

// After a replayed step: compares the live state with the recorded frame and
// reports every differing byte with the label of its block.
void VerifyReplayFrame(Guest& g, GuestPtr<MatchSnapshotStore> store);

}  // namespace title
