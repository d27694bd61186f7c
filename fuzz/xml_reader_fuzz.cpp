// Feeds arbitrary bytes to the title's XML reader. The first byte chooses the
// form: XML text, or a pre-tokenised stream (the token magic is put in front).
// The handlers read every text they are given, so a name, value or text that
// is not a terminated string inside guest memory shows up.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "generated/default/core/xml_reader.h"
#include "generated/default/title_function.h"

namespace {

// Where the handlers add what they read, so the reads are not left out.
std::atomic<size_t> g_sink{0};

size_t Touch(uint32_t text) { return std::strlen(reinterpret_cast<const char*>(GuestToHost(text))); }

void FuzzXmlStart(Guest&, GuestPtr<title::XmlHandler>, GuestPtr<char> name) {
    g_sink.fetch_add(Touch(name.address()));
}
TITLE_FUNCTION_SYNTHETIC(FuzzXmlStart);
void FuzzXmlAttribute(Guest&, GuestPtr<title::XmlHandler>, GuestPtr<char> name, GuestPtr<char> value) {
    g_sink.fetch_add(Touch(name.address()) + Touch(value.address()));
}
TITLE_FUNCTION_SYNTHETIC(FuzzXmlAttribute);
void FuzzXmlText(Guest&, GuestPtr<title::XmlHandler>, GuestPtr<char> text) {
    g_sink.fetch_add(Touch(text.address()));
}
TITLE_FUNCTION_SYNTHETIC(FuzzXmlText);
void FuzzXmlEnd(Guest&, GuestPtr<title::XmlHandler>) { g_sink.fetch_add(1); }
TITLE_FUNCTION_SYNTHETIC(FuzzXmlEnd);

// The reader record with its four handlers, made once.
title::XmlReaderPtr MakeReader(fuzz::GuestWorld& world) {
    const uint32_t handles[4] = {title::GuestAddressOf<&FuzzXmlStart>(),
                                 title::GuestAddressOf<&FuzzXmlAttribute>(),
                                 title::GuestAddressOf<&FuzzXmlText>(), title::GuestAddressOf<&FuzzXmlEnd>()};
    title::XmlReaderPtr reader(world.Alloc(sizeof(title::XmlReader)));
    GuestPtr<title::XmlHandler>* slots[4] = {&reader->start, &reader->attribute, &reader->text, &reader->end};
    for (int i = 0; i < 4; ++i) {
        const uint32_t vtable = world.Alloc(8);
        Store32(vtable, title::GuestAddressOf<&title::XmlHandlerDelete>());
        Store32(vtable + 4, handles[i]);
        GuestPtr<title::XmlHandler> handler(world.Alloc(sizeof(title::XmlHandler)));
        handler->vtable = vtable;
        *slots[i] = handler;
    }
    return reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    fuzz::GuestWorld& world = fuzz::GuestWorld::Get();
    static const title::XmlReaderPtr reader = MakeReader(world);
    std::vector<uint8_t> document;
    if (bytes[0] & 1) document = {'X', 'T', 'K', '1'};
    document.insert(document.end(), bytes + 1, bytes + size);
    const uint32_t text = world.Copy(document.data(), document.size());
    if (!text) return 0;
    reader->position = 0u;
    title::XmlReadNext(world.guest(), reader, GuestPtr<char>(text), uint32_t(document.size()));
    world.Free(text);
    return 0;
}
