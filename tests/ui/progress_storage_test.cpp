/*
 * Drives the saving and loading of the UI manager's progress records against a real file in a
 * temporary directory. StartProgressSaveThread takes a snapshot of the records and has a thread
 * write it, LoadProgressRecords reads the item back, and the tests compare records, file bytes,
 * heap use and the retry fields. Fakes put into the function table steer what a read returns and
 * how long a write lasts, through atomics shared by the save thread and the test. A save has to be
 * joined before its file is looked at.
 */
#include "generated/default/ui/progress_storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/online/save_game_manager.h"
#include "generated/default/online/save_games.h"
#include "generated/default/scenes/menu_scene28.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_content.h"
#include "generated/default/sdk/xapi/xapi_file.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/users/name_slot_table.h"
#include "generated/default/users/title_threads.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/kernel_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/support/xui_fixture.h"

namespace {

using namespace title;
namespace fs = std::filesystem;

// What the faked read hands back.
std::atomic<uint32_t> g_read_result{0};
// Size in bytes of the block that the faked read allocates and reports; it plays no part while
// g_read_gives_data is false.
std::atomic<uint32_t> g_read_size{0};
std::atomic<bool> g_read_gives_data{false};

// The block comes from AllocTracked and passes to the caller, which has to free it: the tests
// compare heap().bytes_in_use() before and after the load. Without data the outputs stay as the
// caller set them.
uint32_t FakeProgressRead(Guest& g, uint32_t, uint32_t, GuestPtr<char>, GuestPtr<be<uint32_t>> out_size,
                          GuestPtr<be<uint32_t>> out_data, GuestPtr<be<uint32_t>>) {
    if (g_read_gives_data) {
        *out_data = AllocTracked(g, g_read_size);
        *out_size = g_read_size.load();
    }
    return g_read_result;
}
TITLE_FUNCTION_SYNTHETIC(FakeProgressRead);

// Frames presented by waiters, and a write that holds on until enough were.
std::atomic<int> g_frames_begun{0};
std::atomic<int> g_frames_ended{0};
std::atomic<int> g_frames_before_write_ends{0};
std::atomic<int> g_write_waits{0};  // rounds the slow write went waiting
std::atomic<int> g_writes_begun{0};
std::atomic<int> g_writes_ended{0};
// Stays -1 until a second write begins, then holds 1 if the first had ended by that moment and 0
// if the two overlapped.
std::atomic<int> g_writes_ended_when_second_began{-1};

void FakeBeginFrame(Guest&) { ++g_frames_begun; }
TITLE_FUNCTION_SYNTHETIC(FakeBeginFrame);
void FakeEndFrame(Guest&, uint8_t) { ++g_frames_ended; }
TITLE_FUNCTION_SYNTHETIC(FakeEndFrame);

// Holds the write back until enough frames were presented, then has SaveGameWriteNamed write the
// item, so the file on disk can still be checked. g_writes_ended rises only after that call has
// returned.
uint32_t FakeSlowWrite(Guest& g, uint32_t store, uint32_t user, GuestPtr<char> name, uint32_t data,
                       uint32_t count, GuestPtr<char> t1, GuestPtr<char> t2, GuestPtr<char> t3) {
    if (++g_writes_begun == 2) g_writes_ended_when_second_began = g_writes_ended.load();
    while (g_frames_ended < g_frames_before_write_ends) {
        ++g_write_waits;
        SleepMs(g, 1);
    }
    const uint32_t result = SaveGameWriteNamed(g, store, user, name, data, count, t1, t2, t3);
    ++g_writes_ended;
    return result;
}
TITLE_FUNCTION_SYNTHETIC(FakeSlowWrite);

// Serves every call of a title entry with a fake for the life of the object.
class FunctionFake {
  public:
    FunctionFake(uint8_t*, uint32_t address, PPCFunc* fake)
        : address_(address), previous_(tern::runtime::OverrideFunction(address, fake)) {}
    // Puts back the entry found at construction. Two fakes of one address must therefore end in
    // reverse order, or the older fake would be left installed.
    ~FunctionFake() { tern::runtime::OverrideFunction(address_, previous_); }
    // A copy would restore the entry a second time, possibly over a fake installed since.
    FunctionFake(const FunctionFake&) = delete;
    FunctionFake& operator=(const FunctionFake&) = delete;

  private:
    uint32_t address_;
    PPCFunc* previous_;
};

struct RecordValues {
    int32_t position;
    int32_t first_base;
    int32_t second_base;
    uint8_t flags[2];
};

// Gives each record its own values, so that records stored in the wrong place would show. Record 7
// gets position 49 % 29 = 20, first_base 6993, second_base -7 * 0x01020304 and flags 1 and 0x87.
// The factor 0x01020304 has four different bytes, which makes a wrong byte order visible.
RecordValues ChosenValues(uint32_t i) {
    // Record 3 points at its fourth others entry, record 5 is used up (29).
    int32_t position = i == 3 ? 3 : i == 5 ? 29 : int32_t((i * 7) % 29);
    return {position, int32_t(1000 * i) - 7, -int32_t(i) * 0x01020304, {uint8_t(i & 1), uint8_t(0x80 | i)}};
}

class ProgressStorage : public test::XuiFixture {
  protected:
    ProgressStorage() {
        // The platform services keep their state outside the fixture, so they are cleared both
        // here and in the destructor.
        ResetPlatform();
        xapi::SetDataRoot("user", dir_.path());
        ConstructSaveGameManager(guest(), store_);
        // Players 0 and 1 are signed in with a storage device chosen.
        for (int32_t user : {0, 1}) {
            xapi::SetSigninState(uint32_t(user), xapi::kSignedInLocally);
            SelectStorageDevice(guest(), store_, user, kProgressItemSize);
            PollStorageDeviceSelector(guest(), store_);
        }
        manager_ = GetUiManager(guest());
        // Saves go to the user in controller[0], here player 1, which is also the user the tests
        // pass to LoadProgressRecords.
        manager_->controller[0] = 1;
        // These globals outlive a fixture and would carry one test's settings into the next.
        // g_write_waits is only read as a difference, so its starting value does not matter.
        g_read_result = 0;
        g_read_size = 0;
        g_read_gives_data = false;
        g_frames_begun = g_frames_ended = 0;
        g_frames_before_write_ends = 0;
        g_writes_begun = g_writes_ended = 0;
        g_writes_ended_when_second_began = -1;
    }
    // Joins an outstanding save first, because its thread still needs the store and the platform
    // that are taken down after it. The frame fakes are members, so they stay installed until this
    // body has ended.
    ~ProgressStorage() override {
        StartProgressSaveThread(guest(), 0, 1);
        DestroyUiManager(guest());
        DeleteSaveGameManager(guest(), store_, 0);
        ResetPlatform();
    }
    static void ResetPlatform() {
        xapi::ResetContentService();
        xapi::ResetFileHandles();
        xapi::ResetOverlappedRequests();
        xapi::ResetConsoleConfig();
        xapi::ResetUserSlots();
        xapi::ClearDataRoots();
    }

    // Looks the address up on each call. A load that starts records over frees the old ones, and a
    // new manager has its own, so a pointer kept across either would dangle.
    GuestPtr<ProgressRecord> Record(uint32_t i) {
        return GuestPtr<ProgressRecord>(manager_->progress_records[i]);
    }
    // The last argument chooses the action: 0 starts a save, 1 only waits for the outstanding one.
    // After the second call the file is complete and the thread handle is 0.
    void SaveAndJoin() {
        StartProgressSaveThread(guest(), manager_.address(), 0);
        StartProgressSaveThread(guest(), manager_.address(), 1);
    }
    // The item's file inside its save package on device 1.
    static constexpr const char* kItemFile = "content/00000001/progress.sav/savedata.bin";
    fs::path ItemPath() { return dir_ / kItemFile; }
    std::string Item() { return test::TempDir::Read(ItemPath()); }
    void WriteItem(const std::string& bytes) { dir_.Write(kItemFile, bytes); }

    // Leaves current alone: it is not part of the stored item, and a load derives it from position
    // and others.
    void SetChosenValues() {
        for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
            RecordValues v = ChosenValues(i);
            auto r = Record(i);
            r->position = v.position;
            for (uint32_t j = 0; j < kProgressOthers; ++j) {
                r->first_results[j] = v.first_base + int32_t(j);
                r->second_results[j] = v.second_base - int32_t(j);
            }
            r->flags[0] = v.flags[0];
            r->flags[1] = v.flags[1];
        }
    }
    // Records that differ from fresh ones everywhere a load writes.
    void Scribble() {
        for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
            auto r = Record(i);
            r->position = 5;
            r->current = -77;
            r->first_results[0] = 42;
            r->flags[1] = 9;
        }
    }
    // Checks the same four fields that Scribble changes. A fresh record has position 0, so its
    // current is others[0].
    void ExpectFresh(uint32_t i) {
        auto r = Record(i);
        EXPECT_EQ(r->position, 0) << "record " << i;
        EXPECT_EQ(r->current, int32_t(r->others[0])) << "record " << i;
        EXPECT_EQ(r->first_results[0], 0) << "record " << i;
        EXPECT_EQ(r->flags[1], 0u) << "record " << i;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    tern::system::KernelState kernel_{&memory()};
    // Waiters present frames here: counted, without a device.
    FunctionFake begin_frame_{base(), GuestAddressOf<&GfxBeginFrame>(), &TranslatedEntry<&FakeBeginFrame>};
    FunctionFake end_frame_{base(), GuestAddressOf<&GfxEndFrame>(), &TranslatedEntry<&FakeEndFrame>};
    test::TempDir dir_;
    GuestPtr<SaveGameManager> store_ = New<SaveGameManager>();
    GuestPtr<UiManager> manager_;
};

// The item's bytes as the stored layout defines them, built apart from the code.
std::string ExpectedItem() {
    std::string item;
    // Appends a word high byte first: -7 becomes FF FF FF F9.
    auto word = [&](int32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) item.push_back(char(uint32_t(v) >> shift));
    };
    for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
        RecordValues v = ChosenValues(i);
        word(v.position);
        // The two result lists are interleaved, one word of each in turn, not stored one after the
        // other.
        for (int32_t j = 0; j < 29; ++j) {
            word(v.first_base + j);
            word(v.second_base - j);
        }
        item.push_back(char(v.flags[0]));
        item.push_back(char(v.flags[1]));
    }
    return item;
}

TEST_F(ProgressStorage, SavedItemHasTheStoredLayoutAndLoadsBackIntoFreshRecords) {
    SetChosenValues();
    SaveAndJoin();
    const std::string item = Item();
    // One record takes 4 + 29 * 8 + 2 = 238 bytes with no padding, and 30 records make 7140.
    ASSERT_EQ(item.size(), 7140u);
    EXPECT_TRUE(item == ExpectedItem()) << "the item differs from the big-endian layout";
    EXPECT_EQ(Load32(ui_data::kProgressSaveThreadHandle), 0u);
    EXPECT_FALSE(ProgressSaveRunning());

    // A new manager brings fresh records, so the values found below can only come from the file.
    DestroyUiManager(guest());
    manager_ = GetUiManager(guest());
    Record(5)->current = -5;  // a stored 29 leaves current as it was
    LoadProgressRecords(guest(), manager_, 1);
    for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
        RecordValues v = ChosenValues(i);
        auto r = Record(i);
        EXPECT_EQ(r->position, v.position) << i;
        for (uint32_t j = 0; j < kProgressOthers; ++j) {
            EXPECT_EQ(r->first_results[j], v.first_base + int32_t(j)) << i;
            EXPECT_EQ(r->second_results[j], v.second_base - int32_t(j)) << i;
        }
        EXPECT_EQ(r->flags[0], v.flags[0]) << i;
        EXPECT_EQ(r->flags[1], v.flags[1]) << i;
        // Position 29 is one past the last of the 29 others, so record 5 has no entry to compare
        // with.
        if (i != 5) {
            EXPECT_EQ(r->current, int32_t(r->others[v.position])) << i;
        }
    }
    EXPECT_EQ(Record(3)->current, int32_t(Record(3)->others[3]));
    EXPECT_EQ(Record(5)->current, -5);
    EXPECT_EQ(Item(), item) << "a good item is not written again";
}

// Positions 0 to 29 are accepted, 29 meaning used up; 30 and -1 are the nearest values outside.
// Only the record concerned starts over, while its neighbours keep what the item holds.
TEST_F(ProgressStorage, PositionOutsideTheOthersStartsThatRecordOver) {
    SetChosenValues();
    std::string item = ExpectedItem();
    for (auto [record, position] : {std::pair{7u, 30}, std::pair{8u, -1}}) {
        // Patches the first word of the record in place, high byte first: for record 7 that is
        // offset 238 * 7 = 1666, which receives 00 00 00 1E.
        for (int b = 0; b < 4; ++b)
            item[kProgressRecordBytes * record + b] = char(uint32_t(position) >> (24 - 8 * b));
    }
    WriteItem(item);
    Scribble();
    LoadProgressRecords(guest(), manager_, 1);
    ExpectFresh(7);
    ExpectFresh(8);
    EXPECT_EQ(Record(9)->position, ChosenValues(9).position);
    EXPECT_EQ(Record(9)->flags[1], ChosenValues(9).flags[1]);
}

// Either a wrong size or a failing result is enough to discard the item: the damaged case has the
// right 7140 bytes and is refused for its result alone.
TEST_F(ProgressStorage, DamagedOrMissingItemsGiveFreshRecordsAndOneSave) {
    struct Case {
        const char* what;
        bool file;  // a real file of `size` bytes, else the faked read
        uint32_t size;
        uint32_t result;
        bool data;
    };
    const Case cases[] = {
        {"one byte short", true, 7139, 0, true},
        {"one byte long", true, 7141, 0, true},
        {"damaged", false, 7140, 6, true},
        {"no data", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has saved an item here. Left in place, it could pass for the save this
        // case has to make.
        fs::remove(ItemPath());
        // Ends with the loop round, so the next case reads through the real function again.
        std::unique_ptr<FunctionFake> fake;
        if (c.file) {
            WriteItem(std::string(c.size, '\x01'));
        } else {
            g_read_result = c.result;
            g_read_size = c.size;
            g_read_gives_data = c.data;
            fake = std::make_unique<FunctionFake>(base(), GuestAddressOf<&SaveGameReadNamed>(),
                                                  &TranslatedEntry<&FakeProgressRead>);
        }
        Scribble();
        const uint32_t in_use = heap().bytes_in_use();
        LoadProgressRecords(guest(), manager_, 1);
        // The load has started a save of its own; it must end before the file and the heap are
        // compared.
        StartProgressSaveThread(guest(), 0, 1);
        for (uint32_t i = 0; i < kProgressRecordCount; ++i) ExpectFresh(i);
        std::string fresh(kProgressItemSize, '\0');
        // Builds the expected bytes from the records just found to be fresh.
        WriteProgressItem(manager_, reinterpret_cast<uint8_t*>(fresh.data()));
        EXPECT_TRUE(Item() == fresh) << "the fresh records are saved";
        EXPECT_EQ(heap().bytes_in_use(), in_use) << "the read block and the old records are freed";
    }
}

// Unlike a result of 0 without data, kSaveGameNothingToRead keeps the records and starts no save.
// The 12 byte block handed out along with it must still be freed.
TEST_F(ProgressStorage, NothingToReadChangesNothingAndFreesTheBlock) {
    g_read_result = kSaveGameNothingToRead;
    g_read_size = 12;
    g_read_gives_data = true;
    FunctionFake fake(base(), GuestAddressOf<&SaveGameReadNamed>(), &TranslatedEntry<&FakeProgressRead>);
    Scribble();
    const uint32_t in_use = heap().bytes_in_use();
    LoadProgressRecords(guest(), manager_, 1);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_EQ(Record(4)->position, 5);
    EXPECT_EQ(Record(4)->current, -77);
    EXPECT_EQ(Load32(ui_data::kProgressSaveThreadHandle), 0u) << "no save";
    EXPECT_FALSE(fs::exists(ItemPath()));
}

// A refused load or save sets storage_retry and names itself in storage_retry_operation, 0 for the
// load and 1 for the save, leaving records and file as they were.
TEST_F(ProgressStorage, RefusedChecksAndFailedWritesAreLeftForARetry) {
    Scribble();
    LoadProgressRecords(guest(), manager_, 9);  // no such user
    EXPECT_EQ(manager_->storage_retry, 1u);
    EXPECT_EQ(manager_->storage_retry_operation, 0);
    EXPECT_EQ(Record(4)->position, 5);

    manager_->storage_retry = 0;
    manager_->controller[0] = kNoController;
    SaveAndJoin();
    EXPECT_EQ(manager_->storage_retry, 1u);
    EXPECT_EQ(manager_->storage_retry_operation, 1);
    EXPECT_FALSE(fs::exists(ItemPath()));

    // A write that fails is retried like a refused one, not taken as done.
    manager_->storage_retry = 0;
    // The save above left 1 here, so -1 makes sure that the 1 expected below was written by this
    // save.
    manager_->storage_retry_operation = -1;
    manager_->controller[0] = 0;
    // Player 0 is signed in with a device, so the save passes its checks; without a data root it
    // is the write that fails.
    xapi::ClearDataRoots();
    SaveAndJoin();
    EXPECT_EQ(manager_->storage_retry, 1u);
    EXPECT_EQ(manager_->storage_retry_operation, 1);
}

// The first write cannot end before three frames were presented, and only the waiting second call
// presents them. A waiter that presented nothing would hang here.
TEST_F(ProgressStorage, SecondSaveWaitsPresentingFramesUntilTheFirstEnds) {
    FunctionFake write(base(), GuestAddressOf<&SaveGameWriteNamed>(), &TranslatedEntry<&FakeSlowWrite>);

    StartProgressSaveThread(guest(), 0, 1);
    EXPECT_EQ(g_frames_ended, 0) << "nothing outstanding: no wait";
    EXPECT_EQ(Load32(ui_data::kProgressSaveThreadHandle), 0u);

    g_frames_before_write_ends = 3;
    StartProgressSaveThread(guest(), 0, 0);
    EXPECT_TRUE(ProgressSaveRunning()) << "running from the start, before the thread runs";
    Record(0)->position = 11;  // after the snapshot: written by the second save only
    StartProgressSaveThread(guest(), 0, 0);
    // The waiter may present more frames before it notices that the write has ended, so only the
    // lower limit is certain.
    EXPECT_GE(g_frames_ended, 3);
    EXPECT_EQ(g_frames_begun, g_frames_ended);
    StartProgressSaveThread(guest(), 0, 1);
    EXPECT_EQ(g_writes_ended, 2);
    EXPECT_EQ(g_writes_ended_when_second_began, 1) << "the second write began after the first ended";
    // Byte 3 is the low byte of record 0's big-endian position. Finding 11 there shows that the
    // second snapshot reached the file last.
    EXPECT_EQ(Item()[3], 11);
}

TEST_F(ProgressStorage, WaitUnderTheFrontEndLockPresentsNothing) {
    FunctionFake write(base(), GuestAddressOf<&SaveGameWriteNamed>(), &TranslatedEntry<&FakeSlowWrite>);
    // A frame count that is never reached: the write lasts until the helper thread sets the limit
    // to 0.
    g_frames_before_write_ends = 1 << 30;
    StartProgressSaveThread(guest(), 0, 0);
    const uint32_t held = FrontEndLockHeldByte(guest());
    ASSERT_NE(held, 0u);
    Store8(held, 1);  // as a scene handler inside the UI frame step
    // The write ends once the waiter is in its wait and the write went round
    // its own wait a good number of times meanwhile: time in which a waiter
    // that presented would have.
    test::BlockingPoint waiting;
    // Uses EXPECT and a time limit, so that the limit is lowered even after a failed check.
    // Otherwise the write would go on and the main thread would wait for it forever.
    std::thread release([&] {
        EXPECT_TRUE(waiting.WaitBlocked());
        const int from = g_write_waits.load();
        EXPECT_TRUE(
            test::WaitUntil([&] { return g_write_waits.load() >= from + 30; }, std::chrono::seconds(20)));
        g_frames_before_write_ends = 0;
    });
    // Must come right before the blocking call, since the helper starts from here to watch for
    // this thread being blocked.
    waiting.Reach();
    StartProgressSaveThread(guest(), 0, 1);
    release.join();
    Store8(held, 0);
    EXPECT_EQ(g_frames_ended, 0);
    EXPECT_EQ(g_writes_ended, 1);
}

}  // namespace
