#pragma once
// What a guest thread runs with: its processor context, its own guest stack
// (r1) and its processor block (r13). The processor block's first word points at
// the thread's local-storage block, which lies in the same page.

#include <cstdint>
#include <memory>

#include "runtime/cpu/ppc_context.h"

namespace tern::memory {
class Memory;
}

namespace tern::kernel {

class GuestThreadState {
public:
    static constexpr uint32_t kLocalStorageOffset = 0x800;
    static constexpr uint32_t kStackReserveForCallee = 0x80;  // frame header space above r1

    // Takes a free stack slot; aborts when all are in use (a resource leak, not bad input).
    explicit GuestThreadState(memory::Memory& memory);
    ~GuestThreadState();
    GuestThreadState(const GuestThreadState&) = delete;
    GuestThreadState& operator=(const GuestThreadState&) = delete;

    PPCContext& context() { return *context_; }
    uint32_t stack_low() const { return stack_low_; }
    uint32_t stack_top() const { return stack_top_; }
    uint32_t processor_block() const { return processor_block_; }
    uint32_t local_storage() const { return processor_block_ + kLocalStorageOffset; }

    // The state of the guest thread running on this host thread, or null.
    static GuestThreadState* Current();
    void MakeCurrent();

private:
    memory::Memory& memory_;
    std::unique_ptr<PPCContext> context_;
    uint32_t slot_;
    uint32_t stack_low_;
    uint32_t stack_top_;
    uint32_t processor_block_;
};

}  // namespace tern::kernel
