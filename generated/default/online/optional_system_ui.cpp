/*
 * Loads a system module that may be absent and looks up its functions by ordinal into a table in
 * guest memory. Binding either fills the whole table or undoes itself through the unbind function.
 * The call wrappers read the table on each call and treat a zero entry as not available, so
 * binding has to come first for them to reach the module.
 */
#include "generated/default/online/optional_system_ui.h"

#include "generated/default/sdk/xapi/xapi_module.h"
#include "generated/default/title_data.h"

namespace title {

namespace {
GuestPtr<OptionalSystemUiTable> Table() { return GuestPtr<OptionalSystemUiTable>(kOptionalSystemUiTable); }
}  // namespace

// Entries are cleared before the module is unloaded, so none is left pointing into it. With no
// module loaded only the clearing happens.
void UnbindOptionalSystemUi(Guest&, GuestPtr<OptionalSystemUiTable> table) {
    for (auto& entry : table->entries) entry = 0;
    if (table->module != 0u) {
        xapi::XexUnloadImage(table->module);
        table->module = 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(UnbindOptionalSystemUi);

void BindOptionalSystemUi(Guest& g, GuestPtr<OptionalSystemUiTable> table) {
    table->module = 0;
    table->entries[0] = 0;
    table->entries[1] = 0;
    StackBuffer word(g, 4);
    xapi::XexLoadImage(kOptionalSystemUiModuleName, kOptionalSystemUiLoadFlags, 0, word.address());
    // The load's own result is not looked at; a zero handle is what counts as a missing module.
    table->module = Load32(word.address());
    if (table->module == 0u) return;
    bool complete = true;
    for (uint32_t i = 0; i < 6; ++i) {
        // Cleared for each lookup, so one that writes nothing reads as 0 instead of repeating the
        // previous entry's address.
        Store32(word.address(), 0);
        xapi::XexGetProcedureAddress(table->module, kOptionalSystemUiOrdinals[i], word.address());
        table->entries[i] = Load32(word.address());
        complete = complete && table->entries[i] != 0u;
    }
    // If only the fifth ordinal is missing, the other five entries are cleared too and the module
    // is unloaded.
    if (!complete) UnbindOptionalSystemUi(g, table);
}
TITLE_FUNCTION_SYNTHETIC(BindOptionalSystemUi);

uint32_t CallOptionalSystemUiEntryA(Guest& g, uint32_t argument) {
    const uint32_t entry = Table()->entries[0];
    // This wrapper answers with an HRESULT, while the two below answer with a Win32 error code, so
    // callers cannot test all three against one value.
    if (entry == 0) return kNotImplemented;
    return CallGuest<uint32_t>(g, entry, uint32_t(1), argument);
}
TITLE_FUNCTION_SYNTHETIC(CallOptionalSystemUiEntryA);

uint32_t CallOptionalSystemUiEntryB(Guest& g, uint32_t first, uint32_t second) {
    const uint32_t entry = Table()->entries[1];
    if (entry == 0) return kCallNotImplemented;
    return CallGuest<uint32_t>(g, entry, uint32_t(1), first, uint32_t(0), second);
}
TITLE_FUNCTION_SYNTHETIC(CallOptionalSystemUiEntryB);

uint32_t CallOptionalSystemUiEntryC(Guest& g, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                                    uint32_t a5, uint32_t a6, uint32_t a7) {
    const uint32_t entry = Table()->entries[5];
    if (entry == 0) return kCallNotImplemented;
    return CallGuest<uint32_t>(g, entry, a0, a1, a2, a3, a4, a5, a6, a7);
}
TITLE_FUNCTION_SYNTHETIC(CallOptionalSystemUiEntryC);

namespace {
constexpr TitleDatum kOptionalUiData[] = {
    DatumText("online: optional system UI module name", kOptionalSystemUiModuleName, "sysui.xex",
              DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kOptionalUiData);
}  // namespace

}  // namespace title
