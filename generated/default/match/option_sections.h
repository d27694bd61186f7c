#pragma once
// The options reader's start- and end-tag handlers: they keep the section word
// that tells the attribute handler which element it is in.

#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/title_function.h"

namespace title {

// Enters the section the element names; another element keeps the section.
void EnterOptionSection(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> name);
// A player element closes back into its team, a team or pad element to none;
// a match element's section lasts until the next section element.
void LeaveOptionSection(Guest& g, GuestPtr<XmlHandler> handler);

}  // namespace title
