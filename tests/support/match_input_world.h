#pragma once
// Peers of a match input test: each has its own input log, Match, snapshot
// store and online session (one member for itself, one for the other side).
// MakeCurrent installs a peer's Match and session where the title looks for
// them. Also a UI manager whose players use controllers 0 and 1, and a pad
// table of four empty pads.

#include <cstdint>

#include "generated/default/title_function.h"

namespace test {

struct MatchInputPeer {
    uint32_t log = 0;
    uint32_t match = 0;
    uint32_t store = 0;
    uint32_t session = 0;
    uint32_t local_member = 0;
    uint32_t other_member = 0;
};

class MatchInputWorld {
  public:
    // Sets up the shared UI manager, online manager and pad table.
    explicit MatchInputWorld(Guest& g);
    ~MatchInputWorld();

    // A constructed log in `mode`; `local_first` puts the local member first
    // in the session (it then sends to position 1). Member words +60 give the
    // start delay.
    MatchInputPeer AddPeer(int32_t mode, bool local_first, uint32_t local_word, uint32_t other_word,
                           bool local_is_host);
    void MakeCurrent(const MatchInputPeer& peer);
    uint32_t pad_table() const { return pad_table_; }
    uint32_t ui_manager() const { return ui_manager_; }

  private:
    Guest& g_;
    uint32_t Zeroed(uint32_t size);
    uint32_t pad_table_ = 0;
    uint32_t ui_manager_ = 0;
    uint32_t online_manager_ = 0;
    MatchInputPeer peers_[4];
    int32_t peer_count_ = 0;
};

}  // namespace test
