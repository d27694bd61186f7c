// Feeds arbitrary bytes to the readers of the title's definition files: the
// keyword-block form of the cue file ("Block { key = value; }") and the XML
// form, each read from a file in the game folder into a fresh cue table, the
// tree resolved and then destroyed. The first byte chooses the form.

#include <cstdint>

#include "fuzz/guest_world.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_cue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    fuzz::GuestWorld& world = fuzz::GuestWorld::Get();
    Guest& g = world.guest();
    const bool xml = bytes[0] & 1;
    const char* name = xml ? "cues.xml" : "cues.txt";
    world.WriteGameFile(name, bytes + 1, size - 1);

    title::NamedTablePtr table(world.Alloc(sizeof(title::NamedTable)));
    const uint32_t path = world.Text(name);
    title::InitNamedTable(g, table);
    if (xml) {
        title::ReadDefinitionXml(g, table, GuestPtr<char>(path));
    } else {
        title::ReadDefinitionFile(g, table, GuestPtr<char>(path));
    }
    title::DestructNamedTable(g, table);
    world.Free(path);
    world.Free(table.address());
    return 0;
}
