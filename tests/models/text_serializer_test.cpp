/*
 * Tests a serializer that writes values as small XML elements and reads them back as one flat
 * stream of attributes. Opening for reading loads and parses the whole file into a list of nodes;
 * each read then takes the next attribute in document order, whatever its name, so a reader must
 * ask in the order the writer used. Absent values leave outputs alone or give zero. Opening for
 * writing gives a sink instead, and the file is read back only once the serializer is destroyed.
 * The last tests push the parser past its fixed limits and through failed allocations, where its
 * place in the tree must survive.
 */
#include "generated/default/models/text_serializer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/core/core_data.h"
#include "generated/default/core/file_load.h"
#include "generated/default/models/models_data.h"
#include "generated/default/models/text_tree_reader.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "runtime/memory/guest_heap.h"
#include "tests/models/serializer_fixture.h"

namespace {

using namespace title;

class TextSerializers : public test::SerializerFixture {
  protected:
    // The next value as ReadSerializedString sees it; "-" when it is absent.
    std::string Next(SerializerPtr s) {
        // A read that finds nothing leaves its output alone, so the marker survives. A document
        // value of "-" would look the same as an absent one.
        auto out = String("-");
        ReadSerializedString(guest(), s, out);
        return Text(out);
    }
    FloatOut Vector(std::array<float, 4> v) {
        auto out = GuestPtr<be<float>>(Alloc(16));
        for (uint32_t i = 0; i < 4; ++i) out[i] = v[i];
        return out;
    }
    static std::array<float, 4> Values(FloatOut v) { return {v[0], v[1], v[2], v[3]}; }
    TreeReaderPtr Reader(SerializerPtr s) { return TreeReaderPtr(uint32_t(s->reader)); }
};

TEST_F(TextSerializers, ValuesAreHandedOutInDocumentOrder) {
    auto s = OpenXml("<a v=\"3\">\n  <b f=\"1.5\"/>\n</a>\n");
    EXPECT_EQ(uint32_t(s->vtable), models_data::kTextSerializerVtable);
    // Reads through the table and direct calls share one position in the stream: two table reads
    // use up both attributes, so the direct one after them finds nothing.
    EXPECT_EQ(CallVirtual<int32_t>(guest(), s.address(), kSerializerReadValue), 3);
    EXPECT_EQ(CallVirtual<float>(guest(), s.address(), kSerializerReadFloat), 1.5f);
    EXPECT_EQ(ReadSerializedValue(guest(), s), 0) << "past the last attribute: the default";
    Close(s);

    // Two attributes, none, one; an element without attributes is one absent value.
    s = OpenXml("<r x=\"1\" y=\"2\"><e></e><o z=\"4\"/></r>");
    EXPECT_EQ(Next(s), "1");
    EXPECT_EQ(Next(s), "2");
    EXPECT_EQ(Next(s), "-");
    EXPECT_EQ(Next(s), "4");
    Close(s);

    // Elements follow their start tags, whatever the nesting.
    s = OpenXml("<r><a v=\"1\"><b v=\"2\"/></a><c v=\"3\"/></r>");
    // The first element, `r`, is passed over without an absent value, unlike the empty `e` in the
    // document before. `c` comes after `b` because the order is that of the start tags, not of
    // depth.
    EXPECT_EQ(Next(s), "1") << "a first element without attributes reads no absent value";
    EXPECT_EQ(Next(s), "2");
    EXPECT_EQ(Next(s), "3");
    Close(s);
}

TEST_F(TextSerializers, AnEmptyValueIsAbsentToEveryReadButTheNameValueRead) {
    // One empty attribute for each of the eight reads below. Each read uses up its attribute even
    // though it reports nothing, which is why the last one arrives at `h`.
    auto s = OpenXml("<r a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\"/>");
    EXPECT_EQ(ReadSerializedValue(guest(), s), 0);
    EXPECT_EQ(ReadSerializedInt(guest(), s), 0);
    EXPECT_EQ(ReadSerializedFloat(guest(), s), 0.0f);
    // The sevens are a marker: three vector reads in a row must not store anything, not even
    // zeros.
    auto v = Vector({7, 7, 7, 7});
    ReadSerializedVector4Rotated(guest(), s, v);
    ReadSerializedVector4(guest(), s, v);
    ReadSerializedVector3(guest(), s, v);
    EXPECT_EQ(Values(v), (std::array<float, 4>{7, 7, 7, 7}));
    EXPECT_EQ(Next(s), "-");
    auto name = String("old name");
    auto value = String("old value");
    ReadSerializedNameValue(guest(), s, name, value);
    EXPECT_EQ(Text(name), "h");
    EXPECT_EQ(Text(value), "") << "the empty value is assigned";
    Close(s);
}

TEST_F(TextSerializers, AfterTheLastAttributeEveryReadIsAbsent) {
    auto s = OpenXml("<r a=\"1\"><c x=\"5\" y=\"6\"/></r>");
    EXPECT_EQ(ReadSerializedValue(guest(), s), 1);
    EXPECT_EQ(ReadSerializedValue(guest(), s), 5);
    EXPECT_EQ(ReadSerializedValue(guest(), s), 6);
    auto v = Vector({7, 7, 7, 7});
    // The second round shows that reading past the end is stable and does not wrap round to the
    // first value.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ReadSerializedValue(guest(), s), 0) << "not the last attribute again";
        EXPECT_EQ(ReadSerializedInt(guest(), s), 0);
        EXPECT_EQ(ReadSerializedFloat(guest(), s), 0.0f);
        ReadSerializedVector4Rotated(guest(), s, v);
        ReadSerializedVector4(guest(), s, v);
        ReadSerializedVector3(guest(), s, v);
        EXPECT_EQ(Next(s), "-");
        auto both = String("kept");
        // Name and value share one string here, so a write to either would show.
        ReadSerializedNameValue(guest(), s, both, both);
        EXPECT_EQ(Text(both), "kept");
    }
    EXPECT_EQ(Values(v), (std::array<float, 4>{7, 7, 7, 7}));
    Close(s);
}

TEST_F(TextSerializers, FourElementFormsReadAndWriteTheRotatedOrder) {
    auto s = OpenXml("<r full=\"1 2 3 4\" rotatedShort=\"1 2\" plainShort=\"1 2\"/>");
    auto v = Vector({9, 9, 9, 9});
    CallVirtual(guest(), s.address(), kSerializerReadVector4Rotated, v);
    // The rotated form puts the fourth number of the text in slot 0 and moves the others up by
    // one: "1 2 3 4" is stored as 4, 1, 2, 3.
    EXPECT_EQ(Values(v), (std::array<float, 4>{4, 1, 2, 3}));
    v = Vector({9, 9, 9, 9});
    ReadSerializedVector4Rotated(guest(), s, v);
    // The short text "1 2" fills slots 1 and 2. The third and fourth numbers are missing, so slots
    // 3 and 0 are set to 0 and the nines do not survive, unlike in the plain form below.
    EXPECT_EQ(Values(v), (std::array<float, 4>{0, 1, 2, 0})) << "missing numbers become 0.0";
    v = Vector({9, 9, 9, 9});
    CallVirtual(guest(), s.address(), kSerializerReadVector4, v);
    EXPECT_EQ(Values(v), (std::array<float, 4>{1, 2, 9, 9})) << "only the numbers given are stored";
    Close(s);

    auto w = Open("vectors.xml", false);
    // Writing undoes the rotation, so the same four floats come out as "1 2 3 4" here and in
    // memory order, "4 1 2 3", from the plain write.
    CallVirtual(guest(), w.address(), kSerializerWriteVector4Rotated, GuestPtr<char>(GuestText("colour")),
                Vector({4, 1, 2, 3}));
    WriteSerializedVector4(guest(), w, GuestPtr<char>(GuestText("plain")), Vector({4, 1, 2, 3}));
    Close(w);
    EXPECT_EQ(FileText("vectors.xml"), "<colour colour=\"1 2 3 4\"/>\n<plain plain=\"4 1 2 3\"/>\n");
}

TEST_F(TextSerializers, WritesAreSectionsWithOneEntryEach) {
    auto w = Open("written.xml", false);
    // A serializer has a sink or a reader, depending on the direction it was opened in; the other
    // address stays zero.
    ASSERT_NE(uint32_t(w->sink), 0u);
    EXPECT_EQ(uint32_t(w->reader), 0u);
    auto section = String("item");
    CallVirtual(guest(), w.address(), kSerializerBeginSection, section);
    // Straight after the section begins, a name and value become an attribute of the section's own
    // tag. The keyed writes that follow become child elements instead, with the key used as both
    // element and attribute name.
    CallVirtual(guest(), w.address(), kSerializerWriteNameValue, String("type"), String("thing"));
    CallVirtual(guest(), w.address(), kSerializerWriteValue, GuestPtr<char>(GuestText("count")), -3);
    CallVirtual(guest(), w.address(), kSerializerWriteInt, GuestPtr<char>(GuestText("flags")), 12);
    CallVirtual(guest(), w.address(), kSerializerWriteFloat, GuestPtr<char>(GuestText("scale")), 0.1f);
    CallVirtual(guest(), w.address(), kSerializerWriteVector3, GuestPtr<char>(GuestText("at")),
                Vector({1.5f, -2, 0.25f, 0}));
    CallVirtual(guest(), w.address(), kSerializerWriteString, GuestPtr<char>(GuestText("label")),
                GuestPtr<char>(GuestText("hello")));
    CallVirtual(guest(), w.address(), kSerializerEndSection, section);
    // Passing 0 destroys the serializer but keeps its memory, so the next line can still read its
    // table. The file text is compared only after this.
    CallVirtual(guest(), w.address(), kSerializerDelete, 0u);
    EXPECT_EQ(uint32_t(w->vtable), models_data::kSerializerBaseVtable) << "destroyed: the base table";
    EXPECT_EQ(FileText("written.xml"),
              "<item type=\"thing\">\n"
              "\t<count count=\"-3\"/>\n"
              "\t<flags flags=\"12\"/>\n"
              "\t<scale scale=\"0.100000001\"/>\n"
              "\t<at at=\"1.5 -2 0.25\"/>\n"
              "\t<label label=\"hello\"/>\n"
              "\n"
              "</item>\n");

    auto r = Open("written.xml", true);
    auto both = String("");
    // With one string for both outputs the value is what remains, so the name must be stored
    // first.
    ReadSerializedNameValue(guest(), r, both, both);
    EXPECT_EQ(Text(both), "thing");
    EXPECT_EQ(ReadSerializedValue(guest(), r), -3);
    EXPECT_EQ(ReadSerializedInt(guest(), r), 12);
    // Exact equality holds because the nine significant digits in 0.100000001 are enough to get
    // the same float back.
    EXPECT_EQ(ReadSerializedFloat(guest(), r), 0.1f);
    auto v = Vector({0, 0, 0, 9});
    ReadSerializedVector3(guest(), r, v);
    // A three-element read leaves the fourth float alone, so the 9 stays.
    EXPECT_EQ(Values(v), (std::array<float, 4>{1.5f, -2, 0.25f, 9}));
    EXPECT_EQ(Next(r), "hello");
    Close(r);
}

TEST_F(TextSerializers, OperationsOfTheOtherDirectionDoNothing) {
    auto r = OpenXml("<r a=\"1\"/>");
    WriteSerializedValue(guest(), r, GuestPtr<char>(GuestText("k")), 1);
    WriteSerializedString(guest(), r, GuestPtr<char>(GuestText("k")), GuestPtr<char>(GuestText("v")));
    BeginSerializedSection(guest(), r, String("s"));
    WriteSerializedNameValue(guest(), r, String("n"), String("v"));
    EndSerializedSection(guest(), r, String("s"));
    // Had a write moved the position, this read would miss the only attribute and return 0.
    EXPECT_EQ(ReadSerializedValue(guest(), r), 1) << "the writes took nothing from the stream";
    Close(r);

    auto w = Open("out.xml", false);
    EXPECT_EQ(ReadSerializedValue(guest(), w), 0);
    EXPECT_EQ(ReadSerializedFloat(guest(), w), 0.0f);
    auto v = Vector({7, 7, 7, 7});
    ReadSerializedVector4Rotated(guest(), w, v);
    EXPECT_EQ(Values(v), (std::array<float, 4>{7, 7, 7, 7}));
    auto both = String("kept");
    ReadSerializedNameValue(guest(), w, both, both);
    EXPECT_EQ(Text(both), "kept");
    Close(w);
    // Nothing was written, so closing leaves an empty file: the reads on a writer add no text
    // either.
    EXPECT_EQ(FileText("out.xml"), "");
}

// A load hook that hands out a document cut short and followed by more text
// that is not part of it: only a terminator, when one is asked for, keeps the
// XML reader from reading on into it.
int32_t LoadWithTrailingText(Guest& g, GuestPtr<char>, GuestPtr<be<uint32_t>> size,
                             GuestPtr<be<uint32_t>> data, uint32_t add_terminator, uint32_t) {
    const std::string document = "<a v=\"5\">";  // cut short: the element never closes
    const std::string trailing = "<z w=\"9\"/></a>";
    const uint32_t block = AllocTracked(g, uint32_t(document.size() + trailing.size() + 1));
    std::memcpy(GuestToHost(block), (document + trailing).c_str(), document.size() + trailing.size() + 1);
    // The document is 9 characters long, so the zero lands on byte 9, over the first character of
    // the trailing text.
    if (add_terminator) Store8(block + uint32_t(document.size()), 0);
    *size = uint32_t(document.size());
    *data = block;
    return kLoadOk;
}
TITLE_FUNCTION_SYNTHETIC(LoadWithTrailingText);

TEST_F(TextSerializers, TheFileIsParsedOnlyUpToItsSize) {
    // The hook is a global word, so it is set only around the open and cleared at once, before
    // another load can use it. Loading and parsing both end inside Open, so the reads below no
    // longer need it.
    Store32(core_data::kFileLoadHook, GuestAddressOf<&LoadWithTrailingText>());
    auto s = Open("hooked.xml", true);
    Store32(core_data::kFileLoadHook, 0);
    EXPECT_EQ(ReadSerializedValue(guest(), s), 5);
    // A second value of 9, or a second node, would mean that the parser ran on into the trailing
    // text. The unclosed element still gives its own value.
    EXPECT_EQ(ReadSerializedValue(guest(), s), 0);
    EXPECT_EQ(int32_t(Reader(s)->node_count), 1);
    Close(s);
}

TEST_F(TextSerializers, AMissingFileLeavesAnEmptyReader) {
    auto s = Open("no_such_file.xml", true);
    // The reader exists even when the load fails, with no nodes in it, so reads take the ordinary
    // path to an absent value.
    ASSERT_NE(uint32_t(s->reader), 0u);
    EXPECT_EQ(uint32_t(Reader(s)->node_count), 0u);
    EXPECT_EQ(ReadSerializedValue(guest(), s), 0);
    EXPECT_EQ(Next(s), "-");
    Close(s);
}

std::string Repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST_F(TextSerializers, ChildrenAndAttributesPastTheirSlotsAreDroppedWithAReport) {
    std::string attributes;
    for (int i = 0; i < 17; ++i) attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    // One more than fits of each: 17 attributes for 16 slots and 33 children for 32 slots. The
    // node list still takes all 34 elements, the root, 32 `c` and `last`.
    auto s = OpenXml("<r" + attributes + ">" + Repeat("<c/>", 32) + "<last v=\"99\"/></r>");
    TreeReaderPtr reader = Reader(s);
    NodePtr root(uint32_t(reader->root));
    EXPECT_EQ(int32_t(root->attribute_count), 16);
    EXPECT_EQ(int32_t(root->child_count), 32);
    EXPECT_EQ(int32_t(reader->node_count), 34) << "every element stays in the node list";
    EXPECT_GE(ReportCount(), 2u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ReadSerializedValue(guest(), s), i);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Next(s), "-") << "the children have no attributes";
    // Reads follow the node list and not the child slots, so a child without a slot keeps its
    // value, while attribute a16 is lost for good.
    EXPECT_EQ(ReadSerializedValue(guest(), s), 99) << "the 33rd child is read in its place";
    Close(s);
}

TEST_F(TextSerializers, NodesPastTheListAreDroppedWithTheirContents) {
    const std::string nested = "<x v=\"1\"><y w=\"2\"/></x>";
    // The root and 4095 children fill the 4096 nodes exactly, so `x` finds no room and takes its
    // attribute and its child `y` with it.
    auto s = OpenXml("<r>" + Repeat("<c v=\"7\"/>", 4095) + nested + "</r>");
    TreeReaderPtr reader = Reader(s);
    EXPECT_EQ(int32_t(reader->node_count), 4096);
    // Back at zero because the end tags of `y` and `x` balance their dropped starts. A leftover
    // would make the parser go on dropping whatever followed.
    EXPECT_EQ(uint32_t(reader->dropped_depth), 0u);
    EXPECT_GE(ReportCount(), 1u);
    for (int i = 0; i < 4095; ++i) ASSERT_EQ(ReadSerializedValue(guest(), s), 7) << i;
    EXPECT_EQ(ReadSerializedValue(guest(), s), 0);
    const uint32_t before = heap().bytes_in_use();
    Close(s);
    EXPECT_LT(heap().bytes_in_use(), before - 4096 * sizeof(SerializedNode)) << "every node is freed";
}

TEST_F(TextSerializers, ParsingSkipsWhatCannotBeAllocated) {
    auto reader = New<TextTreeReader>();
    auto handler = New<SerializedEventHandler>();
    // The events are sent by hand, without a file or a parser, so the link that tells the handler
    // where to build must be made here.
    handler->reader = reader.address();
    auto text = [&](const std::string& t) { return GuestPtr<char>(GuestText(t)); };

    OnSerializedElementStart(guest(), handler, text("root"));
    OnSerializedAttribute(guest(), handler, text("a"), text("1"));

    // An exhausted heap: the attribute is dropped, and so are the element, its
    // attribute and its child.
    tern::memory::GuestHeap empty(memory(), 0x48000000, 0x1000);
    // Uses up the small heap in 16-byte steps until even such a block is refused, so the node and
    // attribute allocations below fail.
    while (empty.Alloc(16)) {
    }
    crt::InstallHeap(&empty);
    OnSerializedAttribute(guest(), handler, text("dropped"), text("x"));
    OnSerializedElementStart(guest(), handler, text("lost"));
    OnSerializedAttribute(guest(), handler, text("b"), text("2"));
    OnSerializedElementStart(guest(), handler, text("lostChild"));
    // These two ends belong to `lostChild` and `lost`. Taken as ends of real nodes, they would
    // close the root too early.
    OnSerializedElementEnd(guest(), handler);
    OnSerializedElementEnd(guest(), handler);
    OnSerializedElementStart(guest(), handler, text("kept"));
    OnSerializedAttribute(guest(), handler, text("late"), text("3"));  // the node failed: nothing to hold it
    // The working heap returns before the end of `kept`, so that end must be matched to its failed
    // start by the reader's own record, not by a new failure.
    crt::InstallHeap(&heap());
    OnSerializedElementEnd(guest(), handler);

    OnSerializedAttribute(guest(), handler, text("c"), text("4"));
    EXPECT_EQ(int32_t(reader->node_count), 1);
    EXPECT_EQ(uint32_t(reader->dropped_depth), 0u);
    NodePtr root(uint32_t(reader->root));
    EXPECT_EQ(uint32_t(reader->current), root.address()) << "the dropped elements' ends were theirs";
    // Only `a` and `c` are on the root: `dropped` used no slot, and `b` and `late` were not handed
    // to the parent of the elements that failed.
    ASSERT_EQ(int32_t(root->attribute_count), 2);
    GuestPtr<SerializedAttribute> second(uint32_t(root->attributes[1]));
    EXPECT_EQ(Text(second.At(&SerializedAttribute::value)), "4");
    DestroyTextTreeReader(guest(), reader);
}

}  // namespace
