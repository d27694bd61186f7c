#pragma once
// Two peers of a networked match in one process: each has its own input log,
// Match and session view, and its end of an in-memory datagram link. A seeded
// schedule loses, duplicates, delays and reorders datagrams. The test makes a
// peer current before it steps it.

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "generated/default/title_function.h"

namespace test {

struct LinkSchedule {
    double loss = 0.0;       // chance a datagram is lost
    double duplicate = 0.0;  // chance it arrives twice
    int32_t max_delay = 0;   // ticks of delay, drawn evenly from 0..max_delay (reorders)
    uint32_t seed = 1;
};

class SessionPeerLinkPair {
  public:
    explicit SessionPeerLinkPair(const LinkSchedule& schedule);
    ~SessionPeerLinkPair();

    // Sends and takes go through the end of `peer` (0 or 1) until changed.
    void SetCurrentEnd(int32_t peer) { current_ = peer; }
    // Datagrams become deliverable as ticks pass.
    void Tick() { ++tick_; }
    // A datagram for `peer` that claims to come from `position`.
    void Inject(int32_t peer, std::vector<uint8_t> bytes, int32_t position);
    // The position under which each end sees the other (its session peer's).
    void SetPeerPosition(int32_t peer, int32_t position) { position_[peer] = position; }
    // Datagrams each end has sent.
    const std::vector<std::vector<uint8_t>>& Sent(int32_t peer) const { return sent_[peer]; }

  private:
    struct Datagram {
        uint64_t due;
        std::vector<uint8_t> bytes;
        int32_t position;
    };
    static void Send(Guest& g, uint32_t data, uint32_t length, uint32_t position);
    static uint32_t Take(Guest& g, uint32_t buffer, uint32_t length_out, uint32_t position_out);

    LinkSchedule schedule_;
    std::mt19937 random_;
    std::deque<Datagram> inbox_[2];
    std::vector<std::vector<uint8_t>> sent_[2];
    int32_t position_[2] = {0, 0};
    int32_t current_ = 0;
    uint64_t tick_ = 0;
};

}  // namespace test
