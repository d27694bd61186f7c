/*
 * The constructor installs a link whose two plain functions find the pair through a file-wide
 * pointer. Send queues a datagram for the other end with the tick at which it falls due, and Take
 * hands the current end its front datagram once that tick has come. Loss, copies and delays are
 * drawn from one seeded generator, so the order of sends decides which draw each gets.
 */
#include "tests/support/session_peer_link.h"

#include <algorithm>

#include "generated/default/app/input_exchange.h"

namespace test {

namespace {
SessionPeerLinkPair* g_current_link_pair = nullptr;
}

SessionPeerLinkPair::SessionPeerLinkPair(const LinkSchedule& schedule)
    : schedule_(schedule), random_(schedule.seed) {
    g_current_link_pair = this;
    static const title::SessionPeerLink link{&SessionPeerLinkPair::Send, &SessionPeerLinkPair::Take};
    title::SetSessionPeerLink(&link);
}

SessionPeerLinkPair::~SessionPeerLinkPair() {
    title::SetSessionPeerLink(nullptr);
    g_current_link_pair = nullptr;
}

void SessionPeerLinkPair::Inject(int32_t peer, std::vector<uint8_t> bytes, int32_t position) {
    inbox_[peer].push_back({tick_, std::move(bytes), position});
}

void SessionPeerLinkPair::Send(Guest&, uint32_t data, uint32_t length, uint32_t) {
    SessionPeerLinkPair& self = *g_current_link_pair;
    const int32_t to = 1 - self.current_;
    std::vector<uint8_t> bytes(GuestToHost(data), GuestToHost(data) + length);
    // Recorded before the loss draw: a lost datagram still counts as sent, and a duplicated one
    // counts once.
    self.sent_[self.current_].push_back(bytes);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int32_t> delay(0, std::max(0, self.schedule_.max_delay));
    if (chance(self.random_) < self.schedule_.loss) return;
    const int32_t copies = chance(self.random_) < self.schedule_.duplicate ? 2 : 1;
    for (int32_t c = 0; c < copies; ++c) {
        // Each copy draws its own delay. Of two datagrams sent at tick 5 with delays 2 and 0, the
        // first falls due at 7 and the second at 5, so the second overtakes.
        const uint64_t due = self.tick_ + uint64_t(delay(self.random_));
        auto& inbox = self.inbox_[to];
        // Kept in due order; equal dues keep their sending order.
        auto at = std::upper_bound(inbox.begin(), inbox.end(), due,
                                   [](uint64_t d, const Datagram& x) { return d < x.due; });
        inbox.insert(at, Datagram{due, bytes, self.position_[to]});
    }
}

uint32_t SessionPeerLinkPair::Take(Guest&, uint32_t buffer, uint32_t length_out, uint32_t position_out) {
    SessionPeerLinkPair& self = *g_current_link_pair;
    auto& inbox = self.inbox_[self.current_];
    // A datagram due at this very tick can be taken at once; on a return of 0 the output words
    // stay unwritten.
    if (inbox.empty() || inbox.front().due > self.tick_) return 0;
    Datagram d = std::move(inbox.front());
    inbox.pop_front();
    // The transport hands over at most 1020 bytes.
    const uint32_t length = uint32_t(std::min<size_t>(d.bytes.size(), 1020));
    std::copy_n(d.bytes.begin(), length, GuestToHost(buffer));
    Store32(length_out, length);
    Store32(position_out, uint32_t(d.position));
    return 1;
}

}  // namespace test
