#pragma once
// How the system API layer reaches a kernel export: the way an import thunk
// does, by the export's name, with the arguments in the guest registers.
//
//     static tern::kernel::ImportThunk kSleep{"__imp__KeDelayExecutionThread"};
//     uint32_t status = CallKernel<uint32_t>(g, kSleep, 1u, 0u, interval);

#include "generated/default/title_function.h"
#include "runtime/kernel/kernel_exports.h"

namespace title::xapi {

template <class R = void, class... A>
R CallKernel(Guest& g, tern::kernel::ImportThunk& thunk, A... args) {
    detail::PassArguments<A...>(g.ctx, std::index_sequence_for<A...>(), args...);
    tern::kernel::CallImport(thunk, g.ctx, g.base);
    return detail::LoadResult<R>(g.ctx);
}

}  // namespace title::xapi
