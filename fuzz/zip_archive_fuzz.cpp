// Feeds arbitrary bytes to the title's ZIP reader. The first byte chooses the
// form: an archive image in guest memory, or an index file and an archive on
// disk in the game folder (the next four bytes, little-endian, give the index
// file's length; the rest is the archive). Every member found is then looked
// up by name and loaded, as the title's file functions do.

#include <cstdint>
#include <string>

#include "fuzz/guest_world.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/zip_archive.h"
#include "runtime/memory/guest_text.h"

namespace {

void ReadEveryMember(Guest& g, fuzz::GuestWorld& world, GuestPtr<title::ZipArchive> archive) {
    if (!archive) return;
    const uint32_t out = world.Alloc(8);
    const uint32_t count = archive->member_count;
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        const uint32_t name = archive->entries[i].name.address();
        const int32_t index = name ? title::FindArchivedFile(g, archive, GuestPtr<char>(name)) : int32_t(i);
        const bool loaded =
            title::LoadZipEntry(g, archive, index < 0 ? int32_t(i) : index, GuestPtr<be<uint32_t>>(out),
                                GuestPtr<be<uint32_t>>(out + 4), i & 1, nullptr, nullptr);
        if (loaded) title::FreeTracked(g, Load32(out));
    }
    world.Free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1 || size > (4u << 20)) return 0;
    fuzz::GuestWorld& world = fuzz::GuestWorld::Get();
    Guest& g = world.guest();
    const uint32_t resource = world.Alloc(276);
    const bool on_disk = bytes[0] & 1;
    ++bytes;
    --size;

    uint32_t image = 0;
    if (on_disk) {
        size_t index_size = 0;
        if (size >= 4) {
            index_size =
                size_t(bytes[0]) | size_t(bytes[1]) << 8 | size_t(bytes[2]) << 16 | size_t(bytes[3]) << 24;
            bytes += 4;
            size -= 4;
        }
        if (index_size > size) index_size = size;
        world.WriteGameFile("fuzz.idx", bytes, index_size);
        world.WriteGameFile("fuzz.zip", bytes + index_size, size - index_size);
        const uint32_t path = world.Text("fuzz.zip");
        title::MountZipArchive(g, resource, GuestPtr<char>(path), 0, 0);
        world.Free(path);
    } else {
        image = world.Copy(bytes, size);
        const uint32_t path = world.Text("memory.zip");
        if (image) title::MountZipArchive(g, resource, GuestPtr<char>(path), image, uint32_t(size));
        world.Free(path);
    }
    ReadEveryMember(g, world,
                    GuestPtr<title::ZipArchive>(Load32(resource + title::kArchiveResourceArchiveOffset)));
    title::ReleaseMountedArchive(g, resource);
    world.Free(image);
    world.Free(resource);
    return 0;
}
