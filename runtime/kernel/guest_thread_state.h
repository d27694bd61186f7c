#pragma once
// What a guest thread runs with: its processor context, its own guest stack
// (r1) and its processor block (r13). The processor block's first word points at
// the thread's local-storage block, and its word at +0x100 at the thread's
// record; both lie in the same page. Guest code reads two words of the record:
// a millisecond tick that the runtime keeps moving, and the thread's identity.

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
    static constexpr uint32_t kThreadRecordPointerOffset = 0x100;  // in the processor block
    static constexpr uint32_t kThreadRecordOffset = 0x200;         // where the record lies in the block
    static constexpr uint32_t kThreadTickOffset = 0x58;            // in the record
    static constexpr uint32_t kThreadIdentityOffset = 0x14C;       // in the record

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
    uint32_t thread_record() const { return processor_block_ + kThreadRecordOffset; }
    // The identity guest code compares with owner words; the processor block's
    // address until the kernel's thread object names its thread id.
    void set_identity(uint32_t identity);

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
    uint64_t tick_registration_ = 0;
};

}  // namespace tern::kernel
