#pragma once
// The pictures that belong to the two sides of a match and to the members of
// a roster: image resources whose paths are built from the side's short name
// or the member's two names. Roster names can come from saved rosters, so a
// name that could leave the picture folder (a separator, "..", a drive or a
// control character) gives no path: it is reported and nothing is
// registered, found or released for it.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

constexpr uint32_t kFilteredNameCapacity = 32;  // characters, terminator included
constexpr uint32_t kFilterSourceLimit = 254;    // characters read of a source name
constexpr uint32_t kPicturePathSize = 256;      // bytes

// Copies into `destination` (room for `capacity` characters, terminator
// included) the characters of `source` that the allowed set holds. Only the
// first 254 characters of the source are read; the kept text is cut to fit.
void FilterNameCharacters(Guest& g, uint32_t ignored, uint32_t source, uint32_t destination,
                          uint32_t capacity);

// The member picture path of a roster member into a 256-byte `path`; false
// (reported, path empty) when a filtered name is unfit for a path.
bool BuildMemberPicturePath(Guest& g, uint32_t member, uint32_t path);

// Registers the five side pictures of each side and the member pictures not
// registered yet; a second side with side 0's short name is left out.
void SyncUiEntryList(Guest& g, GuestPtr<UiManager> manager);
// Registers (without looking first) or releases the pictures of the record's members.
void RegisterRosterImages(Guest& g, uint32_t ignored, uint32_t record);
void ReleaseRosterImages(Guest& g, uint32_t ignored, uint32_t record);
// Sets the element's text to the member's picture name when that picture is
// registered, otherwise to the default text.
void SetElementTextFromEntry(Guest& g, uint32_t ignored, uint32_t element, uint32_t first, uint32_t second);

}  // namespace title
