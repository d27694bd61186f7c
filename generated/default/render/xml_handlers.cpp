// The ignoring handler and the reader record's set-up and release.

#include "generated/default/render/xml_handlers.h"

#include "generated/default/match/release_objects.h"

namespace title {

GuestPtr<IgnoringXmlHandler> NewIgnoringXmlHandler(Guest& g) { return NewXmlIgnoreHandler(g); }

// Takes over the handlers: they are released here whatever the read returns, so a caller must not
// use them afterwards.
int32_t ReadXmlWithHandlers(Guest& g, GuestPtr<char> text, uint32_t size, GuestPtr<XmlHandler> start,
                            GuestPtr<XmlHandler> attribute, GuestPtr<XmlHandler> text_handler,
                            GuestPtr<XmlHandler> end, GuestPtr<char> path) {
    StackBuffer frame(g, sizeof(XmlHandlerReaderRecord));
    auto reader = frame.As<XmlHandlerReaderRecord>();
    reader->start = start;
    reader->attribute = attribute;
    reader->text = text_handler;
    reader->end = end;
    // Reading starts at the beginning of the text.
    reader->position = 0u;
    const int32_t result =
        path ? XmlReadFile(g, reader, text, size, path) : XmlReadNext(g, reader, text, size);
    // The record is passed as an array of four object words, so the handler pointers must stay its
    // first four fields.
    ReleaseFourObjects(g, GuestPtr<be<uint32_t>>(reader.address()));
    return result;
}

}  // namespace title
