#pragma once
// The title's small event-driven XML reader. A caller fills an XmlReader with
// four handler objects, hands the whole document to XmlReadNext once, and gets
// the first element with everything inside it as events: element start (name),
// attribute (name, value), text, element end. A document that begins with the
// token magic is a pre-tokenised stream of the same events and is replayed.
//
// The reader works in place: the document must be writable and NUL-terminated.

#include <cstdint>
#include <string>

#include "generated/default/title_function.h"

namespace title {

// A handler object: virtual slot 0 is the deleting destructor (flags, bit 0 =
// free), slot 1 Handle. Handle's arguments depend on the reader slot it fills:
// start (name), attribute (name, value), text (text), end (none).
struct XmlHandler {
    be<uint32_t> vtable;
};
static_assert(sizeof(XmlHandler) == 4);

struct XmlReader {
    GuestPtr<XmlHandler> start;
    GuestPtr<XmlHandler> attribute;
    GuestPtr<XmlHandler> text;
    GuestPtr<XmlHandler> end;
    GuestPtr<char> position;  // next character to read; 0 = nothing to read
};
static_assert(sizeof(XmlReader) == 20);

enum XmlResult : int32_t {
    XmlNothingToRead = 1,
    XmlTagName = 2,
    XmlAttribute = 3,
    XmlNoMoreAttributes = 4,
    XmlSelfClosed = 5,
    XmlStartTagClosed = 6,
    XmlNodeRead = 7,
    XmlEndTagRead = 8,
    XmlErrorNotTag = -2,
    XmlErrorNoTagName = -3,
    XmlErrorAttribute = -4,
    XmlErrorNoEquals = -5,
    XmlErrorNoQuote = -6,
    XmlErrorTooLong = -7,
    XmlErrorStartTag = -8,
    XmlErrorEndTag = -9,
    XmlErrorCommentOpener = -10,
    XmlErrorCommentCloser = -11,
    XmlErrorInstructionOpener = -12,
    XmlErrorInstructionCloser = -13,
    XmlErrorTooDeep = -14,      // elements nested deeper than kXmlMaxDepth
    XmlErrorTokenStream = -15,  // a token stream that runs out before its end word
};

inline constexpr uint32_t kXmlNameBuffer = 256;
inline constexpr uint32_t kXmlValueBuffer = 512;
inline constexpr int kXmlMaxDepth = 256;

using XmlReaderPtr = GuestPtr<XmlReader>;

// `size` bounds a token stream that starts at `text`; with a null text (the
// recursion goes on at the reader's position) it is not used.
int32_t XmlReadNext(Guest& g, XmlReaderPtr reader, GuestPtr<char> text, uint32_t size);

// XmlReadNext over a whole document loaded from the game file `path`. A
// document that is not read to its end (cut short, or not XML from some byte
// on) names its file once, at warning level; what was read stays read.
int32_t XmlReadFile(Guest& g, XmlReaderPtr reader, GuestPtr<char> text, uint32_t size, GuestPtr<char> path);
// Why a whole document did not read, from XmlReadNext's result and where the
// reader stopped (`stop` bytes after the start of a text of `size` bytes).
std::string XmlDocumentDamage(int32_t result, uint32_t stop, uint32_t size);

// The steps, each working at the reader's position and advancing it.
int32_t XmlSkipProlog(Guest& g, XmlReaderPtr reader);
int32_t XmlReadTagName(Guest& g, XmlReaderPtr reader, uint32_t notify);
int32_t XmlReadAttribute(Guest& g, XmlReaderPtr reader);
int32_t XmlFinishStartTag(Guest& g, XmlReaderPtr reader);
int32_t XmlReadContent(Guest& g, XmlReaderPtr reader);
int32_t XmlReadEndTag(Guest& g, XmlReaderPtr reader);
int32_t XmlSkipComment(Guest& g, XmlReaderPtr reader);
int32_t XmlSkipInstruction(Guest& g, XmlReaderPtr reader);
// `size`: the bytes of the stream after the magic; nothing outside them is read.
int32_t XmlReplayTokens(Guest& g, XmlReaderPtr reader, GuestPtr<uint8_t> data, uint32_t size);
void XmlDecodeEntities(Guest& g, GuestPtr<char> text, uint32_t size);
void XmlReplaceAll(Guest& g, GuestPtr<char> text, uint32_t size, GuestPtr<char> pattern,
                   GuestPtr<char> replacement);

// The shared handler that ignores its events.
void ConstructXmlIgnoreHandler(Guest& g, GuestPtr<XmlHandler> handler);
// A new handler object with the given virtual table, from AllocTracked, or null.
GuestPtr<XmlHandler> NewXmlHandler(Guest& g, uint32_t vtable);
// A new ignoring handler, or null.
GuestPtr<XmlHandler> NewXmlIgnoreHandler(Guest& g);
// Deleting destructor shared by handlers that own nothing besides themselves.
void XmlHandlerDelete(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags);

}  // namespace title
