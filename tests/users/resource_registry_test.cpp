/*
 * Checks the resource registry against three patched core routines: creating an object, releasing
 * an entry and writing a text batch's last word. The fixture puts these fakes behind the guest
 * addresses the registry calls, so an add runs the registry's own code and ends in a small fake
 * object whose virtual delete bumps a counter. The tests then judge the outcome through lookups,
 * the used count, the free bytes, that counter and the report count. Two tests add host threads,
 * each with its own guest thread state, to show which calls wait for the registry lock and which
 * don't.
 */
#include "generated/default/users/resource_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "generated/default/core/alloc.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/users/title_lock.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;

constexpr uint32_t kTestHeapSize = 0x10000;

// Counts the calls of FakeDelete. The fixture's constructor sets it back to 0, and it is atomic
// because a release may run on another host thread.
std::atomic<int> g_deleted{0};
// Guest address of the small table made anew for each test; fake objects store it so that their
// virtual delete reaches FakeDelete.
uint32_t g_fake_vtable = 0;
// The last batch and word handed to the fake below. They are not reset between tests, so read them
// only after an add that has just succeeded.
uint32_t g_tail_batch = 0;
uint32_t g_tail_word = 0;

// The resource objects of the core, as far as the registry sees them: a path
// holding "missing" fails like an absent file; everything else loads.
uint32_t FakeDelete(Guest& g, uint32_t object, uint32_t flags) {
    ++g_deleted;
    // Bit 0 asks for the memory as well as the object to go. FakeReleaseResourceEntry passes 1,
    // which pairs this with the AllocTracked in the creation fake.
    if (flags & 1) FreeTracked(g, object);
    return object;
}

// A creation of a path holding "slow" waits, once it has filled its entry,
// until the test lets it finish.
std::atomic<bool> g_slow_filled{false};
// Both flags outlive a test, so the test that uses them must clear them before it starts its
// loader thread.
std::atomic<bool> g_slow_go{false};

// Returns 0 before touching the entry when the path holds "missing", and otherwise fills the entry
// and returns 1. The free byte, the used count and the tag are left alone, so whatever the tests
// see in those was put there by the registry.
uint32_t FakeCreateResourceObject(Guest& g, GuestPtr<ResourceEntry> entry, GuestPtr<char> path, uint32_t kind,
                                  uint32_t keep, uint32_t flags, uint32_t) {
    std::string text = tern::memory::ReadGuestString(path.address());
    const bool slow = text.find("slow") != std::string::npos;
    if (text.find("missing") != std::string::npos) return 0;
    entry->data_owned = 1;
    entry->keep = uint8_t(keep);
    // The no-data kind is folded into the plain sound kind; without this a kind 4 lookup would not
    // match the stored entry.
    entry->kind = kind == kResourceSoundNoData ? uint32_t(kResourceSound) : kind;
    // The stored form is the normalised one, "Textures\Court.DDS" becoming "textures/court.dds".
    // The field's guest address is computed by hand because the call takes a guest pointer.
    NormalizePath(g, GuestPtr<char>(entry.address() + offsetof(ResourceEntry, path)), path);
    // Measured after normalising, so that the length agrees with the stored text and not with the
    // caller's.
    entry->path_length = uint32_t(std::strlen(entry->path));
    entry->data = 0;
    entry->data_size = 0;
    auto object = GuestPtr<ResourceObject>(AllocTracked(g, 300));
    object->vtable = g_fake_vtable;
    std::memcpy(object->name, entry->path, kResourcePathSize);
    object->flags = flags;
    entry->object = object.address();
    // By now the entry is complete, object included, but the registry has not yet seen the return
    // value 1. That is the moment a concurrent lookup has to treat as "not there".
    if (slow) {
        g_slow_filled = true;
        while (!g_slow_go) std::this_thread::yield();
    }
    return 1;
}

// The object is deleted first, while the entry still holds its address; the clearing below would
// lose it. An entry without an object skips the call.
void FakeReleaseResourceEntry(Guest& g, GuestPtr<ResourceEntry> entry) {
    if (entry->object) CallVirtual(g, entry->object, kResourceObjectDeleteSlot, 1u);
    entry->keep = 0;
    entry->tag = 0;
    entry->data_size = 0;
    entry->data = 0;
    entry->kind = 0;
    entry->path[0] = 0;
    entry->path_length = 0;
    entry->object = 0;
}

void FakeSetTextBatchTailWord(Guest&, uint32_t batch, uint32_t word) {
    g_tail_batch = batch;
    g_tail_word = word;
}

class ResourceRegistryTest : public test::GuestFixture {
  protected:
    // The patches are in place before a test body can add anything, and the reports are cleared
    // last so that start-up can't disturb the exact report counts the tests expect.
    ResourceRegistryTest() {
        g_deleted = 0;
        Patch(kCreateResourceObjectEntry, &TranslatedEntry<&FakeCreateResourceObject>);
        Patch(kReleaseResourceEntryEntry, &TranslatedEntry<&FakeReleaseResourceEntry>);
        Patch(kSetTextBatchTailWordEntry, &TranslatedEntry<&FakeSetTextBatchTailWord>);
        g_fake_vtable = Alloc(16);
        // The word at offset 4 has to be the one CallVirtual reads for kResourceObjectDeleteSlot,
        // or deletes would not reach the fake.
        Store32(g_fake_vtable + 4, kFakeDeleteEntry);
        Patch(kFakeDeleteEntry, &TranslatedEntry<&FakeDelete>);
        InitResourceRegistry(guest(), kTestHeapSize);
        ClearReports();
    }
    // Points the indirect-call lookup of a guest address at a host function.
    void Patch(uint32_t address, PPCFunc* fn) { test::PatchFunction(base(), address, fn); }
    GuestPtr<char> Path(const std::string& text) { return GuestPtr<char>(GuestText(text)); }
    // Returns the object's address, or 0 for a miss. Any kind outside 1 to 4 goes to the kind 7
    // lookup.
    uint32_t Find(uint32_t kind, const std::string& path) {
        switch (kind) {
            case 1:
                return FindResourceKind1(guest(), Path(path));
            case 2:
                return FindResourceKind2(guest(), Path(path));
            case 3:
                return FindResourceKind3(guest(), Path(path));
            case 4:
                return FindResourceKind4(guest(), Path(path));
            default:
                return FindResourceKind7(guest(), Path(path));
        }
    }
    // The index of the entry holding `object`, or -1.
    int IndexOf(uint32_t object) {
        for (uint32_t i = 0; i < kResourceEntryCount; ++i) {
            // A free byte of 0 means the entry is in use. Testing it first keeps released entries,
            // whose object is 0, from matching.
            if (*ResourceFreeByte(i) == 0 && ResourceEntryAt(i)->object == object) return int(i);
        }
        return -1;
    }

    // The fake table stores this number and Patch maps it to FakeDelete, so both uses must agree.
    static constexpr uint32_t kFakeDeleteEntry = 0x8228FF40;
};

TEST_F(ResourceRegistryTest, FreshRegistryFindsNothing) {
    EXPECT_EQ(ResourceUsedCount(), 0u);
    EXPECT_NE(ResourceRegistryLock(), 0u);
    for (uint32_t kind : {1u, 2u, 3u, 4u, 7u}) EXPECT_EQ(Find(kind, "a/b.x"), 0u) << kind;
}

TEST_F(ResourceRegistryTest, TableFullFailsThe2049thAddWithOneReport) {
    for (uint32_t i = 0; i < kResourceEntryCount; ++i) {
        // Each path is different because adding a registered path again makes a report, which
        // would spoil the count of 0 below.
        AddResourceKind1(guest(), Path("img/" + std::to_string(i) + ".dds"), 0, 0, 0);
    }
    ASSERT_EQ(ResourceUsedCount(), kResourceEntryCount);
    EXPECT_EQ(ReportCount(), 0u);
    AddResourceKind1(guest(), Path("img/one-more.dds"), 0, 0, 0);
    EXPECT_EQ(ResourceUsedCount(), kResourceEntryCount);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Find(1, "img/one-more.dds"), 0u);
    // This is the last path the loop added: the final slot is usable, and the refused add did not
    // overwrite it.
    EXPECT_NE(Find(1, "img/2047.dds"), 0u);
}

TEST_F(ResourceRegistryTest, PartialPurgeKeepsExactlyTheKeptEntriesAndReusesTheLowestIndexes) {
    for (int i = 0; i < 10; ++i) {
        AddResourceKind1(guest(), Path("p/" + std::to_string(i)), i % 3 == 0 ? 1 : 0, uint32_t(i), 0);
    }
    AddResourceKind3(guest(), Path("data/pack.zip"));  // archives are always kept
    ASSERT_EQ(ResourceUsedCount(), 11u);
    PurgeResourceRegistry(guest(), 0);
    // Images 0, 3, 6 and 9 were added with keep set; with the archive that leaves 5 of 11, so 6
    // are deleted.
    EXPECT_EQ(ResourceUsedCount(), 5u);
    EXPECT_EQ(g_deleted, 6);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Find(1, "p/" + std::to_string(i)) != 0, i % 3 == 0) << i;
    }
    EXPECT_NE(Find(3, "DATA\\Pack.zip"), 0u);
    // The loop passed i as the tag, and a fresh registry fills from index 0, so entry 3 carries
    // tag 3.
    EXPECT_EQ(ResourceEntryAt(3)->tag, 3) << "a kept entry keeps its tag";
    // New entries fill the freed indexes from the lowest up.
    for (int expected : {1, 2, 4, 5}) {
        // The purge freed 1, 2, 4, 5, 7 and 8. The four adds take the first four of these and step
        // over the kept entry 3.
        AddResourceKind1(guest(), Path("new/" + std::to_string(expected)), 0, 0, 0);
        EXPECT_EQ(IndexOf(Find(1, "new/" + std::to_string(expected))), expected);
    }
}

TEST_F(ResourceRegistryTest, FullPurgeTearsTheRegistryDown) {
    AddResourceKind1(guest(), Path("a"), 1, 0, 0);
    PurgeResourceRegistry(guest(), 1);
    EXPECT_EQ(ResourceUsedCount(), 0u);
    EXPECT_EQ(ResourceRegistryLock(), 0u);
    EXPECT_EQ(g_deleted, 1) << "kept entries go too";
    AddResourceKind1(guest(), Path("b"), 0, 0, 0);
    EXPECT_EQ(ResourceUsedCount(), 0u) << "no lock: creation fails";
    PurgeResourceRegistry(guest(), 0);  // does nothing
}

TEST_F(ResourceRegistryTest, LookupsMatchTheNormalisedPathOfTheirOwnKind) {
    AddResourceKind1(guest(), Path("Textures\\Court.DDS"), 0, 0, 0);
    uint32_t image = Find(1, "textures/court.dds");
    ASSERT_NE(image, 0u);
    EXPECT_EQ(Find(1, "TEXTURES/Court.dds"), image);
    EXPECT_EQ(Find(1, "textures\\court.dds"), image);
    // One character short of the stored path: a prefix must not count as a match.
    EXPECT_EQ(Find(1, "textures/court.dd"), 0u);

    AddResourceKind4(guest(), Path("textures/court.dds"), 0, 0, 0, 0);
    uint32_t sound = Find(4, "Textures/Court.dds");
    EXPECT_NE(sound, 0u);
    EXPECT_NE(sound, image) << "same path, other kind: independent";
    EXPECT_EQ(Find(1, "textures/court.dds"), image);

    // A deferred sound is stored as kind 4.
    AddResourceKind4(guest(), Path("snd/late.wav"), 0, 1, 0, 0);
    uint32_t late = Find(4, "snd/late.wav");
    ASSERT_NE(late, 0u);
    EXPECT_EQ(ResourceEntryAt(uint32_t(IndexOf(late)))->kind, uint32_t(kResourceSound));

    // Kinds 1, 3 and 4 never match an empty path.
    AddResourceKind3(guest(), Path(""));
    // The image, the two sounds and the archive with the empty path. The empty path is stored; it
    // is the lookup that refuses it.
    EXPECT_EQ(ResourceUsedCount(), 4u);
    EXPECT_EQ(Find(3, ""), 0u);
}

TEST_F(ResourceRegistryTest, MissesAreReportedForKinds2And4And7UnlessSilenced) {
    for (uint32_t kind : {1u, 3u}) Find(kind, "absent");
    EXPECT_EQ(ReportCount(), 0u);
    for (uint32_t kind : {2u, 4u, 7u}) Find(kind, "absent.x");
    EXPECT_EQ(ReportCount(), 3u);
    ClearReports();
    // The first word at r13 gives the thread's local storage, where a nonzero byte at offset 1
    // silences the miss reports.
    uint32_t local_storage = Load32(uint32_t(ctx().r13.u64));
    Store8(local_storage + 1, 1);
    for (uint32_t kind : {2u, 4u, 7u}) Find(kind, "absent.x");
    EXPECT_EQ(ReportCount(), 0u);
    Store8(local_storage + 1, 0);
}

TEST_F(ResourceRegistryTest, ModelPathsAreMappedBeforeStoringAndFinding) {
    AddResourceKind7(guest(), Path("Models/Player.x"), 0, 0, 0);
    uint32_t model = Find(7, "models/player.x");
    ASSERT_NE(model, 0u);
    // The mapping turns ".x" into ".xmesh" on the add and again on the lookup, so callers can use
    // the short name both times.
    EXPECT_STREQ(ResourceEntryAt(uint32_t(IndexOf(model)))->path, "models/player.xmesh");

    ClearReports();
    AddResourceKind7(guest(), Path("models/plain"), 0, 0, 0);
    EXPECT_NE(Find(7, "MODELS/PLAIN"), 0u) << "without the search text the path is kept";
}

TEST_F(ResourceRegistryTest, KindMappingAndLookupsStayInsideTheirBuffers) {
    // The 16 extra bytes are a guard: filled with 0x5A, they show any write past the path buffer.
    uint32_t dest = Alloc(kResourcePathSize + 16);
    std::memset(GuestToHost(dest), 0x5A, kResourcePathSize + 16);
    std::string long_path(300, 'a');
    MakeKind7ResourcePath(guest(), Path(long_path), GuestPtr<char>(dest));
    EXPECT_EQ(tern::memory::ReadGuestString(dest).size(), kResourcePathSize - 1);
    EXPECT_EQ(Load8(dest + kResourcePathSize), 0x5A) << "nothing written past the buffer";

    // The search text near the end: the replacement is cut, not written beyond.
    std::memset(GuestToHost(dest), 0x5A, kResourcePathSize + 16);
    MakeKind7ResourcePath(guest(), Path(std::string(252, 'b') + ".x"), GuestPtr<char>(dest));
    // 252 letters and ".xm" make 255 characters, which with the terminator fill the buffer; the
    // rest of "xmesh" is dropped.
    EXPECT_EQ(tern::memory::ReadGuestString(dest), std::string(252, 'b') + ".xm");
    EXPECT_EQ(Load8(dest + kResourcePathSize), 0x5A);

    EXPECT_EQ(Find(1, std::string(400, 'c')), 0u);
    EXPECT_EQ(Find(7, std::string(400, 'c')), 0u);
}

TEST_F(ResourceRegistryTest, ReleaseFreesTheEntryForReuse) {
    AddResourceKind1(guest(), Path("a"), 0, 0, 0);
    AddResourceKind1(guest(), Path("b"), 0, 0, 0);
    uint32_t a = Find(1, "a");
    ReleaseResourceObject(guest(), 0x12345678);
    // Released entries hold 0 as their object, so a release of 0 must not be taken for a match.
    ReleaseResourceObject(guest(), 0);
    EXPECT_EQ(ResourceUsedCount(), 2u);
    EXPECT_EQ(g_deleted, 0);
    ReleaseResourceObject(guest(), a);
    EXPECT_EQ(ResourceUsedCount(), 1u);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(Find(1, "a"), 0u);
    AddResourceKind1(guest(), Path("a"), 0, 0, 0);
    // "b" still holds index 1, so the new "a" goes back into index 0.
    EXPECT_EQ(IndexOf(Find(1, "a")), 0);
}

TEST_F(ResourceRegistryTest, ReleaseWaitsForTheRegistryLockBeforeItSearches) {
    AddResourceKind1(guest(), Path("held"), 0, 0, 0);
    uint32_t object = Find(1, "held");
    uint32_t lock = ResourceRegistryLock();
    std::atomic<bool> holding{false}, release_now{false};
    std::thread holder([&] {
        // A host thread makes its own guest state current before it runs guest code.
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        Lock(g, lock, 1);
        // Raised only once the lock is held; the releaser is started after this, so it can't get
        // in first.
        holding = true;
        while (!release_now) std::this_thread::yield();
        // Still registered while the lock is held elsewhere: the release has not searched yet.
        EXPECT_EQ(ResourceUsedCount(), 1u);
        Unlock(g, lock);
    });
    EXPECT_TRUE(test::WaitUntil([&] { return holding.load(); }, std::chrono::seconds(20)));
    test::BlockingPoint releasing;
    std::thread releaser([&] {
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        releasing.Reach();
        ReleaseResourceObject(g, object);
    });
    // An EXPECT and not an ASSERT: returning here with the threads still joinable would end the
    // process in their destructors.
    EXPECT_TRUE(releasing.WaitBlocked()) << "the release waits for the lock";
    // Set only after the releaser was seen blocked. Any earlier and the release might find the
    // lock free, and the wait would go untested.
    release_now = true;
    holder.join();
    releaser.join();
    EXPECT_EQ(ResourceUsedCount(), 0u);
}

TEST_F(ResourceRegistryTest, AFindDoesNotWaitForALoadAndSeesTheEntryOnlyOnceItIsMade) {
    g_slow_filled = false;
    g_slow_go = false;
    const uint32_t path = GuestText("slow.dds");
    std::thread loader([&] {
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        AddResourceKind1(g, GuestPtr<char>(path), 0, 0, 0);
    });
    while (!g_slow_filled) std::this_thread::yield();
    // The loader holds the registry lock with its entry filled but not made.
    EXPECT_EQ(Find(1, "slow.dds"), 0u);
    // The lookup above has returned by now. Had it waited for the registry lock, this line would
    // not be reached and the loader would spin forever.
    g_slow_go = true;
    loader.join();
    EXPECT_NE(Find(1, "slow.dds"), 0u);
}

TEST_F(ResourceRegistryTest, TextBatchGetsItsCompanionImage) {
    EXPECT_TRUE(AddResourceKind2(guest(), Path("Fonts/Main.fnt"), 0, 0, 0));
    uint32_t batch = Find(2, "fonts/main.fnt");
    uint32_t image = Find(1, "fonts/main.dds");
    ASSERT_NE(batch, 0u);
    ASSERT_NE(image, 0u);
    EXPECT_EQ(g_tail_batch, batch);
    // Adding the batch also registered an image of the same name ending in ".dds", and the image's
    // object is the word handed to the batch.
    EXPECT_EQ(g_tail_word, image);

    EXPECT_FALSE(AddResourceKind2(guest(), Path("fonts/missing.fnt"), 0, 0, 0));
    // The failed batch leaves neither itself nor a companion image behind.
    EXPECT_EQ(ResourceUsedCount(), 2u);
}

TEST_F(ResourceRegistryTest, FailedCreationLeavesTheEntryFree) {
    AddResourceKind1(guest(), Path("missing.dds"), 0, 0, 0);
    EXPECT_EQ(ResourceUsedCount(), 0u);
    // A nonzero byte marks the entry as free, so the next add can take index 0.
    EXPECT_NE(*ResourceFreeByte(0), 0);
    // A second add of a registered path is reported and still creates an entry; the lower index wins.
    AddResourceKind1(guest(), Path("twice"), 0, 0, 0);
    uint32_t first = Find(1, "twice");
    ClearReports();
    AddResourceKind1(guest(), Path("twice"), 0, 0, 0);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(ResourceUsedCount(), 2u);
    EXPECT_EQ(Find(1, "twice"), first);
}

}  // namespace
