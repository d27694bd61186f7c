// Feeds arbitrary bytes to the session exchange as one message received from
// the session's peer: a handshake, an input message, or something malformed
// that must be dropped whole. The bytes stay in a host block of exactly their
// length, so any read past the received length is caught. Afterwards the log's
// head frame is peeked and, when complete, taken.

#include <cstdint>
#include <vector>

#include "fuzz/guest_world.h"
#include "generated/default/app/input_exchange.h"
#include "generated/default/app/match_input_log.h"

namespace {

struct SessionInputWorld {
    explicit SessionInputWorld(fuzz::GuestWorld& world) : guest(world.guest()) {
        log = world.Alloc(title::match_input_log::kSize);
        title::ConstructMatchInputLog(guest, log);
        title::SetMatchInputMode(guest, log, 0);
        out = world.Alloc(16);
    }
    Guest& guest;
    uint32_t log = 0;
    uint32_t out = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SessionInputWorld world(fuzz::GuestWorld::Get());
    Guest& g = world.guest;
    title::ResetMatchInputLog(g, world.log);
    const uint32_t x = Load32(world.log + title::match_input_log::kExchange);
    if (x == 0) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    title::ApplyReceivedSessionMessage(g, x, bytes.data(), uint32_t(bytes.size()), 0, 0);
    const int32_t head = int32_t(Load32(world.log + title::match_input_log::kBase));
    title::PeekMatchInputFrame(g, world.out, world.log, head);
    if (title::IsMatchInputFrameComplete(g, world.log, head) != 0)
        title::TakeMatchInputFrame(g, world.out, world.log, head);
    return 0;
}
