#pragma once
// The guest's variadic calling convention, defined once for every formatting
// function of the title's C run time.
//
// Calling a variadic title function: argument k (the named ones included,
// counted from 0) travels as an argument of a typed title function does: in
// r(3+k) for k < 8; a floating argument (a float is promoted to double) travels
// in the next free floating register f1, f2, ... and leaves its r(3+k) empty.
// From the ninth argument on, arguments travel on the caller's stack, one
// 8-byte big-endian slot each: argument k at r1 + kStackArgumentArea + 8 * k
// (the area reserves the first eight slots, which stay unused); a floating
// argument there is a double. So a variadic float sits in f1.. while it is one
// of the first eight arguments, and in its stack slot after that.
//
// A va_list is one guest word: the address of a run of 8-byte big-endian
// slots, one per variadic argument in order: an integer or pointer as a 64-bit
// value (a 32-bit one sign- or zero-extended, so its low word is the value), a
// floating value as a double. The 8 bytes before slot 0 hold a header {magic,
// slot count}, so a formatter never reads past the arguments that were
// actually passed: a conversion with no argument left takes 0 (an empty text
// for a string). A va_list without the header is trusted to hold what its
// format asks for.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "generated/default/title_function.h"

namespace title::crt {

// The longest format text either the formatter or the scanner reads.
inline constexpr size_t kMaxFormatLength = 0x10000;

constexpr uint32_t kVaSlotSize = 8;
constexpr uint32_t kVaHeaderSize = 8;
constexpr uint32_t kVaMagic = 0x56415247;  // "VARG"
constexpr uint32_t kStackArgumentArea = 0x30;
constexpr uint32_t kRegisterArguments = 8;
constexpr uint32_t kFloatArgumentRegisters = 13;  // f1 to f13
constexpr uint32_t kUnknownArgumentCount = UINT32_MAX;

// A va_list as the formatters read it.
struct VaList {
    uint32_t slots = 0;
    uint32_t count = kUnknownArgumentCount;
};

// Reads the header in front of a guest va_list word.
VaList ReadVaList(uint32_t va);

// Writes the header and returns the va_list word for `count` slots that start
// kVaHeaderSize bytes into `block`.
uint32_t WriteVaHeader(uint32_t block, uint32_t count);

namespace detail {
template <class T>
uint64_t VaSlotValue(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::bit_cast<uint64_t>(double(value));
    } else if constexpr (title::detail::IsGuestPtr<T>::value) {
        return value.address();
    } else if constexpr (std::is_enum_v<T>) {
        return uint64_t(int64_t(std::underlying_type_t<T>(value)));
    } else if constexpr (std::is_signed_v<T>) {
        return uint64_t(int64_t(value));
    } else {
        return uint64_t(value);
    }
}
}  // namespace detail

// Host title code's way to hand arguments to a va_list consumer: the values
// are laid out on the calling thread's guest stack for as long as this lives.
class VarArgs {
  public:
    template <class... A>
    explicit VarArgs(Guest& g, A... args) : buffer_(g, kVaHeaderSize + kVaSlotSize * (sizeof...(A) + 1)) {
        va_ = WriteVaHeader(buffer_.address(), uint32_t(sizeof...(A)));
        uint32_t slot = va_;
        ((Store64(slot, detail::VaSlotValue(args)), slot += kVaSlotSize), ...);
    }
    uint32_t va() const { return va_; }

  private:
    StackBuffer buffer_;
    uint32_t va_ = 0;
};

}  // namespace title::crt
