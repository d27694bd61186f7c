/*
 * Adds to the guest fixture a way to create snapshot stores, fill them from field tables written
 * as C++ rows, and read back bytes and report texts. RegisterRecord turns the rows into a guest
 * table and hands it to the store. Stores from MakeStore are remembered and released when the test
 * ends, so a test releases only the stores it constructs itself.
 */
#pragma once
// A guest world with a snapshot store and helpers that lay out field tables
// the way the title data holds them.

#include <string>
#include <vector>

#include "generated/default/snapshots/snapshot_replay.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "tests/support/guest_fixture.h"

namespace test {

struct FieldRow {
    std::string name;
    uint32_t offset;
    uint32_t size;
    // A disabled row stays in the table and covers its bytes for the gap check, but those bytes
    // are left out of the image.
    bool enabled = true;
};

class SnapshotFixture : public GuestFixture {
  protected:
    ~SnapshotFixture() override {
        for (auto store : stores_) title::ReleaseSnapshotStore(guest(), store);
    }

    GuestPtr<title::MatchSnapshotStore> MakeStore(int32_t mode) {
        auto store = New<title::MatchSnapshotStore>();
        title::ConstructMatchSnapshotStore(guest(), store, mode);
        stores_.push_back(store);
        return store;
    }

    // A field table in guest memory.
    GuestPtr<title::FieldDescriptor> FieldTable(const std::vector<FieldRow>& rows) {
        // The extra byte keeps the request above zero when there are no rows.
        auto table = GuestPtr<title::FieldDescriptor>(
            Alloc(uint32_t(sizeof(title::FieldDescriptor) * rows.size() + 1)));
        for (size_t i = 0; i < rows.size(); ++i) {
            table[uint32_t(i)].name = GuestText(rows[i].name);
            table[uint32_t(i)].offset = rows[i].offset;
            table[uint32_t(i)].size = rows[i].size;
            table[uint32_t(i)].enabled = rows[i].enabled ? 1 : 0;
        }
        return table;
    }

    // declared_size is separate from the rows so that a test can declare more bytes than the rows
    // cover.
    void RegisterRecord(GuestPtr<title::MatchSnapshotStore> store, uint32_t record, const std::string& label,
                        const std::vector<FieldRow>& rows, uint32_t declared_size) {
        title::RegisterRecordFields(guest(), store, record, GuestText(label), FieldTable(rows),
                                    int32_t(rows.size()), declared_size);
    }

    std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) {
        const uint8_t* p = GuestToHost(address);
        return {p, p + size};
    }

    std::vector<std::string> ReportTexts(title::ReportKind kind) const {
        std::vector<std::string> texts;
        for (const auto& r : reports()) {
            if (r.kind == kind) texts.push_back(r.text);
        }
        return texts;
    }

  private:
    std::vector<GuestPtr<title::MatchSnapshotStore>> stores_;
};

}  // namespace test
