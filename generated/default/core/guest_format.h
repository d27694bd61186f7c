#pragma once
// printf-style formatting of guest format texts with guest variadic arguments,
// as the title's C run time does it for the assertion family.
//
// The guest variadic convention: argument slot i of a call is r(3 + i) for
// i < 8 and the 8-byte stack word at r1 + kStackArgumentOffset + 8 * (i - 8)
// after that. A floating-point argument takes a slot as well, and travels in
// the next floating register (f1, f2, ...), from which it is read.

#include <cstdint>
#include <string>

#include "generated/default/keltalvane_pch.h"

namespace title {

constexpr uint32_t kStackArgumentOffset = 0x50;
constexpr int kRegisterArgumentSlots = 8;

class GuestVarArgs {
public:
    // `first_slot`: the slot of the first variadic argument (slot 0 is r3);
    // `first_float`: the floating register of the first floating variadic argument.
    GuestVarArgs(const PPCContext& ctx, int first_slot, int first_float = 1)
        : ctx_(ctx), slot_(first_slot), float_slot_(first_float) {}

    uint64_t NextWord();
    double NextDouble();

private:
    const PPCContext& ctx_;
    int slot_;
    int float_slot_;
};

// Formats the zero-terminated guest text at `format`. Formatting stops adding
// characters once the result holds `limit` characters, but still consumes the
// arguments the format names. %n stores nothing.
std::string FormatGuestText(uint32_t format, GuestVarArgs& args, size_t limit);
// The wide counterpart: big-endian UTF-16 format; %s takes a wide text, %S and
// %hs a narrow one, %c a wide character.
std::u16string FormatGuestWide(uint32_t format, GuestVarArgs& args, size_t limit);

}  // namespace title
