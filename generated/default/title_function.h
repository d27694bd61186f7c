#pragma once
// How a title function is written: once, as a typed C++ function over guest
// memory, registered under its guest address with one line. The line generates
// the translated-signature entry that unpacks the guest registers:
//
//     float Scale(Guest& g, GuestPtr<Thing> t, float k, uint32_t n);
//     TITLE_FUNCTION(0x82095760, Scale);
//
// Argument i travels in r(3+i); a float argument travels in the next free
// floating register (f1, f2, ...) and leaves its r(3+i) empty. Results come back
// in r3, or in f1 for a float. Title code calls title code directly through the
// typed functions; calls through a guest pointer or a virtual table go through
// CallGuest / CallVirtual, exactly the way translated code would.

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "generated/default/keltalvane_pch.h"

namespace title {

// Registers `host` as the function at `address` (0: the next synthetic address),
// storing the address in `*address_out`. Duplicate addresses abort at start-up.
void RegisterEntry(uint32_t address, PPCFunc* host, const char* name, uint32_t* address_out);

// The guest address a typed function was registered under (0 if it never was).
template <auto F>
struct EntryAddress {
    static inline uint32_t value = 0;
};
template <auto F>
uint32_t GuestAddressOf() {
    return EntryAddress<F>::value;
}

namespace detail {

template <class T>
struct IsGuestPtr : std::false_type {};
template <class T>
struct IsGuestPtr<GuestPtr<T>> : std::true_type {};

template <class T>
constexpr bool kIsFloat = std::is_floating_point_v<T>;

template <class T>
constexpr bool kIsRegisterValue =
    std::is_integral_v<T> || std::is_enum_v<T> || kIsFloat<T> || IsGuestPtr<T>::value;

template <class... A>
constexpr std::array<int, sizeof...(A) + 1> FloatSlots() {
    std::array<int, sizeof...(A) + 1> slots{};
    bool is_float[] = {kIsFloat<A>..., false};
    int next = 1;
    for (size_t i = 0; i < sizeof...(A); ++i) slots[i] = is_float[i] ? next++ : 0;
    return slots;
}

template <class T>
T FromRegisters(PPCContext& ctx, int index, int float_slot) {
    static_assert(kIsRegisterValue<T>, "title function arguments travel in registers");
    if constexpr (kIsFloat<T>) {
        return T(ctx.f[float_slot].f64);
    } else {
        uint64_t raw = ctx.gpr(3 + index).u64;
        if constexpr (IsGuestPtr<T>::value) {
            return T(uint32_t(raw));
        } else if constexpr (std::is_same_v<T, bool>) {
            return uint8_t(raw) != 0;
        } else {
            return T(raw);
        }
    }
}

template <class T>
void ToRegisters(PPCContext& ctx, int index, int float_slot, T value) {
    static_assert(kIsRegisterValue<T>, "title function arguments travel in registers");
    if constexpr (kIsFloat<T>) {
        ctx.f[float_slot].f64 = double(value);
    } else if constexpr (IsGuestPtr<T>::value) {
        ctx.gpr(3 + index).u64 = value.address();
    } else if constexpr (std::is_signed_v<T> && !std::is_enum_v<T>) {
        ctx.gpr(3 + index).s64 = int64_t(value);
    } else {
        ctx.gpr(3 + index).u64 = uint64_t(value);
    }
}

template <class R>
void StoreResult(PPCContext& ctx, R value) {
    if constexpr (kIsFloat<R>) {
        ctx.f[1].f64 = double(value);
    } else {
        ToRegisters<R>(ctx, 0, 0, value);
    }
}

template <class R>
R LoadResult(PPCContext& ctx) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (kIsFloat<R>) {
        return R(ctx.f[1].f64);
    } else {
        return FromRegisters<R>(ctx, 0, 0);
    }
}

template <class Sig>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(Guest&, A...)> {
    static constexpr auto kFloatSlots = FloatSlots<A...>();

    template <auto F, size_t... I>
    static void Invoke(Guest& g, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            F(g, FromRegisters<A>(g.ctx, int(I), kFloatSlots[I])...);
        } else {
            StoreResult<R>(g.ctx, F(g, FromRegisters<A>(g.ctx, int(I), kFloatSlots[I])...));
        }
    }
};

template <class... A, size_t... I>
void PassArguments(PPCContext& ctx, std::index_sequence<I...>, A... args) {
    [[maybe_unused]] constexpr auto slots = FloatSlots<A...>();
    (ToRegisters<A>(ctx, int(I), slots[I], args), ...);
}

}  // namespace detail

// The translated-signature entry of a typed title function.
template <auto F>
void TranslatedEntry(PPCContext& ctx, uint8_t* base) {
    using Sig = detail::Signature<decltype(F)>;
    Guest g{ctx, base};
    Sig::template Invoke<F>(g, std::make_index_sequence<std::tuple_size_v<decltype(Sig::kFloatSlots)> - 1>());
}

// Calls the guest function at `target` with typed arguments, through the
// indirect-call lookup, and returns its result.
template <class R = void, class... A>
R CallGuest(Guest& g, uint32_t target, A... args) {
    detail::PassArguments<A...>(g.ctx, std::index_sequence_for<A...>(), args...);
    g.ctx.lr = 0;
    CallIndirect(g.ctx, g.base, target);
    return detail::LoadResult<R>(g.ctx);
}

// Calls virtual slot `slot` of a title object (its table pointer is the object's
// first word), passing the object as the first argument.
template <class R = void, class... A>
R CallVirtual(Guest& g, uint32_t object, uint32_t slot, A... args) {
    uint32_t table = Load32(object);
    return CallGuest<R>(g, Load32(table + 4 * slot), object, args...);
}

// Entry registrations run before any other dynamic initialiser, so a table in
// one file that stores the guest address of a function defined in another file
// never sees 0 whichever order the files are initialised in.
#if defined(__GNUC__) || defined(__clang__)
#define KEL_ENTRY_INIT __attribute__((init_priority(1000)))
#else
#define KEL_ENTRY_INIT
#endif

struct EntryRegistrar {
    EntryRegistrar(uint32_t address, PPCFunc* host, const char* name, uint32_t* address_out) {
        RegisterEntry(address, host, name, address_out);
    }
};

// Room on the calling thread's guest stack whose guest address title code can
// hand to other title code; given back when it goes out of scope.
class StackBuffer {
public:
    StackBuffer(Guest& g, uint32_t size) : ctx_(g.ctx), saved_r1_(g.ctx.r1.u64) {
        uint32_t r1 = uint32_t(saved_r1_);
        address_ = (r1 - size) & ~0xFu;
        ctx_.r1.u64 = address_ - 0x10;
        std::memset(GuestToHost(address_), 0, size);
    }
    ~StackBuffer() { ctx_.r1.u64 = saved_r1_; }
    StackBuffer(const StackBuffer&) = delete;
    StackBuffer& operator=(const StackBuffer&) = delete;

    uint32_t address() const { return address_; }
    template <class T>
    GuestPtr<T> As() const {
        return GuestPtr<T>(address_);
    }

private:
    PPCContext& ctx_;
    uint64_t saved_r1_;
    uint32_t address_;
};

}  // namespace title

#define KEL_CONCAT_INNER(a, b) a##b
#define KEL_CONCAT(a, b) KEL_CONCAT_INNER(a, b)

// Registers a typed title function at its guest address.
#define TITLE_FUNCTION(address, fn)                                                                       \
    KEL_ENTRY_INIT static const ::title::EntryRegistrar KEL_CONCAT(kel_title_entry_, __COUNTER__) {     \
        address, &::title::TranslatedEntry<&fn>, #fn, &::title::EntryAddress<&fn>::value                \
    }

// Registers a typed title function that guest data must reach but that has no
// address of its own in the image: it gets one from the synthetic range.
#define TITLE_FUNCTION_SYNTHETIC(fn) TITLE_FUNCTION(0, fn)
