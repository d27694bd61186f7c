#pragma once
// The save-game manager's content operations: named content items of a user,
// kept as files of the manager's save folder.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Title result codes of a content read.
constexpr uint32_t kSaveGameOk = 0;
constexpr uint32_t kSaveGameNothingToRead = 4;
constexpr uint32_t kSaveGameDamaged = 6;
constexpr uint32_t kSaveGameWriteFailed = 1;
constexpr uint32_t kSaveGameTextSize = 64;  // each display text, terminator included

// Nonzero when a load or save must not proceed now: no manager, or no
// signed-in user of that index.
uint32_t SaveGameCheck(Guest& g, uint32_t store, uint32_t user, uint32_t byte_count);
// Reads the named item. On success the data block is the caller's, freed with
// FreeTracked; a missing item is "nothing to read".
uint32_t SaveGameReadNamed(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name,
                           GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data,
                           GuestPtr<be<uint32_t>> out_word);
// Writes the named item; the three display texts are not kept by this store.
// Zero when the whole item was written.
uint32_t SaveGameWriteNamed(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name, uint32_t data,
                            uint32_t byte_count, GuestPtr<char> text1, GuestPtr<char> text2,
                            GuestPtr<char> text3);

}  // namespace title
