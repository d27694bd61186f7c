/*
 * Feeds documents to the XML reader and compares the events it delivers, and its result codes,
 * with expected lists. Guest callbacks append each event to g_events as text: "<name" for a start,
 * "@name=value" for an attribute, quoted text, and ">" for an end. The fixture wraps each callback
 * in a handler object and empties the list once, so a test that reads again and compares events
 * must clear it itself. A derived fixture builds pre-tokenised binary documents, which pass
 * through the same XmlReadNext and raise the same events.
 */
#include "generated/default/core/xml_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/core/math_data.h"
#include "generated/default/title_function.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using Events = std::vector<std::string>;

Events g_events;
std::string Text(uint32_t address) { return tern::memory::ReadGuestString(address, 4096); }

void RecordStart(Guest&, uint32_t, uint32_t name) { g_events.push_back("<" + Text(name)); }
TITLE_FUNCTION_SYNTHETIC(RecordStart);
void RecordAttribute(Guest&, uint32_t, uint32_t name, uint32_t value) {
    g_events.push_back("@" + Text(name) + "=" + Text(value));
}
TITLE_FUNCTION_SYNTHETIC(RecordAttribute);
void RecordText(Guest&, uint32_t, uint32_t text) { g_events.push_back("'" + Text(text) + "'"); }
TITLE_FUNCTION_SYNTHETIC(RecordText);
// The end event carries no name, so a ">" is matched to its start by order alone.
void RecordEnd(Guest&, uint32_t) { g_events.push_back(">"); }
TITLE_FUNCTION_SYNTHETIC(RecordEnd);

class XmlReaderTest : public test::GuestFixture {
  protected:
    XmlReaderTest() {
        g_events.clear();
        reader_ = New<XmlReader>();
        reader_->start = Handler(GuestAddressOf<&RecordStart>());
        reader_->attribute = Handler(GuestAddressOf<&RecordAttribute>());
        reader_->text = Handler(GuestAddressOf<&RecordText>());
        reader_->end = Handler(GuestAddressOf<&RecordEnd>());
    }

    // Each handler gets a vtable of its own with two slots, the delete function at offset 0 and
    // the event callback at offset 4, so one object serves one kind of event.
    GuestPtr<XmlHandler> Handler(uint32_t handle) {
        uint32_t vtable = Alloc(8);
        Store32(vtable, GuestAddressOf<&XmlHandlerDelete>());
        Store32(vtable + 4, handle);
        auto h = New<XmlHandler>();
        h->vtable = vtable;
        return h;
    }

    int32_t Read(const std::string& document) {
        return XmlReadNext(guest(), reader_, GuestPtr<char>(GuestText(document)), uint32_t(document.size()));
    }

    XmlReaderPtr reader_;
};

TEST_F(XmlReaderTest, ElementsAttributesTextAndNesting) {
    const std::string doc =
        "<root a=\"1\" b = \"x &amp; y\">\n"
        "  <child>  hello &lt;world&gt;  </child>\n"
        "  <empty k=\"v\"/>\n"
        "  tail  \n"
        "  <outer><inner>deep</inner></outer>\n"
        "</root>\n"
        "<second/>";
    // Whitespace alone between two tags, as between <root> and <child>, gives no event. A
    // self-closing tag gives a start and an end.
    EXPECT_EQ(Read(doc), XmlNodeRead);
    // Text keeps its leading whitespace (from the end of the previous tag) and
    // loses its trailing whitespace.
    const Events expected = {"<root",  "@a=1",   "@b=x & y", "<child", "'  hello <world>'",
                             ">",      "<empty", "@k=v",     ">",      "'\n  tail'",
                             "<outer", "<inner", "'deep'",   ">",      ">",
                             ">"};
    EXPECT_EQ(g_events, expected);  // the second top-level element is not read
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(XmlReaderTest, PrologIsSkippedAndEncodingChecked) {
    EXPECT_EQ(Read("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n<r>x</r>"),
              XmlNodeRead);
    EXPECT_EQ(g_events, (Events{"<r", "'x'", ">"}));
    EXPECT_EQ(ReportCount(), 0u);

    g_events.clear();
    EXPECT_EQ(Read("<?xml version=\"1.0\" encoding=\"latin1\"?><r/>"), XmlNodeRead);
    EXPECT_EQ(g_events, (Events{"<r", ">"}));
    // The encoding "latin1" is reported once, but the document is read all the same.
    EXPECT_EQ(ReportCount(), 1u);

    // A declaration without an encoding does not reach into the document for one.
    g_events.clear();
    ClearReports();
    EXPECT_EQ(Read("<?xml version=\"1.0\"?><r>encoding=\"x\"</r>"), XmlNodeRead);
    EXPECT_EQ(g_events, (Events{"<r", "'encoding=\"x\"'", ">"}));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(XmlReaderTest, ResultCodesOfMalformedInput) {
    // Each pair straddles a limit: a name of 255 characters passes and one of 256 fails, and a
    // value of 511 passes and one of 512 fails.
    const std::string name255(255, 'n'), name256(256, 'n');
    const std::string value511(511, 'v'), value512(512, 'v');
    // A text that runs out where a tag is due gives XmlErrorNotTag, the same code as a document
    // without any tag, so "<a>text" and "text" end alike. A lone end tag has a code of its own,
    // XmlEndTagRead.
    const struct {
        std::string doc;
        int32_t result;
    } cases[] = {
        {"", XmlErrorNotTag},
        {"   \n ", XmlErrorNotTag},
        {"text", XmlErrorNotTag},
        {"<" + name255 + "/>", XmlNodeRead},
        {"<" + name256 + "/>", XmlErrorTooLong},
        {"<a " + name256 + "=\"1\"/>", XmlErrorTooLong},
        {"<a v=\"" + value511 + "\"/>", XmlNodeRead},
        {"<a v=\"" + value512 + "\"/>", XmlErrorTooLong},
        {"<>", XmlErrorNoTagName},
        {"<a b=\"1/>", XmlErrorAttribute},  // no closing quote
        {"<a =\"1\"/>", XmlErrorAttribute},
        {"<a b\"1\"/>", XmlErrorNoEquals},
        {"<a b=1/>", XmlErrorNoQuote},
        {"<a", XmlErrorAttribute},          // truncated start tag
        {"<a b=\"1\"", XmlErrorAttribute},  // truncated after an attribute
        {"<a/ >", XmlErrorStartTag},
        {"<a>text", XmlErrorNotTag},  // unclosed element
        {"<a><b>text</b>", XmlErrorNotTag},
        {"<a>text</a", XmlErrorEndTag},
        {"<a></a x>", XmlErrorEndTag},
        {"<a></b>", XmlNodeRead},  // end tag names are not compared
        {"<a></>", XmlNodeRead},
        {"<!x>", XmlErrorCommentOpener},
        {"<a><!x></a>", XmlErrorCommentOpener},
        {"<!-- open", XmlErrorCommentCloser},
        {"<?xml ", XmlErrorInstructionCloser},
        {"</a>", XmlEndTagRead},
    };
    for (const auto& c : cases) {
        g_events.clear();
        EXPECT_EQ(Read(c.doc), c.result) << c.doc.substr(0, 40);
    }
    // Nothing to read: a null text with a null position.
    reader_->position = 0u;
    EXPECT_EQ(XmlReadNext(guest(), reader_, GuestPtr<char>(), 0), XmlNothingToRead);
}

TEST_F(XmlReaderTest, RegisteredEntryReadsThroughGuestRegisters) {
    // Calls by guest address instead of the C++ function, so the arguments and the result pass
    // through guest registers. Only the reader and the text are given here, no length.
    EXPECT_EQ(CallGuest<int32_t>(guest(), 0x820f0c88, reader_, GuestPtr<char>(GuestText("<a b=\"c\"/>"))),
              XmlNodeRead);
    EXPECT_EQ(g_events, (Events{"<a", "@b=c", ">"}));
}

TEST_F(XmlReaderTest, EventsBeforeAnErrorStayDelivered) {
    EXPECT_EQ(Read("<a x=\"1\"><b>one</b>two"), XmlErrorNotTag);
    // Nothing is rolled back: "<a" has no matching ">", so whoever receives the events can be left
    // with an open element when the read fails.
    EXPECT_EQ(g_events, (Events{"<a", "@x=1", "<b", "'one'", ">", "'two'"}));
}

TEST_F(XmlReaderTest, TextAfterACommentInsideAnElementIsRead) {
    EXPECT_EQ(Read("<a><!-- c -->text<?pi x?>more<b/></a>"), XmlNodeRead);
    // The comment and the instruction leave no event but do split the text, so "text" and "more"
    // arrive separately.
    EXPECT_EQ(g_events, (Events{"<a", "'text'", "'more'", "<b", ">", ">"}));
}

TEST_F(XmlReaderTest, EntitiesDecodeOnce) {
    EXPECT_EQ(Read("<a v=\"&amp;lt;\">&amp;amp; &lt;b&gt;</a>"), XmlNodeRead);
    // "&amp;lt;" becomes "&lt;" and stops there; a second pass would turn it into "<".
    EXPECT_EQ(g_events, (Events{"<a", "@v=&lt;", "'&amp; <b>'", ">"}));
}

TEST_F(XmlReaderTest, DeepNestingStopsWithoutACrash) {
    std::string doc;
    for (int i = 0; i < 100000; ++i) doc += "<a>";
    EXPECT_EQ(Read(doc), XmlErrorTooDeep);
    // No element is closed, so all of these are start events: one more than kXmlMaxDepth is
    // delivered before the read gives up.
    EXPECT_EQ(g_events.size(), size_t(kXmlMaxDepth) + 1);

    g_events.clear();
    doc.clear();
    // One level below the limit, the same kind of document must still read to its end.
    for (int i = 0; i < kXmlMaxDepth - 1; ++i) doc += "<a>";
    for (int i = 0; i < kXmlMaxDepth - 1; ++i) doc += "</a>";
    EXPECT_EQ(Read(doc), XmlNodeRead);
}

// A null handler drops its own kind of event; the start, the end and the result stay as they were.
TEST_F(XmlReaderTest, EmptyHandlerSlotsDropTheirEvents) {
    reader_->attribute = 0u;
    reader_->text = 0u;
    EXPECT_EQ(Read("<a b=\"1\">t</a>"), XmlNodeRead);
    EXPECT_EQ(g_events, (Events{"<a", ">"}));
}

// Pre-tokenised documents.
class XmlTokens : public XmlReaderTest {
  protected:
    // The whole document as bytes: the four-byte magic, a 32-bit string count, the strings, each
    // behind a 16-bit length, then the token words. Numbers are big-endian.
    std::vector<uint8_t> blob_;

    // Appends the most significant byte first, so 0x10000005 is stored as 10 00 00 05.
    void Word(uint32_t w) {
        for (int s = 24; s >= 0; s -= 8) blob_.push_back(uint8_t(w >> s));
    }
    // Assigns the magic rather than appending it, which starts a new document, so this call comes
    // before any Word(). The magic is read from guest data, not repeated here.
    void Strings(std::initializer_list<std::string> strings) {
        const std::string magic = tern::memory::ReadGuestString(data::kXmlTokenMagic, 4);
        blob_.assign(magic.begin(), magic.end());
        Word(uint32_t(strings.size()));
        for (const std::string& s : strings) {
            blob_.push_back(uint8_t(s.size() >> 8));
            blob_.push_back(uint8_t(s.size()));
            blob_.insert(blob_.end(), s.begin(), s.end());
        }
    }
    // The guest block has one byte more than the document, but the length passed to the reader
    // leaves it out.
    int32_t Replay() {
        uint32_t doc = Alloc(uint32_t(blob_.size() + 1));
        std::memcpy(GuestToHost(doc), blob_.data(), blob_.size());
        return XmlReadNext(guest(), reader_, GuestPtr<char>(doc), uint32_t(blob_.size()));
    }
};

TEST_F(XmlTokens, ReplaysEventsInOrderAndSkipsUnknownKinds) {
    // A token word has its kind in the top four bits and a string index below: 0x20000001 is an
    // attribute named by string 1, "key", and takes its value index, 2, from the next word.
    Strings({"root", "key", "value", "some text"});
    Word(0x10000000);  // start "root"
    Word(0x20000001);  // attribute "key" ...
    Word(0x00000002);  // ... = "value"
    Word(0x90000000);  // unknown kind: skipped
    Word(0x30000003);  // text
    Word(0x40000000);  // end
    Word(0xF0000000);
    Word(0x10000000);  // after the end of the stream: not read
    EXPECT_EQ(Replay(), XmlNodeRead);
    EXPECT_EQ(g_events, (Events{"<root", "@key=value", "'some text'", ">"}));
}

TEST_F(XmlTokens, DamagedStreamsRaiseNoEventsOutsideTheTable) {
    Strings({"a"});
    Word(0x10000005);  // index past the table: no event
    Word(0x10000000);
    Word(0xF0000000);
    EXPECT_EQ(Replay(), XmlNodeRead);
    EXPECT_EQ(g_events, (Events{"<a"}));

    g_events.clear();
    Strings({"a"});
    // Offset 8 follows the magic and the count, so this is the high byte of the first length. The
    // string now claims 32769 bytes in a document of 19, so the start token finds no usable string
    // and raises nothing.
    blob_[8] = 0x80;  // the string's length field reads 0x8001
    Word(0x10000000);
    Word(0xF0000000);
    EXPECT_EQ(Replay(), XmlNodeRead);
    EXPECT_TRUE(g_events.empty());
}

// Found by fuzzing: a stream without its end word used to be replayed past the
// loaded block until the process crashed. The replay stops at the document's end.
TEST_F(XmlTokens, StreamsCutShortEndWithAnErrorInsideTheirBlock) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;  // after the string table of one string "a"
        size_t cut;                   // bytes taken off the end of the stream
        Events events;
    };
    // An attribute whose value word is absent is not delivered by halves. The last case cuts three
    // of the four characters of "abcd", so the stream ends inside the string table and no event is
    // raised.
    const std::vector<Case> cases = {
        {"no end word", {0x10000000, 0x40000000}, 0, {"<abcd", ">"}},
        {"attribute without its value word", {0x10000000, 0x20000000}, 0, {"<abcd"}},
        {"end word cut in half", {0x10000000, 0xF0000000}, 2, {"<abcd"}},
        {"string table cut short", {}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_events.clear();
        Strings({"abcd"});
        for (uint32_t w : c.words) Word(w);
        blob_.resize(blob_.size() - c.cut);
        // Allocated here rather than through Replay(), so that the block is already counted in
        // "before" and any difference comes from the read itself.
        const uint32_t doc = Alloc(uint32_t(blob_.size() + 1));
        std::memcpy(GuestToHost(doc), blob_.data(), blob_.size());
        const uint32_t before = heap().bytes_in_use();
        EXPECT_EQ(XmlReadNext(guest(), reader_, GuestPtr<char>(doc), uint32_t(blob_.size())),
                  XmlErrorTokenStream);
        EXPECT_EQ(g_events, c.events);
        EXPECT_EQ(heap().bytes_in_use(), before) << "the string table is freed";
    }

    // The fuzzer's input: the magic, then twelve zero bytes (no strings, then skipped words).
    blob_ = {'X', 'T', 'K', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The first four zero bytes are the string count, the other eight are two words of kind 0.
    // Both are skipped, and then the document ends without an end word.
    EXPECT_EQ(Replay(), XmlErrorTokenStream);
    // The text holds the full magic but the length says 2, so the length must decide before the
    // magic is compared.
    EXPECT_EQ(XmlReadNext(guest(), reader_, GuestPtr<char>(GuestText("XTK1")), 2), XmlErrorNotTag)
        << "a document shorter than the magic is text";
}

}  // namespace
