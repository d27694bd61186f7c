/*
 * Exercises named objects, whose text is held in a bounded inline buffer, and a back link that
 * saves and restores its owner through a serializer. The serializer is a fake: a guest table
 * filled with host functions that append each call to a global list, so a test can compare the
 * exact sequence of calls. The list and the owner handed back on reading are globals, and must be
 * set before the call under test.
 */
#include "generated/default/core/named_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/core/services_data.h"
#include "generated/default/models/text_serializer.h"
#include "generated/default/render/game_string.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class NamedObjects : public test::GuestFixture {};

TEST_F(NamedObjects, NamesAreBoundedAt255Characters) {
    // 255 characters fit without complaint. From 256 on, the text is cut to 255 and one report is
    // made, however long the input: 400 also gives one.
    struct {
        size_t length;
        size_t kept;
        size_t reports;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {255, 255, 0}, {256, 255, 1}, {400, 255, 1}};
    for (const auto& c : cases) {
        ClearReports();
        auto object = New<NamedObject>();
        std::string name(c.length, 'n');
        // 0x1A7 does not fit in a byte, so the stored flag is 0xA7.
        ConstructNamedObject(guest(), object, GuestPtr<char>(GuestText(name)), 0x1A7);
        EXPECT_EQ(std::string(object->name.text), std::string(c.kept, 'n')) << c.length;
        EXPECT_EQ(uint32_t(object->name.length), c.kept);
        EXPECT_EQ(object->flag, 0xA7) << "the low 8 bits of the flag";
        EXPECT_EQ(ReportCount(), c.reports) << c.length;
    }
    ClearReports();
    auto object = New<NamedObject>();
    // A null name is accepted and gives an empty text without a report.
    ConstructNamedObject(guest(), object, nullptr, 3);
    EXPECT_EQ(object->name.text[0], 0);
    EXPECT_EQ(object->flag, 3);
    EXPECT_EQ(ReportCount(), 0u);
    // Clearing the vtable first means that the value read back below must have been put there by
    // the delete call. With flags 0 the memory is kept, so the object can still be read.
    object->vtable = 0;
    DeleteNamedObject(guest(), object, 0);
    EXPECT_EQ(uint32_t(object->vtable), services_data::kNamedObjectVtable) << "flags 0: reset, not freed";
}

// A serializer that records its calls.
std::vector<std::string> g_calls;
// Handed out by SerReadObject; the test sets it to a value other than the link's current owner.
uint32_t g_returned_owner = 0;
std::string Text(uint32_t s) { return GuestPtr<GameString>(s)->chars.get(); }
void SerBegin(Guest&, uint32_t, uint32_t s) { g_calls.push_back("begin " + Text(s)); }
TITLE_FUNCTION_SYNTHETIC(SerBegin);
void SerEnd(Guest&, uint32_t, uint32_t s) { g_calls.push_back("end " + Text(s)); }
TITLE_FUNCTION_SYNTHETIC(SerEnd);
void SerPair(Guest&, uint32_t, uint32_t a, uint32_t b) {
    g_calls.push_back("pair " + Text(a) + " " + Text(b));
}
TITLE_FUNCTION_SYNTHETIC(SerPair);
void SerRef(Guest&, uint32_t, GuestPtr<char> text, uint32_t object) {
    g_calls.push_back("ref " + std::string(text.get()) + " " + std::to_string(object));
}
TITLE_FUNCTION_SYNTHETIC(SerRef);
void SerReadString(Guest& g, uint32_t, uint32_t s, uint32_t value) {
    // The two parameters are guest addresses, so equality means that the caller passed one string
    // for both the name and the value.
    g_calls.push_back(s == value ? "read name value into one string" : "read name value into two strings");
    std::string owner = "OwnerName";
    StackBuffer text(g, 16);
    // The copy includes the terminator: 9 characters plus 1 is 10 bytes, within the 16-byte
    // buffer.
    std::memcpy(text.As<char>().get(), owner.c_str(), owner.size() + 1);
    AssignStringChars(g, GuestPtr<GameString>(s), text.As<char>(), -1);
}
TITLE_FUNCTION_SYNTHETIC(SerReadString);
uint32_t SerReadObject(Guest&, uint32_t) {
    g_calls.push_back("read object");
    return g_returned_owner;
}
TITLE_FUNCTION_SYNTHETIC(SerReadObject);

TEST_F(NamedObjects, BackLinkWritesAndReadsThroughTheSerializer) {
    // Only the six slots stored below are filled, so the link may call no others. The serializer
    // itself is a single word that points to this table.
    uint32_t table = Alloc(4 * kTextSerializerSlotCount);
    Store32(table + 4 * kSerializerReadValue, GuestAddressOf<&SerReadObject>());
    Store32(table + 4 * kSerializerWriteValue, GuestAddressOf<&SerRef>());
    Store32(table + 4 * kSerializerBeginSection, GuestAddressOf<&SerBegin>());
    Store32(table + 4 * kSerializerEndSection, GuestAddressOf<&SerEnd>());
    Store32(table + 4 * kSerializerWriteNameValue, GuestAddressOf<&SerPair>());
    Store32(table + 4 * kSerializerReadNameValue, GuestAddressOf<&SerReadString>());
    uint32_t serializer = Alloc(4);
    Store32(serializer, table);

    auto link = New<BackLink>();
    ConstructBackLink(guest(), link, 4242);
    EXPECT_EQ(uint32_t(link->vtable), services_data::kBackLinkVtable);
    g_calls.clear();
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), link.address(), 1, serializer), 1u) << "WriteBackLink in slot 1";
    // The section name is written as both halves of the pair, and the owner goes out as a plain
    // number under the text "Owner". The begin and end calls must enclose both.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"begin BackLink", "pair BackLink BackLink", "ref Owner 4242",
                                                 "end BackLink"}));

    g_calls.clear();
    g_returned_owner = 777;
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), link.address(), 2, serializer), 1u) << "ReadBackLink in slot 2";
    // Reading makes no section calls: one name-value read, then the object. The owner changes from
    // 4242 to the 777 supplied by the fake.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"read name value into one string", "read object"}));
    EXPECT_EQ(uint32_t(link->owner), 777u);
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
