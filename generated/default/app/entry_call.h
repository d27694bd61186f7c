#pragma once
// Calls a typed title function through its registered entry, the way
// translated code reaches a callee: a host hook or a later body placed at that
// entry serves the call. The arguments are converted to the callee's own
// parameter types first, so they travel in the registers it expects.

#include "generated/default/title_function.h"

namespace title {

namespace detail {
template <class Sig>
struct EntrySignature;
template <class R, class... P>
struct EntrySignature<R (*)(Guest&, P...)> {
    template <auto F, class... A>
    static R Call(Guest& g, A... args) {
        static_assert(sizeof...(A) == sizeof...(P), "every parameter is passed");
        return CallGuest<R, P...>(g, GuestAddressOf<F>(), P(args)...);
    }
};
}  // namespace detail

template <auto F, class... A>
auto CallEntryOf(Guest& g, A... args) {
    return detail::EntrySignature<decltype(F)>::template Call<F>(g, args...);
}

}  // namespace title
