#pragma once
// The match options text: read before a match into the match option globals,
// the twenty roster records and the per-team fields of the shared record block.

#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/title_function.h"

namespace title {

// Resets the per-parse options (float option, pad sides, period length, the
// roster records' fifteen flags, the section word) and reads `text`, which
// stays the caller's. Without its four handler objects nothing is read: the
// failure is reported and the handlers that were made are deleted.
void InitMatchOptions(Guest& g, GuestPtr<char> text);
// Stores one attribute of the section the reader is in.
void MatchOptionAttributeHandler(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> name,
                                 GuestPtr<char> value);

}  // namespace title
