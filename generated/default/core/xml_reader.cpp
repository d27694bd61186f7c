// The reader reads one node per XmlReadNext call and recurses into element
// content through XmlReadNext with a null text, so the caller's single call
// reads the first element of the document with everything inside it. Names and
// attribute values are copied into buffers on the guest stack for the handler
// calls; element text is handed out in place behind a temporary terminator.

#include "generated/default/core/xml_reader.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_data.h"
#include "generated/default/title_data.h"
#include "runtime/logging/damaged_file.h"

namespace title {

namespace {

char* Host(uint32_t address) { return reinterpret_cast<char*>(GuestToHost(address)); }

uint32_t Pos(XmlReaderPtr r) { return r->position.address(); }
// The reader keeps no end address: plain text is scanned up to its '\0', so it must be terminated.
char At(XmlReaderPtr r, uint32_t offset = 0) { return Host(Pos(r))[offset]; }
void Advance(XmlReaderPtr r, uint32_t n) { r->position = Pos(r) + n; }

// strspn stops at the terminator, so advancing by a span cannot leave the text.
uint32_t SpanOf(uint32_t address, uint32_t set) { return uint32_t(std::strspn(Host(address), Host(set))); }
void SkipWhitespace(XmlReaderPtr r) { Advance(r, SpanOf(Pos(r), data::kXmlWhitespace)); }
bool StartsWith(uint32_t address, uint32_t fixed) {
    const char* f = Host(fixed);
    return std::strncmp(Host(address), f, std::strlen(f)) == 0;
}

// Calls Handle (slot 1) of a handler; a reader slot left empty drops its events.
template <class... A>
void Notify(Guest& g, GuestPtr<XmlHandler> handler, A... args) {
    if (handler) CallVirtual(g, handler.address(), 1, args...);
}

// A copy of n characters at `from`, terminated, in a buffer on the guest stack.
void CopyTerminated(const StackBuffer& buffer, uint32_t from, uint32_t n) {
    // The buffer must hold n + 1 bytes; callers compare n with the buffer size first.
    std::memcpy(Host(buffer.address()), Host(from), n);
    Host(buffer.address())[n] = '\0';
}

// Nesting depth of the reads in progress on this thread.
thread_local int g_depth = 0;

}  // namespace

// A nonzero text starts a new document, while a null one goes on from the stored position. The
// size serves to recognise and bound a token stream; plain text is bounded by its terminator.
// Element text is decoded in place, so the text must be writable.
int32_t XmlReadNext(Guest& g, XmlReaderPtr reader, GuestPtr<char> text, uint32_t size) {
    if (text) {
        if (size >= 4 && StartsWith(text.address(), data::kXmlTokenMagic)) {
            return XmlReplayTokens(g, reader, GuestPtr<uint8_t>(text.address() + 4), size - 4);
        }
        reader->position = text.address();
    }
    if (!reader->position) return XmlNothingToRead;
    // Shows below whether the prolog step moved. In `<a><!--x-->hi</a>` it skips the comment and
    // stops at 'h', so the call reports a node and XmlReadContent picks up "hi" on its next round.
    const uint32_t before = Pos(reader);
    int32_t r = XmlSkipProlog(g, reader);
    if (r < 0) return r;
    // Text that ends inside an open element also arrives here: at the terminator nothing has been
    // skipped, and the result is XmlErrorNotTag.
    if (At(reader) != '<') {
        // Inside an element, text may follow a comment or an instruction that the
        // prolog step just skipped: that node was read, the caller reads the text.
        if (!text && Pos(reader) != before && At(reader) != '\0' && g_depth > 0) return XmlNodeRead;
        return XmlErrorNotTag;
    }
    Advance(reader, 1);
    switch (At(reader)) {
        case '/':
            r = XmlReadEndTag(g, reader);
            return r < 0 ? r : XmlEndTagRead;
        // A '!' without two dashes after it, as in a DOCTYPE, fails in XmlSkipComment with
        // XmlErrorCommentOpener.
        case '!':
            r = XmlSkipComment(g, reader);
            return r < 0 ? r : XmlNodeRead;
        case '?':
            r = XmlSkipInstruction(g, reader);
            return r < 0 ? r : XmlNodeRead;
        default:
            break;
    }
    r = XmlReadTagName(g, reader, 1);
    if (r < 0) return r;
    while ((r = XmlReadAttribute(g, reader)) == XmlAttribute) {
    }
    if (r < 0) return r;
    r = XmlFinishStartTag(g, reader);
    if (r < 0) return r;
    // A self-closed element has no content, and XmlFinishStartTag has already raised its end
    // event.
    if (r == XmlSelfClosed) return XmlNodeRead;
    r = XmlReadContent(g, reader);
    // The end tag belongs to this element, so the caller is told of a complete node. Passing
    // XmlEndTagRead on would make the parent's content loop stop at its first child: in
    // `<a><b></b><c/></a>`, `c` would be left unread.
    return r == XmlEndTagRead ? XmlNodeRead : r;
}
TITLE_FUNCTION(0x820f0c88, XmlReadNext);

// The order of the tests picks the wording: a stop at the end of the text counts as cut short
// whatever the error code. For 100 bytes of text the reader stops at 100, which passes the test
// with size 100 and also with 101, where the terminator is counted.
std::string XmlDocumentDamage(int32_t result, uint32_t stop, uint32_t size) {
    if (result >= 0) return {};
    if (result == XmlErrorTokenStream) return "cut short: its token stream runs out before its end word";
    // A loaded text carries a terminator after its bytes, which may be counted.
    if (stop + 1 >= size) return tern::CutShortAt(stop) + ", inside an element";
    const char* what = result == XmlErrorTooDeep   ? "elements nested too deep"
                       : result == XmlErrorTooLong ? "a name or value too long"
                                                   : "not well-formed XML";
    return std::string(what) + " at byte " + std::to_string(stop) + "; what comes before it is read";
}

// Adds a damage report to XmlReadNext but returns its result unchanged. Events raised before the
// error have already reached the handlers.
int32_t XmlReadFile(Guest& g, XmlReaderPtr reader, GuestPtr<char> text, uint32_t size, GuestPtr<char> path) {
    const int32_t result = XmlReadNext(g, reader, text, size);
    if (result < 0) {
        const uint32_t position = Pos(reader);
        // Offset from the start of the text; a position below it gives 0 instead of wrapping
        // around.
        const uint32_t stop = position >= text.address() ? position - text.address() : 0;
        tern::NameDamagedFile("title", path ? path.get() : "", XmlDocumentDamage(result, stop, size));
    }
    return result;
}

// Skips a UTF-8 byte order mark, then whitespace, comments and instructions in any number and
// order. Success leaves the position at the first other character, which may be the terminator.
int32_t XmlSkipProlog(Guest& g, XmlReaderPtr reader) {
    if (std::strncmp(Host(Pos(reader)), "\xEF\xBB\xBF", 3) == 0) Advance(reader, 3);
    for (;;) {
        SkipWhitespace(reader);
        int32_t r;
        if (StartsWith(Pos(reader), data::kXmlCommentOpener)) {
            // Steps over the '<' alone, since XmlSkipComment and XmlSkipInstruction expect to
            // start at the '!' or '?'.
            Advance(reader, 1);
            r = XmlSkipComment(g, reader);
        } else if (StartsWith(Pos(reader), data::kXmlInstructionOpener)) {
            Advance(reader, 1);
            r = XmlSkipInstruction(g, reader);
        } else {
            return XmlNodeRead;
        }
        if (r < 0) return r;
    }
}

// With notify set the start event goes out at once, before any attribute is read, so an error in
// an attribute leaves the handler with a start and no end. With notify 0, as for end tags, the
// name is just skipped.
int32_t XmlReadTagName(Guest& g, XmlReaderPtr reader, uint32_t notify) {
    SkipWhitespace(reader);
    const uint32_t n = SpanOf(Pos(reader), data::kXmlNameChars);
    if (n == 0) return XmlErrorNoTagName;
    // Leaves one byte of the buffer for the terminator.
    if (n > kXmlNameBuffer - 1) return XmlErrorTooLong;
    if (notify) {
        // The copy lives on the guest stack for this call only; a handler that needs the name
        // later must copy it.
        StackBuffer name(g, kXmlNameBuffer);
        CopyTerminated(name, Pos(reader), n);
        Notify(g, reader->start, name.address());
    }
    Advance(reader, n);
    return XmlTagName;
}

// Reads one name="value" pair and raises its event, or returns XmlNoMoreAttributes at '>' or '/'
// without moving past it, which leaves that character to XmlFinishStartTag.
int32_t XmlReadAttribute(Guest& g, XmlReaderPtr reader) {
    SkipWhitespace(reader);
    if (At(reader) == '>' || At(reader) == '/') return XmlNoMoreAttributes;
    const uint32_t n = SpanOf(Pos(reader), data::kXmlNameChars);
    if (n == 0) return XmlErrorAttribute;
    if (n > kXmlNameBuffer - 1) return XmlErrorTooLong;
    StackBuffer name(g, kXmlNameBuffer);
    CopyTerminated(name, Pos(reader), n);
    Advance(reader, n);
    XmlDecodeEntities(g, name.As<char>(), kXmlNameBuffer);

    SkipWhitespace(reader);
    if (At(reader) != '=') {
        DebugPrintfPrefixed(g, data::kXmlMissingEqualsFormat, name.address());
        return XmlErrorNoEquals;
    }
    Advance(reader, 1);
    SkipWhitespace(reader);
    // Only double quotes are accepted; a value in single quotes ends in XmlErrorNoQuote.
    if (At(reader) != '"') {
        DebugPrintfPrefixed(g, data::kXmlMissingQuoteFormat, name.address());
        return XmlErrorNoQuote;
    }
    Advance(reader, 1);
    const char* start = Host(Pos(reader));
    // The search runs to the end of the text, so a value may contain '<' and '>'.
    const char* quote = std::strchr(start, '"');
    if (!quote) return XmlErrorAttribute;
    const uint32_t length = uint32_t(quote - start);
    // The limit applies to the raw value, before entities shrink it.
    if (length >= kXmlValueBuffer) return XmlErrorTooLong;
    StackBuffer value(g, kXmlValueBuffer);
    CopyTerminated(value, Pos(reader), length);
    Advance(reader, length + 1);
    // Decoded only after the closing quote was found, so no decoded character can end the value
    // early.
    XmlDecodeEntities(g, value.As<char>(), kXmlValueBuffer);
    Notify(g, reader->attribute, name.address(), value.address());
    return XmlAttribute;
}

// The '>' must follow the '/' directly: "/ >" gives XmlErrorStartTag.
int32_t XmlFinishStartTag(Guest& g, XmlReaderPtr reader) {
    bool self_closed = false;
    if (At(reader) == '/') {
        Advance(reader, 1);
        self_closed = true;
    }
    if (At(reader) != '>') return XmlErrorStartTag;
    Advance(reader, 1);
    if (!self_closed) return XmlStartTagClosed;
    // No end tag will follow, so the end event is raised here to match the start event.
    Notify(g, reader->end);
    return XmlSelfClosed;
}

// Alternates between a run of text and one node until a node turns out to be this element's end
// tag. Child elements recurse through XmlReadNext, which calls back here one level deeper.
int32_t XmlReadContent(Guest& g, XmlReaderPtr reader) {
    // Bounds the recursion, and with it the use of the host stack. The scope object lowers the
    // count on every return, so an error deep inside leaves it balanced for the next document.
    if (g_depth >= kXmlMaxDepth) return XmlErrorTooDeep;
    struct DepthScope {
        DepthScope() { ++g_depth; }
        ~DepthScope() { --g_depth; }
    } scope;
    const char* ws = Host(data::kXmlWhitespace);
    for (;;) {
        const uint32_t start = Pos(reader);
        SkipWhitespace(reader);
        if (At(reader) != '<') reader->position = start;  // text keeps its leading whitespace

        char* text = Host(Pos(reader));
        char* p = text;
        // Points at the last character that is not whitespace; null means the run holds none.
        char* last = nullptr;
        for (; *p != '<' && *p != '\0'; ++p) {
            if (!std::strchr(ws, *p)) last = p;
        }
        if (last) {
            // Text of only whitespace raises no event; trailing whitespace is cut.
            const char saved = last[1];
            // The overwritten character can be the '<' of the next tag: in "hi<b>" last is 'i' and
            // last[1] is '<'. It has to be restored before reading goes on.
            last[1] = '\0';
            // The size includes the temporary terminator: for "hi", last - text is 1, which gives
            // 3 bytes.
            XmlDecodeEntities(g, reader->position, uint32_t(last - text) + 2);
            Notify(g, reader->text, Pos(reader));
            last[1] = saved;
        }
        // p was found before decoding, so the position lands on the '<' even if the text has
        // become shorter.
        reader->position = Pos(reader) + uint32_t(p - text);

        const int32_t r = XmlReadNext(g, reader, GuestPtr<char>(), 0);
        if (r == XmlEndTagRead) return XmlEndTagRead;
        if (r < 0) return r;
    }
}

int32_t XmlReadEndTag(Guest& g, XmlReaderPtr reader) {
    SkipWhitespace(reader);
    if (At(reader) != '/') return XmlErrorEndTag;
    Advance(reader, 1);
    // The result is ignored too: a missing name passes, so `</>` closes the element. An overlong
    // name is not skipped and fails the test for '>' below.
    XmlReadTagName(g, reader, 0);  // the name is skipped, not compared
    SkipWhitespace(reader);
    if (At(reader) != '>') return XmlErrorEndTag;
    Advance(reader, 1);
    Notify(g, reader->end);
    return XmlEndTagRead;
}

// Starts at the '!', with the '<' already consumed. If the closer is missing, the position stays
// just behind the opener, so a damage report points there and not at the end of the text.
int32_t XmlSkipComment(Guest&, XmlReaderPtr reader) {
    for (char c : {'!', '-', '-'}) {
        if (At(reader) != c) return XmlErrorCommentOpener;
        Advance(reader, 1);
    }
    const char* closer = Host(data::kXmlCommentCloser);
    const char* found = std::strstr(Host(Pos(reader)), closer);
    if (!found) return XmlErrorCommentCloser;
    Advance(reader, uint32_t(found - Host(Pos(reader)) + std::strlen(closer)));
    return XmlNodeRead;
}

// Skips to behind the closer and raises no event. An encoding declaration is checked on the way
// through assertions, which do not alter the returned code.
int32_t XmlSkipInstruction(Guest& g, XmlReaderPtr reader) {
    if (At(reader) != '?') return XmlErrorInstructionOpener;
    Advance(reader, 1);
    const char* closer = Host(data::kXmlInstructionCloser);
    const char* here = Host(Pos(reader));
    const char* end = std::strstr(here, closer);
    // The encoding declaration is looked for inside this instruction only.
    const char* word = std::strstr(here, Host(data::kXmlEncodingWord));
    // Without a closer the word is accepted anywhere ahead; the missing closer is then reported
    // below.
    if (word && (!end || word < end)) {
        Advance(reader, uint32_t(word - here + std::strlen(Host(data::kXmlEncodingWord))));
        SkipWhitespace(reader);
        bool well_formed = false;
        if (At(reader) == '=') {
            Advance(reader, 1);
            SkipWhitespace(reader);
            if (At(reader) == '"') {
                Advance(reader, 1);
                well_formed = true;
                const char* expected = Host(data::kXmlEncodingValue);
                // Compares as many characters as the expected value has, with case; what follows
                // them is not looked at.
                AssertMsg(g, std::strncmp(Host(Pos(reader)), expected, std::strlen(expected)) == 0,
                          data::kXmlEncodingFormat);
            }
        }
        AssertMsg(g, well_formed, data::kXmlEncodingSyntaxFormat);
    }
    here = Host(Pos(reader));
    // Searched again because the encoding check may have moved the position.
    end = std::strstr(here, closer);
    if (!end) return XmlErrorInstructionCloser;
    Advance(reader, uint32_t(end - here + std::strlen(closer)));
    return XmlNodeRead;
}

void XmlReplaceAll(Guest&, GuestPtr<char> text, uint32_t size, GuestPtr<char> pattern,
                   GuestPtr<char> replacement) {
    char* t = Host(text.address());
    const char* pat = Host(pattern.address());
    const char* rep = Host(replacement.address());
    const size_t plen = std::strlen(pat), rlen = std::strlen(rep);
    if (plen == 0 || rlen > plen) return;  // decoding in place never grows the text
    // The search goes on after each replacement, so an escaped entity ("&amp;lt;")
    // decodes once, to its literal text.
    size_t from = 0;
    while (char* hit = std::strstr(t + from, pat)) {
        const size_t k = size_t(hit - t);
        // size limits where a replacement may begin, while the searches and the move rely on the
        // terminator.
        if (k >= size) return;
        std::memcpy(hit, rep, std::min(rlen, size - k));
        // Closes the gap, terminator included. Replacing "&lt;" by "<" in "a&lt;b" writes at index
        // 1, moves "b" from 5 to 2 and resumes the search at 2.
        std::memmove(hit + rlen, hit + plen, std::strlen(hit + plen) + 1);
        from = k + rlen;
    }
}

// Each pass works on the result of the one before, so the order of the table matters: with "&amp;"
// ahead of "&lt;", "&amp;lt;" would end as "<". An entity without a table entry stays as written.
void XmlDecodeEntities(Guest& g, GuestPtr<char> text, uint32_t size) {
    for (int i = 0; i < 3; ++i) {
        XmlReplaceAll(g, text, size, GuestPtr<char>(data::kXmlEntityPatterns[i]),
                      GuestPtr<char>(data::kXmlEntityReplacements[i]));
    }
}

// Raises the same kinds of events from a compact form: a string count, the strings with 16-bit
// lengths, then event words. The top four bits of a word are its kind, the other 28 a string
// index, so 0x20000003 is an attribute named by string 3, with its value in the next word.
int32_t XmlReplayTokens(Guest& g, XmlReaderPtr reader, GuestPtr<uint8_t> data, uint32_t size) {
    uint32_t pos = data.address();
    // pos moves only after a fits check, so it never passes end and the unsigned difference in
    // fits cannot wrap.
    const uint32_t end = pos + size;
    reader->position = pos;
    // Every read checks that its bytes lie inside the stream: a stream cut short (or
    // one that lacks its end word) ends the replay with an error, not a read beyond it.
    auto fits = [&](uint32_t n) { return end - pos >= n; };
    if (!fits(4)) return XmlErrorTokenStream;
    const uint32_t count = Load32(pos);
    pos += 4;
    // Keeps count * 4 within 32 bits: 0x3FFFFFFF gives 0xFFFFFFFC, while one more would wrap to 0.
    if (count > 0x3FFFFFFF) return XmlNodeRead;
    const uint32_t table = count ? AllocTracked(g, count * 4) : 0;
    if (count && !table) return XmlNodeRead;
    // Counts the strings really allocated, so the cleanup frees exactly those even when the loop
    // stops early.
    uint32_t made = 0;
    // Two ways to fail: a cleared intact suppresses the events but still returns XmlNodeRead,
    // while a stream that runs out returns XmlErrorTokenStream. Both skip the event loop and go on
    // to the cleanup.
    bool intact = true;
    int32_t result = XmlNodeRead;
    for (; made < count; ++made) {
        if (!fits(2)) {
            result = XmlErrorTokenStream;
            break;
        }
        const uint16_t length = Load16(pos);
        if (length > 0x7FFF) {
            intact = false;  // a damaged stream: no events from it
            break;
        }
        if (!fits(2u + length)) {
            result = XmlErrorTokenStream;
            break;
        }
        const uint32_t s = AllocTracked(g, uint32_t(length) + 1);
        if (!s) {
            intact = false;
            break;
        }
        std::memcpy(Host(s), Host(pos + 2), length);
        Host(s)[length] = '\0';
        Store32(table + 4 * made, s);
        pos += 2 + length;
    }
    // A string index outside the table raises no event.
    auto string_at = [&](uint32_t word, uint32_t& out) {
        const uint32_t index = word & 0x0FFFFFFF;
        if (index >= count) return false;
        out = Load32(table + 4 * index);
        return true;
    };
    while (intact && result == XmlNodeRead) {
        if (!fits(4)) {
            result = XmlErrorTokenStream;
            break;
        }
        const uint32_t word = Load32(pos);
        pos += 4;
        const uint32_t kind = word >> 28;
        uint32_t a = 0, b = 0;
        if (kind == 15) break;
        switch (kind) {
            case 1:
                if (string_at(word, a)) Notify(g, reader->start, a);
                break;
            case 2: {
                if (!fits(4)) {
                    result = XmlErrorTokenStream;
                    // Leaves only the switch; the changed result then ends the loop.
                    break;
                }
                const uint32_t value_word = Load32(pos);
                pos += 4;
                // Both words are consumed before the indices are tested, so a bad index drops this
                // event without putting later ones out of step.
                if (string_at(word, a) && string_at(value_word, b)) Notify(g, reader->attribute, a, b);
                break;
            }
            case 3:
                if (string_at(word, a)) Notify(g, reader->text, a);
                break;
            case 4:
                Notify(g, reader->end);
                break;
            default:
                break;
        }
    }
    reader->position = pos;
    // The strings last only for the replay, so handlers must not keep their addresses.
    for (uint32_t i = 0; i < made; ++i) FreeTracked(g, Load32(table + 4 * i));
    FreeTracked(g, table);
    return result;
}

// The ignoring handler.

void XmlHandlerDelete(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags) {
    // A handler owns nothing but its own memory, which bit 0 of flags releases.
    if (flags & 1) FreeTracked(g, handler.address());
}
TITLE_FUNCTION_SYNTHETIC(XmlHandlerDelete);

void XmlIgnoreHandle(Guest&, GuestPtr<XmlHandler>) {}
TITLE_FUNCTION_SYNTHETIC(XmlIgnoreHandle);

namespace {
// Delete is slot 0 and handle slot 1; Notify calls by that number, so the order must stay.
const TitleDatum kXmlHandlerData[] = {
    DatumU32("XmlIgnoreHandler vtable: delete", data::kXmlIgnoreHandlerVtable,
             GuestAddressOf<&XmlHandlerDelete>(), DataOrigin::Chosen),
    DatumU32("XmlIgnoreHandler vtable: handle", data::kXmlIgnoreHandlerVtable + 4,
             GuestAddressOf<&XmlIgnoreHandle>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kXmlHandlerData);
}  // namespace

// Sets up a handler in memory that the caller provides; NewXmlIgnoreHandler allocates its own.
void ConstructXmlIgnoreHandler(Guest&, GuestPtr<XmlHandler> handler) {
    handler->vtable = data::kXmlIgnoreHandlerVtable;
}

// Returns null when the allocation fails. The vtable must follow the slot order above, with the
// event function in slot 1.
GuestPtr<XmlHandler> NewXmlHandler(Guest& g, uint32_t vtable) {
    GuestPtr<XmlHandler> h(AllocTracked(g, sizeof(XmlHandler)));
    if (h) h->vtable = vtable;
    return h;
}

GuestPtr<XmlHandler> NewXmlIgnoreHandler(Guest& g) { return NewXmlHandler(g, data::kXmlIgnoreHandlerVtable); }

}  // namespace title
