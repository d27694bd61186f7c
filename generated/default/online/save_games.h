#pragma once
// The save-game manager's operations as the front end calls them: the check
// before a load or save, and the read and write of one named save.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Title result codes of a content read (the manager's results).
constexpr uint32_t kSaveGameOk = 0;
constexpr uint32_t kSaveGameNothingToRead = 4;  // no storage device chosen
constexpr uint32_t kSaveGameDamaged = 6;
constexpr uint32_t kSaveGameWriteFailed = 1;
constexpr uint32_t kSaveGameTextSize = 64;  // each display text, terminator included

// Nonzero when a load or save must not proceed now: no manager, no such
// controller, a player who is not signed in (there is nowhere to keep the
// save), the player's device selector still open, or the selector just
// opened because no device with room is chosen.
uint32_t SaveGameCheck(Guest& g, uint32_t store, uint32_t user, uint32_t byte_count);
// Reads the named save. The data block, when one is handed out, is the
// caller's whatever the result, freed with FreeTracked.
uint32_t SaveGameReadNamed(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name,
                           GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data,
                           GuestPtr<be<uint32_t>> out_word);
// Writes the named save in place of the one there; the three display texts
// are not kept. Zero when the whole save was written.
uint32_t SaveGameWriteNamed(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name, uint32_t data,
                            uint32_t byte_count, GuestPtr<char> text1, GuestPtr<char> text2,
                            GuestPtr<char> text3);

}  // namespace title
