#pragma once
// Modules: the program's own path and shared libraries loaded by path.
//
// Library names are given as the Windows programs wrote them and mapped so:
// backslashes become slashes, and a name ending in ".dll" (any case) ends in
// ".so" instead ("C:/x/terngpu-xenos.dll" -> "C:/x/terngpu-xenos.so"). When no
// file of the mapped name exists but one with "lib" before the file name does,
// that one is loaded ("nvml.dll" -> "libnvml.so"). A name without a folder is
// looked up the way the system loader looks up libraries.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hostapi {

using ModuleHandle = void*;

// The full path of the module (null: the program) into buffer, size
// characters with the terminator. Returns the length without the terminator
// when it fits; when it does not, the path cut to size - 1 characters and
// terminated, and the result is size. 0 on failure or when size is 0.
uint32_t GetModuleFileNameW(ModuleHandle module, char16_t* buffer, uint32_t size);

// The program's own file, empty when it cannot be found.
std::filesystem::path GetExecutablePath();

std::string MapLibraryName(std::string_view name);
// Loads the library (null on failure; LastLoadError says why). The caller owns the reference.
ModuleHandle LoadLibraryW(const char16_t* name);
ModuleHandle LoadLibraryUtf8(std::string_view name);
void* GetProcAddress(ModuleHandle module, const char* symbol);
bool FreeLibrary(ModuleHandle module);
// The loader's message for the last failed load on this thread.
std::string LastLoadError();

}  // namespace hostapi
