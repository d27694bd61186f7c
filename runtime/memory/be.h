#pragma once
// Big-endian values as the guest stores them. Every guest load and store goes
// through these helpers; nothing else swaps bytes.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
constexpr T ByteSwap(T value) {
    static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 ||
                                                      sizeof(T) == 8));
    if constexpr (sizeof(T) == 1) {
        return value;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using U = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
        U u = static_cast<U>(value);
        if constexpr (sizeof(T) == 2) u = static_cast<U>(__builtin_bswap16(u));
        if constexpr (sizeof(T) == 4) u = static_cast<U>(__builtin_bswap32(u));
        if constexpr (sizeof(T) == 8) u = static_cast<U>(__builtin_bswap64(u));
        return static_cast<T>(u);
    } else {
        using U = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
        return std::bit_cast<T>(ByteSwap(std::bit_cast<U>(value)));
    }
}

// A field of a guest record: stored big-endian, read and written as a host value.
template <class T>
struct be {
    T raw;  // guest byte order

    be() = default;
    constexpr be(T value) : raw(ByteSwap(value)) {}
    constexpr T get() const { return ByteSwap(raw); }
    constexpr operator T() const { return get(); }
    constexpr be& operator=(T value) {
        raw = ByteSwap(value);
        return *this;
    }
    be& operator+=(T v) { return *this = T(get() + v); }
    be& operator-=(T v) { return *this = T(get() - v); }
    be& operator|=(T v) { return *this = T(get() | v); }
    be& operator&=(T v) { return *this = T(get() & v); }
    be& operator^=(T v) { return *this = T(get() ^ v); }
    be& operator++() { return *this = T(get() + 1); }
    be& operator--() { return *this = T(get() - 1); }
    T operator++(int) {
        T old = get();
        *this = T(old + 1);
        return old;
    }
    T operator--(int) {
        T old = get();
        *this = T(old - 1);
        return old;
    }
};

static_assert(sizeof(be<uint32_t>) == 4 && alignof(be<uint32_t>) == 4);

// Unaligned big-endian reads and writes of host buffers (file formats, packed guest bytes).
template <class T>
inline T LoadBE(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return ByteSwap(v);
}
template <class T>
inline void StoreBE(void* p, T value) {
    value = ByteSwap(value);
    std::memcpy(p, &value, sizeof(T));
}
template <class T>
inline T LoadLE(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
