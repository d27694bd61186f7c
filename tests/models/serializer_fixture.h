#pragma once
// A guest world with a game folder and a user folder in one temporary folder,
// so that a definition file written by a serializer can be read back by
// another, and helpers to open serializers and make title strings.

#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/models/text_serializer.h"
#include "generated/default/render/game_string.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace test {

class SerializerFixture : public GuestFixture {
  protected:
    SerializerFixture() {
        title::xapi::SetDataRoot("game", dir_.path());
        title::xapi::SetDataRoot("user", dir_.path());
    }
    ~SerializerFixture() override {
        title::crt::CloseAllFiles();
        title::xapi::ClearDataRoots();
    }

    // A title string holding `text`, in guest memory.
    GuestPtr<title::GameString> String(const std::string& text) {
        auto s = New<title::GameString>();
        title::SetGameStringEmpty(s);
        if (!text.empty()) title::AssignStringChars(guest(), s, GuestPtr<char>(GuestText(text)), -1);
        return s;
    }
    static std::string Text(GuestPtr<title::GameString> s) {
        return std::string(s->chars.get(), uint32_t(s->length));
    }

    title::SerializerPtr Open(const std::string& file, bool reading) {
        auto s = New<title::TextSerializer>();
        title::CreateTextSerializer(guest(), s, String(file), reading ? 1 : 0);
        return s;
    }
    title::SerializerPtr OpenXml(const std::string& xml) {
        dir_.Write("fixture.xml", xml);
        return Open("fixture.xml", true);
    }
    // A reading serializer over a document that holds `values`, one attribute
    // each, in this order: what a definition file amounts to for its reader.
    title::SerializerPtr OpenValues(const std::vector<std::string>& values) {
        std::string xml = "<definition>";
        for (const std::string& v : values) xml += "<v a=\"" + v + "\"/>";
        return OpenXml(xml + "</definition>");
    }
    void Close(title::SerializerPtr s) { title::DestroyTextSerializer(guest(), s); }

    std::string FileText(const std::string& file) const { return TempDir::Read(dir_ / file); }

    TempDir dir_;
};

}  // namespace test
