/*
 * Checks a growable list of named parameters that lives in guest memory, above all who owns which
 * block. Entries are either float arrays, whose values are copied, or texts, whose value address
 * is shared with the caller. The tests fill a list through the add functions, then read its slot
 * array directly, where 0 marks an empty slot. A heap block size of 0 is taken as proof that a
 * block was freed. The failure paths are reached by using up the heap, so whatever a call needs as
 * input has to be allocated before that.
 */
#include "generated/default/models/material_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/core/core_data.h"
#include "generated/default/models/material_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class MaterialParameterListTest : public test::GuestFixture {
  protected:
    // Takes raw memory and constructs the list in place, so the block has to be released through
    // DeleteList, which frees the list object together with its contents. A capacity of 0 leaves
    // the list without a slot array.
    MaterialParameterListPtr NewList(int32_t capacity) {
        const MaterialParameterListPtr list(Alloc(sizeof(MaterialParameterList)));
        return ConstructMaterialParameterList(guest(), list, capacity, GuestText("surface"));
    }
    // Writes the values four bytes apart into a new guest block and returns its address. The block
    // stays the caller's: the list copies from it and does not take it over.
    uint32_t Floats(const std::vector<float>& values) {
        const uint32_t at = Alloc(uint32_t(4 * values.size()));
        for (size_t i = 0; i < values.size(); ++i) StoreF32(at + uint32_t(4 * i), values[i]);
        return at;
    }
    // Allocates a fresh name and a fresh value block on each call, so it needs a working heap.
    // Tests that have used up the heap call the add function directly with inputs made earlier.
    void AddFloats(MaterialParameterListPtr list, std::string_view name, const std::vector<float>& values) {
        AddFloatArrayParameter(guest(), list, GuestText(name), int32_t(values.size()), Floats(values));
    }
    // A slot is a four-byte guest address. The index is not checked, so it must lie below the
    // list's capacity.
    static uint32_t SlotOf(MaterialParameterListPtr list, int32_t i) {
        return Load32(list->slots + 4u * uint32_t(i));
    }
    static MaterialParameterPtr Entry(MaterialParameterListPtr list, int32_t i) {
        return MaterialParameterPtr(SlotOf(list, i));
    }
    static std::string NameOf(MaterialParameterPtr e) { return e->name.chars.get(); }
    // Reads the entry as a float array without looking at its kind, so it may be called for
    // entries of kind 256 only; a text entry has no count or values there.
    static std::vector<float> FloatsOf(MaterialParameterPtr e) {
        const FloatArrayParameterPtr f(e.address());
        std::vector<float> out;
        for (int32_t i = 0; i < f->count; ++i) out.push_back(LoadF32(f->values + 4u * uint32_t(i)));
        return out;
    }
    // Valid for text entries only. It returns the address of the text, not its characters, so
    // comparing results shows whether two entries share one text.
    static uint32_t ValueOf(MaterialParameterPtr e) { return GuestPtr<TextParameter>(e.address())->value; }
    void DeleteList(MaterialParameterListPtr list) { DeleteMaterialParameterList(guest(), list, 1); }
    // Takes every free byte of the heap; returns the blocks.
    std::vector<uint32_t> ExhaustHeap() {
        std::vector<uint32_t> held;
        // Starts at 64 MiB and halves the size whenever a request fails, down to 16 bytes. Going
        // from large to small fills the heap with few blocks. The caller has to free the returned
        // blocks before anything else can be allocated.
        for (uint32_t size = 0x04000000; size >= 16; size /= 2) {
            while (uint32_t block = heap().Alloc(size)) held.push_back(block);
        }
        return held;
    }
};

TEST_F(MaterialParameterListTest, GrowsByDoublingOnlyWhenFull) {
    const MaterialParameterListPtr list = NewList(3);
    AddFloats(list, "a", {1});
    AddTextParameter(guest(), list, GuestText("b"), GuestText("bv"));
    AddFloats(list, "c", {3});
    EXPECT_EQ(int32_t(list->capacity), 3);
    EXPECT_EQ(int32_t(list->count), 3);

    // The list is full at 3 of 3, so this add doubles it to 6 and the entry goes into slot 3.
    AddFloats(list, "d", {4, 5});
    EXPECT_EQ(int32_t(list->capacity), 6);
    EXPECT_EQ(int32_t(list->count), 4);
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(NameOf(Entry(list, i)), names[size_t(i)]) << "slot " << i;
    EXPECT_EQ(FloatsOf(Entry(list, 3)), (std::vector<float>{4, 5})) << "the fourth lands in slot 3";
    // The slots added by the growth must be 0, or they would be taken for entries.
    for (int32_t i = 4; i < 6; ++i) EXPECT_EQ(SlotOf(list, i), 0u) << "slot " << i << " stays empty";
    DeleteList(list);
}

TEST_F(MaterialParameterListTest, EntriesHaveTheirSizeTableAndOwnFloats) {
    const MaterialParameterListPtr list = NewList(2);
    const uint32_t value = GuestText("chrome");
    const uint32_t floats = Floats({0.25f, 0.5f});
    // Bytes requested of the title's allocator: the entry, its name (5) and,
    // for the float array, its two floats (8).
    const uint32_t look = GuestText("look"), tint = GuestText("tint");
    // Reading the counter between the two adds gives the cost of each: 32 + 5 = 37 bytes for the
    // text entry and 36 + 5 + 8 = 49 for the float array. A name of four letters takes 5 bytes
    // with its terminator.
    const uint32_t before_text = Load32(core_data::kAllocBytes);
    AddTextParameter(guest(), list, look, value);
    const uint32_t before_floats = Load32(core_data::kAllocBytes);
    AddFloatArrayParameter(guest(), list, tint, 2, floats);
    EXPECT_EQ(before_floats - before_text, 32u + 5u);
    EXPECT_EQ(Load32(core_data::kAllocBytes) - before_floats, 36u + 5u + 8u);

    struct Expected {
        int32_t slot;
        uint32_t vtable;
        int32_t kind;
        const char* name;
    };
    // The kind tells the two entry types apart, 512 for text and 256 for floats, and both user
    // fields start at -1.
    for (const Expected& e : {Expected{0, material_data::kMaterialParameterVtable, 512, "look"},
                              Expected{1, material_data::kFloatArrayParameterVtable, 256, "tint"}}) {
        SCOPED_TRACE(e.name);
        const MaterialParameterPtr entry = Entry(list, e.slot);
        EXPECT_EQ(uint32_t(entry->vtable), e.vtable);
        EXPECT_EQ(int32_t(entry->kind), e.kind);
        EXPECT_EQ(NameOf(entry), e.name);
        EXPECT_EQ(int32_t(entry->userA), -1);
        EXPECT_EQ(int32_t(entry->userB), -1);
    }
    EXPECT_EQ(ValueOf(Entry(list, 0)), value) << "the text is not copied";
    EXPECT_NE(FloatArrayParameterPtr(Entry(list, 1).address())->values, floats) << "the floats are copied";
    EXPECT_EQ(FloatsOf(Entry(list, 1)), (std::vector<float>{0.25f, 0.5f}));

    // The addresses are collected before the delete, because the list and its entries cannot be
    // read afterwards.
    const uint32_t text_entry = SlotOf(list, 0), float_entry = SlotOf(list, 1);
    const uint32_t own_floats = FloatArrayParameterPtr(float_entry)->values;
    const uint32_t slots = list->slots;
    DeleteList(list);
    for (uint32_t block : {text_entry, float_entry, own_floats, slots, list.address()})
        EXPECT_EQ(heap().BlockSize(block), 0u) << std::hex << block << " freed with the list";
    EXPECT_NE(heap().BlockSize(value), 0u) << "the value text is not the list's";
}

TEST_F(MaterialParameterListTest, CloneOwnsItsEntriesButSharesTextValues) {
    const MaterialParameterListPtr source = NewList(2);
    const uint32_t value = GuestText("glass");
    AddFloats(source, "tint", {1, 2, 3});
    AddTextParameter(guest(), source, GuestText("look"), value);
    // A value other than the starting -1, so that the check on the clone can tell a carried-over
    // field from a fresh one.
    Entry(source, 0)->userA = 7;

    const MaterialParameterListPtr clone(Alloc(sizeof(MaterialParameterList)));
    CloneMaterialParameterList(guest(), clone, source);
    EXPECT_EQ(uint32_t(clone->vtable), material_data::kMaterialParameterListVtable);
    EXPECT_EQ(int32_t(clone->capacity), 2);
    EXPECT_EQ(int32_t(clone->count), 2);
    // The list's own name is shared by address, while the entry names below are separate copies.
    EXPECT_EQ(uint32_t(clone->name), uint32_t(source->name));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_NE(SlotOf(clone, i), SlotOf(source, i));
        EXPECT_EQ(NameOf(Entry(clone, i)), NameOf(Entry(source, i)));
        EXPECT_NE(Entry(clone, i)->name.chars.address(), Entry(source, i)->name.chars.address());
    }
    EXPECT_EQ(int32_t(Entry(clone, 0)->userA), -1) << "copies start with -1";
    EXPECT_EQ(FloatsOf(Entry(clone, 0)), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ValueOf(Entry(clone, 1)), value);

    // Writing through the clone would show up in the source if both used the same float block.
    StoreF32(FloatArrayParameterPtr(SlotOf(clone, 0))->values, 9.0f);
    EXPECT_EQ(FloatsOf(Entry(source, 0)), (std::vector<float>{1, 2, 3})) << "the source keeps its floats";

    // Copying a list onto itself must leave the entries in place; the unchanged slot address shows
    // that they were not rebuilt.
    const uint32_t entry = SlotOf(clone, 0);
    CopyMaterialParameterList(guest(), clone, clone);
    EXPECT_EQ(SlotOf(clone, 0), entry) << "a copy onto itself does nothing";
    DeleteList(clone);
    DeleteList(source);
}

TEST_F(MaterialParameterListTest, ResizeMakesNewEntriesWithTheSameContents) {
    const MaterialParameterListPtr list = NewList(2);
    const uint32_t value = GuestText("matte");
    AddFloats(list, "tint", {4, 5});
    AddTextParameter(guest(), list, GuestText("look"), value);
    // Distinct values in each slot show that a resize carries the user fields over, unlike a
    // clone, which sets them back to -1.
    for (int32_t i = 0; i < 2; ++i) {
        Entry(list, i)->userA = 10 + i;
        Entry(list, i)->userB = 20 + i;
    }
    const uint32_t old0 = SlotOf(list, 0), old1 = SlotOf(list, 1);

    // Growing from 2 to 5 builds new entries and frees the old ones, so an entry address held
    // across a resize is no longer valid.
    ResizeMaterialParameterList(guest(), list, 5);
    EXPECT_EQ(int32_t(list->capacity), 5);
    EXPECT_EQ(int32_t(list->count), 2);
    EXPECT_EQ(heap().BlockSize(old0), 0u);
    EXPECT_EQ(heap().BlockSize(old1), 0u);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_NE(SlotOf(list, i), 0u);
        EXPECT_EQ(int32_t(Entry(list, i)->userA), 10 + i);
        EXPECT_EQ(int32_t(Entry(list, i)->userB), 20 + i);
    }
    EXPECT_EQ(int32_t(Entry(list, 0)->kind), 256);
    EXPECT_EQ(NameOf(Entry(list, 0)), "tint");
    EXPECT_EQ(FloatsOf(Entry(list, 0)), (std::vector<float>{4, 5}));
    EXPECT_EQ(int32_t(Entry(list, 1)->kind), 512);
    EXPECT_EQ(uint32_t(Entry(list, 1)->vtable), material_data::kMaterialParameterVtable);
    EXPECT_EQ(NameOf(Entry(list, 1)), "look");
    EXPECT_EQ(ValueOf(Entry(list, 1)), value);

    // Shrinking to 1 keeps slot 0 and deletes the entry in slot 1, so its address has to be saved
    // first.
    const uint32_t dropped = SlotOf(list, 1);
    ResizeMaterialParameterList(guest(), list, 1);
    EXPECT_EQ(int32_t(list->capacity), 1);
    EXPECT_EQ(int32_t(list->count), 1) << "the count is lowered to the new capacity";
    EXPECT_EQ(heap().BlockSize(dropped), 0u) << "an entry past the new capacity is deleted";
    DeleteList(list);
}

TEST_F(MaterialParameterListTest, AnEmptyListGrowsToOneSlot) {
    const MaterialParameterListPtr list = NewList(0);
    EXPECT_EQ(uint32_t(list->slots), 0u);
    // Doubling 0 would stay at 0, so an empty list grows to 1 instead. Finding a slot may
    // therefore change the capacity, but the count rises only when an entry is added.
    ASSERT_EQ(FindFreeParameterSlot(guest(), list), 0);
    EXPECT_EQ(int32_t(list->capacity), 1);
    AddFloats(list, "tint", {1});
    ASSERT_EQ(int32_t(list->count), 1);
    EXPECT_EQ(NameOf(Entry(list, 0)), "tint");
    // The single slot is taken, so normal doubling applies from here: 1 becomes 2.
    AddFloats(list, "glow", {2});
    EXPECT_EQ(int32_t(list->capacity), 2);
    EXPECT_EQ(NameOf(Entry(list, 1)), "glow");
    DeleteList(list);
}

TEST_F(MaterialParameterListTest, AnEntryThatCannotBeAllocatedIsNotCounted) {
    const MaterialParameterListPtr list = NewList(2);
    // These need memory themselves, so they are made before the heap is used up.
    const uint32_t name = GuestText("tint"), value = GuestText("v"), floats = Floats({1});
    const std::vector<uint32_t> held = ExhaustHeap();
    AddFloatArrayParameter(guest(), list, name, 1, floats);
    AddTextParameter(guest(), list, name, value);
    EXPECT_EQ(int32_t(list->count), 0);
    // A failed add leaves the slot at 0, so it stays free for a later one.
    EXPECT_EQ(SlotOf(list, 0), 0u);
    EXPECT_EQ(SlotOf(list, 1), 0u);

    // A full list that cannot grow keeps what it has and counts nothing more.
    for (uint32_t block : held) heap().Free(block);
    AddFloats(list, "a", {1});
    AddFloats(list, "b", {2});
    const std::vector<uint32_t> held_again = ExhaustHeap();
    // The list is full at 2 of 2 and the larger array cannot be allocated, so neither the capacity
    // nor the entries change.
    AddFloatArrayParameter(guest(), list, name, 1, floats);
    EXPECT_EQ(int32_t(list->capacity), 2);
    EXPECT_EQ(int32_t(list->count), 2);
    EXPECT_EQ(NameOf(Entry(list, 1)), "b");
    for (uint32_t block : held_again) heap().Free(block);

    // The list object gets its block while memory is available; only the slot array requested by
    // the constructor is meant to fail.
    const MaterialParameterListPtr unallocated(Alloc(sizeof(MaterialParameterList)));
    const std::vector<uint32_t> held_last = ExhaustHeap();
    ConstructMaterialParameterList(guest(), unallocated, 4, 0);
    for (uint32_t block : held_last) heap().Free(block);
    EXPECT_EQ(uint32_t(unallocated->slots), 0u);
    EXPECT_EQ(int32_t(unallocated->capacity), 0) << "no array, no slots";
    // With memory back, the list behaves like one made with capacity 0: this add grows it to hold
    // the entry in slot 0.
    AddFloats(unallocated, "late", {3});
    EXPECT_EQ(int32_t(unallocated->count), 1);
    EXPECT_EQ(NameOf(Entry(unallocated, 0)), "late");
    DeleteList(unallocated);
    DeleteList(list);
}

}  // namespace
