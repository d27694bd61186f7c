/*
 * Exercises a table of save names held in guest memory and backed by a folder on the host. The
 * fixture maps the guest root "save" to a temporary directory, so a save named alpha becomes
 * alpha.sav there. Saving and deleting list the folder again, which keeps the table's count and
 * slots in step with the disk, and loads return a guest address and a size through out-parameters.
 * The remaining tests cover refused indexes and paths, length-limited name copies and calls
 * through the virtual table.
 */
#include "generated/default/users/name_slot_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/users/users_data.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title;
namespace fs = std::filesystem;

class NameSlots : public test::GuestFixture {
  protected:
    NameSlots() {
        xapi::SetDataRoot("save", dir_.path());
        ConstructNameSlotTable(guest(), table_);
    }
    // Without this the mapping would still name this test's temporary folder after the test ends.
    ~NameSlots() override { xapi::ClearDataRoots(); }

    GuestPtr<char> Text(const std::string& s) { return GuestPtr<char>(GuestText(s)); }
    uint32_t Save(const std::string& name, const std::string& bytes) {
        uint32_t data = GuestText(bytes);
        return SaveNamedFile(guest(), table_, 0, Text(name), data, uint32_t(bytes.size()));
    }
    std::string Slot(int i) { return table_->slots[i]; }
    // Loaded data is taken by its size, since file contents need not end in a zero byte.
    std::string Bytes(uint32_t data, uint32_t size) {
        return std::string(reinterpret_cast<const char*>(GuestToHost(data)), size);
    }

    test::TempDir dir_;
    GuestPtr<NameSlotTable> table_ = New<NameSlotTable>();
    GuestPtr<be<uint32_t>> size_ = New<be<uint32_t>>();
    GuestPtr<be<uint32_t>> data_ = New<be<uint32_t>>();
};

TEST_F(NameSlots, SaveLoadAndDeleteThroughTheGuestFiles) {
    EXPECT_EQ(GetNameSlotTable(guest()), table_.address());
    EXPECT_EQ(GetNameSlotCount(guest(), table_, 0), 0);
    EXPECT_EQ(Save("alpha", "first save"), kNameSlotOk);
    EXPECT_EQ(test::TempDir::Read(dir_ / "alpha.sav"), "first save");
    EXPECT_EQ(table_->count, 1) << "a save lists the folder again";
    EXPECT_EQ(Slot(0), "alpha");

    auto name = New<BoundedName>();
    ASSERT_EQ(LoadNameSlot(guest(), table_, 0, 0, size_, data_, name), kNameSlotOk);
    EXPECT_EQ(Bytes(*data_, *size_), "first save");
    EXPECT_STREQ(name->text, "alpha");
    EXPECT_EQ(name->length, 5);

    ASSERT_EQ(LoadNamedFile(guest(), table_, 0, Text("alpha"), size_, data_), kNameSlotOk);
    EXPECT_EQ(Bytes(*data_, *size_), "first save");
    EXPECT_EQ(LoadNamedFile(guest(), table_, 0, Text("nobody"), size_, data_), kNameSlotFileNotOpened);

    EXPECT_EQ(SaveFileAtPath(guest(), table_, 0, Text("save:\\beta.sav"), GuestText("xy"), 2), kNameSlotOk);
    EXPECT_EQ(table_->count, 2);
    EXPECT_EQ(DeleteFileAtPath(guest(), table_, 0, Text("save:\\alpha.sav")), kNameSlotOk);
    EXPECT_FALSE(fs::exists(dir_ / "alpha.sav"));
    EXPECT_EQ(table_->count, 1);
    // beta now sits in slot 0, so an index taken before a save or delete may name another file
    // afterwards.
    EXPECT_EQ(Slot(0), "beta");
}

TEST_F(NameSlots, SlotIndexesOutsideTheListingAreRefused) {
    // The folder is still empty, so even index 0 is outside the listing.
    for (int index : {0, -1, 5}) {
        ClearReports();
        EXPECT_EQ(LoadNameSlot(guest(), table_, 0, index, size_, data_, GuestPtr<BoundedName>(0u)),
                  kNameSlotIndexOutOfRange);
        EXPECT_EQ(ReportCount(), 1u);
    }
    fs::remove_all(dir_.path());
    EXPECT_EQ(GetNameSlotCount(guest(), table_, 0), 0) << "a missing folder lists nothing";
}

TEST_F(NameSlots, ListingCutsNamesAtTheFirstDotAndStaysInsideTheSlots) {
    dir_.Write("a.b.c.sav", "1");
    dir_.Write("notes.txt", "not a save");
    EXPECT_EQ(GetNameSlotCount(guest(), table_, 0), 1);
    EXPECT_EQ(Slot(0), "a");

    std::string long_name(50, 'b');  // listed second, in name order
    dir_.Write(long_name + ".sav", "2");
    for (int i = 0; i < 20; ++i) dir_.Write("f" + std::to_string(10 + i) + ".sav", "x");
    // The folder now holds 22 .sav files, more than there are slots, and the count stops at the
    // table's size.
    EXPECT_EQ(GetNameSlotCount(guest(), table_, 0), int32_t(kNameSlotCount));
    for (uint32_t i = 0; i < kNameSlotCount; ++i) EXPECT_LT(Slot(int(i)).size(), kNameSlotSize);
    // The 50 characters are cut to 41, which leaves room in the slot for the terminator.
    EXPECT_EQ(Slot(1), std::string(41, 'b'));
}

TEST_F(NameSlots, NamesThatLeaveTheFolderOrOverflowThePathAreRefused) {
    // Both kinds of refusal give the same code as a file that does not exist, so a caller cannot
    // tell them apart by the result.
    EXPECT_EQ(Save("..\\escape", "x"), kNameSlotFileNotOpened);
    EXPECT_FALSE(fs::exists(dir_ / ".." / "escape.sav"));
    EXPECT_EQ(Save(std::string(300, 'z'), "x"), kNameSlotFileNotOpened);
    EXPECT_EQ(LoadNamedFile(guest(), table_, 0, Text(std::string(300, 'z')), size_, data_),
              kNameSlotFileNotOpened);
}

TEST_F(NameSlots, BoundedNamesTable) {
    struct Case {
        const char* text;
        int32_t max;
        const char* stored;
        int32_t length;
        size_t reports;
    };
    const std::string long_text(70, 'q');
    // A max of -1 sets no limit beyond the buffer, which holds 63 characters. Being cut by max is
    // silent, as when 5 keeps "abcde", while running out of buffer is reported: 70 characters
    // become 63 with one report. The null in the last row makes the loop compare with those first
    // 63.
    const Case cases[] = {
        {"abcdefghij", 5, "abcde", 5, 0},
        {"abcdefghij", -1, "abcdefghij", 10, 0},
        {"abc", 0, "", 0, 0},
        {"", 4, "", 0, 0},
        {long_text.c_str(), -1, nullptr, 63, 1},
    };
    for (const Case& c : cases) {
        ClearReports();
        auto name = New<BoundedName>();
        SetBoundedName(guest(), name, Text(c.text), c.max);
        EXPECT_EQ(name->length, c.length) << c.text;
        EXPECT_EQ(std::string(name->text), c.stored ? std::string(c.stored) : long_text.substr(0, 63));
        EXPECT_EQ(ReportCount(), c.reports);
    }
    auto name = New<BoundedName>();
    // A null text is accepted and gives an empty name.
    SetBoundedName(guest(), name, GuestPtr<char>(0u), 4);
    EXPECT_EQ(name->length, 0);
}

TEST_F(NameSlots, VirtualTableAndRegistration) {
    auto out = New<be<uint32_t>>();
    *out = 7;
    // The 7 put in beforehand shows that the call really writes its 0 and does not just return 1.
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), table_.address(), kNameSlotQueryDefault, 1u, out.address()), 1u);
    EXPECT_EQ(*out, 0u);
    CallVirtual(guest(), table_.address(), kNameSlotPoll);  // the base poll does nothing
    // Deleting also unregisters the table: the instance word becomes 0, and the lookup that
    // follows reports an error and returns 0. It therefore has to come last in the test.
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), table_.address(), kNameSlotDelete, 0u), table_.address());
    EXPECT_EQ(Load32(users_data::kNameSlotInstance), 0u);
    ClearReports();
    EXPECT_EQ(GetNameSlotTable(guest()), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

}  // namespace
