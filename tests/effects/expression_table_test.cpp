/*
 * Checks the table that maps expression function names to their records: filling it with
 * built-ins, adding to it, searching it and destroying it. A table has 24 slots for the built-ins
 * plus a number of extra ones chosen when it is constructed. The tests compare record addresses
 * rather than names, since two records may share a name.
 */
#include "generated/default/effects/expression_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/effects/expression_fixture.h"

namespace {

using namespace title;

class ExpressionTable : public test::ExpressionFixture {
  protected:
    // A negative extra takes room away from the built-ins, so -24 gives a table with no slots.
    // Tables made here are destroyed with the fixture, so a test must not destroy them itself.
    GuestPtr<ExpressionFunctionTable> Construct(int32_t extra) {
        auto table = New<ExpressionFunctionTable>();
        ConstructExpressionFunctionTable(guest(), table, extra);
        tables_.push_back(table);
        return table;
    }
    ~ExpressionTable() override {
        for (auto t : tables_) DestroyExpressionFunctionTable(guest(), t);
    }
    // Each call makes a new record, so two records with the same name can be told apart by
    // address.
    GuestPtr<ExpressionFunctionRecord> Record(const std::string& name) {
        auto record = New<ExpressionFunctionRecord>();
        InitExpressionFunctionRecord(guest(), record, GuestPtr<char>(GuestText(name)), 1,
                                     GuestPtr<char>(GuestText("test")), ExpressionOneHandler(), 0, 0);
        return record;
    }
    // Copies the addresses out, so that the copy stays as it was when the table changes.
    std::vector<uint32_t> Slots(GuestPtr<ExpressionFunctionTable> table) {
        std::vector<uint32_t> slots;
        for (int32_t i = 0; i < int32_t(table->capacity); ++i) slots.push_back(table->slots[i].address());
        return slots;
    }
    uint32_t Find(GuestPtr<ExpressionFunctionTable> table, const std::string& name) {
        return FindExpressionFunction(guest(), table, GuestPtr<char>(GuestText(name))).address();
    }
    std::vector<GuestPtr<ExpressionFunctionTable>> tables_;
};

TEST_F(ExpressionTable, BuiltinsFillTheFirst24SlotsInSlotOrder) {
    auto table = Construct(0);
    ASSERT_EQ(int32_t(table->capacity), 24);
    for (uint32_t slot = 0; slot < kBuiltinExpressionCount; ++slot) {
        EXPECT_EQ(table->slots[slot], BuiltinExpressionRecord(slot)) << slot;
        // The lower slot wins a search, so finding each built-in at its own address also shows
        // that no two of them share a name.
        EXPECT_EQ(Find(table, BuiltinExpressionRecord(slot)->name), BuiltinExpressionRecord(slot).address());
    }
}

// With 3 extra slots the new records go to slots 24, 25 and 26 and the fourth is refused with one
// report. With none, the first is refused.
TEST_F(ExpressionTable, AFullTableRefusesAndStaysAsItWas) {
    struct {
        int32_t extra;
        size_t accepted;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        auto table = Construct(c.extra);
        for (size_t i = 0; i < c.accepted; ++i) {
            ClearReports();
            auto record = Record("extra" + std::to_string(i));
            AddExpressionFunction(guest(), table, record);
            EXPECT_EQ(ReportCount(), 0u);
            EXPECT_EQ(table->slots[int32_t(24 + i)], record) << c.extra;
        }
        const auto before = Slots(table);
        ClearReports();
        AddExpressionFunction(guest(), table, Record("late"));
        EXPECT_EQ(ReportCount(), 1u) << c.extra;
        EXPECT_EQ(Slots(table), before) << c.extra;
        EXPECT_EQ(Find(table, "late"), 0u);
    }
}

TEST_F(ExpressionTable, LookupIsExactAndTakesTheLowerSlot) {
    auto table = Construct(3);
    auto first = Record("dup");
    auto second = Record("dup");
    auto shadowed = Record("add");
    AddExpressionFunction(guest(), table, first);
    AddExpressionFunction(guest(), table, second);
    // This takes slot 26, the last one, while the built-in add sits in slot 0 and is met first.
    AddExpressionFunction(guest(), table, shadowed);
    EXPECT_EQ(Find(table, "dup"), first.address());
    EXPECT_EQ(Find(table, "add"), BuiltinExpressionRecord(0).address())
        << "a built-in shadows a later record";
    for (const char* name : {"DUP", "Add", "ad", "du", "addd", "dup ", ""}) {
        EXPECT_EQ(Find(table, name), 0u) << name;
    }
}

TEST_F(ExpressionTable, ATableWithoutSlotsFindsNothingAndTakesNothing) {
    ClearReports();
    auto table = Construct(-24);
    EXPECT_EQ(int32_t(table->capacity), 0);
    EXPECT_EQ(ReportCount(), 24u) << "each built-in is refused";
    EXPECT_EQ(Find(table, "add"), 0u);
    AddExpressionFunction(guest(), table, Record("x"));
    EXPECT_EQ(Find(table, "x"), 0u);
}

TEST_F(ExpressionTable, DestroyReleasesTheSlotsOnly) {
    auto table = New<ExpressionFunctionTable>();
    auto record = Record("mine");
    // Measured after the table and the record are allocated, so the difference comes from the
    // slots alone.
    const uint32_t before = heap().bytes_in_use();
    // Constructed directly and not through the fixture's helper, whose list would have it
    // destroyed a second time.
    ConstructExpressionFunctionTable(guest(), table, 1);
    AddExpressionFunction(guest(), table, record);
    EXPECT_GT(heap().bytes_in_use(), before);
    DestroyExpressionFunctionTable(guest(), table);
    EXPECT_FALSE(table->slots);
    EXPECT_EQ(heap().bytes_in_use(), before);
    EXPECT_STREQ(record->name, "mine") << "records are not the table's";
}

}  // namespace
