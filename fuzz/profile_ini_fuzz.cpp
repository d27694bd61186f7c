// Feeds arbitrary bytes to the settings-file functions as the contents of a
// settings file: every section's entries and a few keys are read, then a key
// is written and read back. The write must either fail and leave the file as
// it was, or succeed so that the key reads back with its new value.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/scratch_folder.h"
#include "hostapi/profile_ini.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "==fuzz== %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string path = (fuzz::MakeProcessFolder("profile") / "settings.ini").string();
    const std::string contents(reinterpret_cast<const char*>(bytes), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;

    // The section, key and value written come from the file's first line, so
    // the fuzzer can aim at names that are in the file.
    std::string first = contents.substr(0, contents.find('\n'));
    std::string section = first.substr(0, first.find('|'));
    std::string rest = first.size() > section.size() ? first.substr(section.size() + 1) : "";
    std::string key = rest.substr(0, rest.find('|'));
    std::string value = rest.size() > key.size() ? rest.substr(key.size() + 1) : "1";
    for (std::string* s : {&section, &key, &value}) s->resize(std::strlen(s->c_str()));
    if (section.empty()) section = "Settings";
    if (key.empty()) key = "key";

    char buffer[4096];
    hostapi::GetPrivateProfileSectionA(section.c_str(), buffer, sizeof buffer, path.c_str());
    hostapi::GetPrivateProfileSectionA(section.c_str(), buffer, 7, path.c_str());
    hostapi::GetPrivateProfileStringA(section.c_str(), key.c_str(), "fallback", buffer, sizeof buffer,
                                      path.c_str());
    hostapi::GetPrivateProfileStringA(section.c_str(), key.c_str(), nullptr, buffer, 3, path.c_str());
    hostapi::GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, path.c_str());

    if (hostapi::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str())) {
        hostapi::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                                          path.c_str());
        // Values are read back with the blanks around them removed.
        const size_t begin = value.find_first_not_of(" \t\r\n\v\f");
        const size_t end = value.find_last_not_of(" \t\r\n\v\f");
        const std::string expected = begin == std::string::npos ? "" : value.substr(begin, end - begin + 1);
        if (expected.size() < sizeof buffer && expected != buffer) Fail("a written key does not read back");
    } else if (ReadAll(path) != contents) {
        Fail("a failed write changed the file");
    }
    return 0;
}
