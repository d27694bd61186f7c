#pragma once
// The handler classes the render side gives the title's XML reader, and the
// reader record they sit in: four handler pointers (element start, attribute,
// text, element end), then the reader's position in the text.

#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/title_function.h"

namespace title {

// A handler with no state that ignores whatever it receives: it fills the
// positions of the reader record whose events a loader does not use.
using IgnoringXmlHandler = XmlHandler;
// The five-word reader record.
using XmlHandlerReaderRecord = XmlReader;

// A new ignoring handler from AllocTracked, or null when that fails.
GuestPtr<IgnoringXmlHandler> NewIgnoringXmlHandler(Guest& g);

// Runs the reader once over the whole document `text` with the four handlers
// (a null one leaves its events undelivered), then deletes every handler that is
// set through its deleting destructor. The reader's result. A document read
// only in part names the game file `path` it came from (none when null: the
// caller says it).
int32_t ReadXmlWithHandlers(Guest& g, GuestPtr<char> text, uint32_t size, GuestPtr<XmlHandler> start,
                            GuestPtr<XmlHandler> attribute, GuestPtr<XmlHandler> text_handler,
                            GuestPtr<XmlHandler> end, GuestPtr<char> path = GuestPtr<char>());

}  // namespace title
