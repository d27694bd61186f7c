#include "generated/default/ui/text_format.h"

namespace title {

int32_t FormatTextVa(uint32_t buffer, int32_t capacity, uint32_t format, uint32_t va) {
    // A negative capacity from a caller would otherwise become a huge unsigned one.
    if (buffer == 0 || capacity <= 0) return -1;
    return crt::Vsnwprintf(buffer, uint32_t(capacity), format, va);
}

namespace {

uint32_t g_format_text_address = 0;

// Guest callers pass the variadic arguments in the guest convention after the
// three named ones.
void FormatTextEntry(PPCContext& ctx, uint8_t* base) {
    Guest g{ctx, base};
    const uint32_t buffer = ctx.r3.u32;
    const int32_t capacity = int32_t(ctx.r4.u32);
    const uint32_t format = ctx.r5.u32;
    crt::VariadicFrame frame(g, 3, 0, format, true);
    ctx.r3.s64 = FormatTextVa(buffer, capacity, format, frame.va());
}

KEL_ENTRY_INIT const EntryRegistrar kFormatTextEntry{0, &FormatTextEntry, "FormatText", &g_format_text_address};

}  // namespace

uint32_t FormatTextEntryAddress() { return g_format_text_address; }

}  // namespace title
