#pragma once
// Typed access to guest memory: GuestPtr<T> is a 32-bit big-endian guest
// address (a field of a guest record, or a value), and Load/Store read and
// write guest values by address. All of them use the current guest base.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "runtime/memory/be.h"
#include "runtime/memory/guest_memory.h"

inline uint8_t* GuestToHost(uint32_t guest_address) {
    return tern::memory::TranslateWithBase(tern::memory::CurrentBase(), guest_address);
}

template <class T>
inline T GuestLoad(uint32_t address) {
    return LoadBE<T>(GuestToHost(address));
}
template <class T>
inline void GuestStore(uint32_t address, T value) {
    StoreBE<T>(GuestToHost(address), value);
}

inline uint8_t Load8(uint32_t a) { return *GuestToHost(a); }
inline uint16_t Load16(uint32_t a) { return GuestLoad<uint16_t>(a); }
inline uint32_t Load32(uint32_t a) { return GuestLoad<uint32_t>(a); }
inline uint64_t Load64(uint32_t a) { return GuestLoad<uint64_t>(a); }
inline float LoadF32(uint32_t a) { return GuestLoad<float>(a); }
inline double LoadF64(uint32_t a) { return GuestLoad<double>(a); }
inline void Store8(uint32_t a, uint8_t v) { *GuestToHost(a) = v; }
inline void Store16(uint32_t a, uint16_t v) { GuestStore(a, v); }
inline void Store32(uint32_t a, uint32_t v) { GuestStore(a, v); }
inline void Store64(uint32_t a, uint64_t v) { GuestStore(a, v); }
inline void StoreF32(uint32_t a, float v) { GuestStore(a, v); }
inline void StoreF64(uint32_t a, double v) { GuestStore(a, v); }

// A field the title's threads share without a lock (a mode word one thread sets and another polls, a
// handle another thread looks up): read and written whole, so no thread sees it half written, and
// what was stored before it is seen with it.
template <class T>
inline T LoadShared(const be<T>& field) {
    return ByteSwap(std::atomic_ref<T>(const_cast<T&>(field.raw)).load(std::memory_order_acquire));
}
template <class T>
inline void StoreShared(be<T>& field, std::type_identity_t<T> value) {
    std::atomic_ref<T>(field.raw).store(ByteSwap(value), std::memory_order_release);
}
inline uint32_t LoadShared32(uint32_t a) {
    return LoadShared(*reinterpret_cast<const be<uint32_t>*>(GuestToHost(a)));
}

template <class T>
class GuestPtr {
  public:
    constexpr GuestPtr() = default;
    constexpr GuestPtr(uint32_t address) : address_(address) {}
    constexpr GuestPtr(std::nullptr_t) {}
    // A pointer to a base record (the first member of a derived one) or to raw bytes.
    template <class U>
    requires(!std::is_same_v<U, T>) explicit constexpr GuestPtr(GuestPtr<U> other)
        : address_(other.address()) {}

    constexpr uint32_t address() const { return address_.get(); }
    explicit operator bool() const { return address() != 0; }
    bool operator==(const GuestPtr& o) const { return address() == o.address(); }
    bool operator==(std::nullptr_t) const { return address() == 0; }

    // Host view of the record; null for the null guest pointer.
    T* get() const { return address() ? reinterpret_cast<T*>(GuestToHost(address())) : nullptr; }
    T* operator->() const { return get(); }
    template <class U = T>
    requires(!std::is_void_v<U>) U& operator*() const { return *get(); }
    template <class U = T>
    requires(!std::is_void_v<U>) U& operator[](uint32_t i) const { return get()[i]; }
    template <class U = T>
    requires(!std::is_void_v<U>) GuestPtr operator+(int32_t n) const {
        return GuestPtr(address() + uint32_t(n) * uint32_t(sizeof(U)));
    }
    // The address of a member: ptr.At(&Record::field) gives a guest pointer to it.
    template <class M, class U = T>
    requires(!std::is_void_v<U>) GuestPtr<M> At(M U::*member)
    const {
        const U* probe = nullptr;
        auto offset = reinterpret_cast<uintptr_t>(&(probe->*member));
        return GuestPtr<M>(address() + uint32_t(offset));
    }
    GuestPtr& operator=(uint32_t address) {
        address_ = address;
        return *this;
    }

  private:
    be<uint32_t> address_{0u};
};

static_assert(sizeof(GuestPtr<int>) == 4);

template <class T>
GuestPtr<T> GuestCast(uint32_t address) {
    return GuestPtr<T>(address);
}
