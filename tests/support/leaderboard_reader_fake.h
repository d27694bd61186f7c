#pragma once
// A leaderboard reader for scene tests: the online manager's real leaderboard
// service, whose read start, reset and page read only record their calls, and
// whose first page the test fills with rows.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/title_function.h"

namespace test {

struct FakeLeaderboardRow {
    uint64_t player_id = 0;
    int32_t rank = 0;
    int64_t rating = 0;
    std::string gamer_tag;  // at most 16 bytes are kept
};

class FakeLeaderboardReader {
  public:
    // Hangs a new reader on the online manager (made when there is none).
    explicit FakeLeaderboardReader(Guest& g);
    // Takes it off again and frees it.
    ~FakeLeaderboardReader();
    FakeLeaderboardReader(const FakeLeaderboardReader&) = delete;
    FakeLeaderboardReader& operator=(const FakeLeaderboardReader&) = delete;

    uint32_t address() const { return reader_; }
    // The calls in order: "start <user> <view> [<values>] <mode>", "reset",
    // "page <rank start>".
    static std::vector<std::string>& Calls();
    // Calls that start a read.
    static std::vector<std::string> Starts();

    void SetReadPending(bool pending);
    // Page 0 holds the rows; the row count is their number unless given.
    void SetRows(const std::vector<FakeLeaderboardRow>& rows, uint32_t current_row = 0,
                 int32_t row_count = -1);
    void SetRowCount(uint32_t count);

  private:
    Guest& g_;
    uint32_t reader_ = 0;
    uint32_t table_ = 0;
};

}  // namespace test
