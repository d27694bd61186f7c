#pragma once
// How the function table binds a guest import thunk: the thunk's guest address
// gets a host function that calls the runtime export "__imp__" + the console
// export's name, bound on first use (a missing export logs once and fails).
//
//     TITLE_IMPORT(0x8228F290, NtCreateFile);

#include "generated/default/title_function.h"
#include "runtime/kernel/kernel_exports.h"

#define TITLE_IMPORT(address, console_name)                                                            \
    static ::tern::kernel::ImportThunk KEL_CONCAT(kel_import_, console_name){"__imp__" #console_name}; \
    static void KEL_CONCAT(kel_import_entry_, console_name)(PPCContext & ctx, uint8_t * base) {        \
        ::tern::kernel::CallImport(KEL_CONCAT(kel_import_, console_name), ctx, base);                  \
    }                                                                                                  \
    static const ::title::EntryRegistrar KEL_CONCAT(kel_import_registrar_, console_name) {             \
        address, &KEL_CONCAT(kel_import_entry_, console_name), "__imp__" #console_name, nullptr        \
    }
