/*
 * Builds ZIP images in memory, derives the matching index from each image, and hands both to the
 * title's file functions. MakeZip turns members into bytes, MakeZipIndex walks those bytes again
 * to collect the local headers, and WriteArchive puts the pair under the folder registered as the
 * data root "game". CoreFileFixture calls the title's load, mount and lookup functions with paths
 * and result slots placed in guest memory, then copies the results back to host strings. An
 * archive must be written before Mount is given its path, while MountFromMemory passes the image
 * itself.
 */
#pragma once
// Archives for the core tests: ZIP images written here with zlib, the
// companion index files the title reads beside them, and a temporary game
// folder that the title's file functions resolve.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generated/default/core/file_load.h"
#include "generated/default/core/zip_archive.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace test {

using Bytes = std::vector<uint8_t>;

// ZIP numbers are stored low byte first, whatever the host's byte order, so these helpers work by
// shifts: PutLE16 of 0x5A21 appends 21 then 5A.
inline void PutLE16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutLE32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Indexing is unchecked here, so the caller must know that at + 1, or at + 3 for the 32-bit form,
// lies inside the vector.
inline uint16_t GetLE16(const Bytes& in, size_t at) { return uint16_t(in[at] | in[at + 1] << 8); }
inline uint32_t GetLE32(const Bytes& in, size_t at) {
    return uint32_t(GetLE16(in, at) | GetLE16(in, at + 2) << 16);
}

inline Bytes RawDeflate(const std::string& data) {
    z_stream s{};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // checksum, which is the form a ZIP member of method 8 holds.
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for the settings just made, so one call with Z_FINISH
    // can complete the stream; the surplus is cut off by total_out.
    Bytes out(deflateBound(&s, uLong(data.size())));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The data is given uncompressed, and deflate chooses between method 8 and plain storage. The
// extra bytes go into the local header only. The flags are copied into both headers and change
// nothing else in the layout.
struct ZipMember {
    std::string name;
    std::string data;
    bool deflate = false;
    std::string extra = {};
    uint16_t flags = 0;
};

// Local headers, names, extra fields and data, then a central directory, as a
// ZIP writer lays them out.
inline Bytes MakeZip(const std::vector<ZipMember>& members) {
    Bytes out, central;
    uint16_t count = 0;
    for (const ZipMember& m : members) {
        Bytes payload = m.deflate ? RawDeflate(m.data) : Bytes(m.data.begin(), m.data.end());
        // The checksum covers the uncompressed data, also for a deflated member.
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), uInt(m.data.size())));
        // Taken before the local header is appended, because the central record must point at that
        // header's first byte.
        uint32_t offset = uint32_t(out.size());
        // The fields local and central headers share, from "version needed" to the name length.
        auto put_fields = [&](Bytes& to) {
            PutLE16(to, 20);
            PutLE16(to, m.flags);
            PutLE16(to, m.deflate ? 8 : 0);
            // A fixed time and date keep the image independent of the clock.
            PutLE16(to, 0x6000);
            PutLE16(to, 0x5A21);
            PutLE32(to, crc);
            PutLE32(to, uint32_t(payload.size()));
            PutLE32(to, uint32_t(m.data.size()));
            PutLE16(to, uint16_t(m.name.size()));
        };
        out.insert(out.end(), {'P', 'K', 3, 4});
        put_fields(out);
        // The signature (4 bytes), the shared fields (24) and this length (2) make the 30-byte
        // fixed header that MakeZipIndex steps over.
        PutLE16(out, uint16_t(m.extra.size()));
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.extra.begin(), m.extra.end());
        out.insert(out.end(), payload.begin(), payload.end());
        central.insert(central.end(), {'P', 'K', 1, 2});
        PutLE16(central, 20);  // version made by
        put_fields(central);
        // The central record declares no extra field even when the local header has one, so the
        // start of a member's data has to be worked out from the local header.
        for (int i = 0; i < 4; ++i) PutLE16(central, 0);  // extra, comment, disk, internal attributes
        PutLE32(central, 0);                              // external attributes
        PutLE32(central, offset);
        central.insert(central.end(), m.name.begin(), m.name.end());
        ++count;
    }
    uint32_t central_offset = uint32_t(out.size());
    out.insert(out.end(), central.begin(), central.end());
    out.insert(out.end(), {'P', 'K', 5, 6});
    // One 32-bit zero covers both 16-bit disk numbers. The member count follows twice, for this
    // disk and for the whole archive, which are the same here.
    PutLE32(out, 0);
    PutLE16(out, count);
    PutLE16(out, count);
    PutLE32(out, uint32_t(central.size()));
    PutLE32(out, central_offset);
    PutLE16(out, 0);
    return out;
}

// The index file of an archive: "IDX ", the number of members with data, the
// archive's length, then each member's local header and name.
inline Bytes MakeZipIndex(const Bytes& zip) {
    Bytes records;
    uint32_t with_data = 0;
    size_t at = 0;
    // The walk ends at the first signature that is not a local header, normally the central
    // directory's. The length test keeps the fixed-field reads inside the image.
    while (at + 30 <= zip.size() && zip[at] == 'P' && zip[at + 1] == 'K' && zip[at + 2] == 3 &&
           zip[at + 3] == 4) {
        uint32_t compressed = GetLE32(zip, at + 18);
        uint16_t name = GetLE16(zip, at + 26), extra = GetLE16(zip, at + 28);
        // The record stops after the name: extra bytes and data are left out, though the copied
        // header still states their lengths. A 5-letter name gives 35 bytes.
        records.insert(records.end(), zip.begin() + long(at), zip.begin() + long(at + 30 + name));
        // An empty member still gets a record, so the count can be lower than the number of
        // records.
        if (compressed != 0) ++with_data;
        // With a name of 5, an extra field of 4 and 100 data bytes, the next header is 139 bytes
        // on.
        at += 30 + name + extra + compressed;
    }
    Bytes index = {'I', 'D', 'X', ' '};
    PutLE32(index, with_data);
    PutLE32(index, uint32_t(zip.size()));
    index.insert(index.end(), records.begin(), records.end());
    return index;
}

// A guest fixture with an empty game folder of its own.
class GameFolderFixture : public GuestFixture {
  protected:
    GameFolderFixture() : root_(temp_.path()) { title::xapi::SetDataRoot("game", root_); }
    // Files are closed while their root is still registered, and both steps run before temp_ is
    // destroyed.
    ~GameFolderFixture() override {
        title::crt::CloseAllFiles();
        title::xapi::ClearDataRoots();
    }

    const std::filesystem::path& root() const { return root_; }

    void WriteFile(const std::string& relative, const std::string& data) {
        WriteBytes(relative, Bytes(data.begin(), data.end()));
    }
    void WriteBytes(const std::string& relative, const Bytes& data) {
        std::filesystem::path p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the title opens it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), long(data.size()));
    }
    // Writes the archive and its index beside it ("x.zip" and "x.idx").
    void WriteArchive(const std::string& relative, const Bytes& zip) {
        WriteBytes(relative, zip);
        std::string index = relative.substr(0, relative.rfind('.')) + ".idx";
        WriteBytes(index, MakeZipIndex(zip));
    }
    Bytes ReadBytes(const std::string& relative) {
        // A file that cannot be opened gives an empty vector, just like an empty file.
        std::ifstream in(root_ / relative, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

  private:
    // Must stay declared before root_, which is built from its path: members are initialised in
    // declaration order.
    TempDir temp_;
    std::filesystem::path root_;
};

// Loading and mounting through the title's own functions.
class CoreFileFixture : public GameFolderFixture {
  protected:
    struct Loaded {
        int32_t result;
        uint32_t size;
        uint32_t data;
        std::string bytes;  // `size` bytes of the block
    };

    Loaded Load(const std::string& path, bool terminator = false, GuestPtr<title::TitleHeap> heap = nullptr,
                uint32_t heap_used = 0, bool report = true) {
        // One block serves as two result slots, the size at +0 and the data address at +4.
        uint32_t out = Alloc(8);
        int32_t result = title::LoadFile(guest(), GuestPtr<char>(GuestText(path)),
                                         GuestPtr<be<uint32_t>>(out), GuestPtr<be<uint32_t>>(out + 4),
                                         terminator, heap, GuestPtr<uint8_t>(heap_used), report, 0);
        Loaded loaded{result, Load32(out), Load32(out + 4), {}};
        if (result == 1 && loaded.data)
            loaded.bytes.assign(reinterpret_cast<char*>(GuestToHost(loaded.data)), loaded.size);
        return loaded;
    }

    // Mounts an archive as an archive resource does; returns the archive.
    GuestPtr<title::ZipArchive> Mount(const std::string& path) {
        uint32_t resource = Alloc(276);
        title::MountZipArchive(guest(), resource, GuestPtr<char>(GuestText(path)), 0, 0);
        return GuestPtr<title::ZipArchive>(Load32(resource + title::kArchiveResourceArchiveOffset));
    }
    GuestPtr<title::ZipArchive> MountFromMemory(const Bytes& image) {
        uint32_t data = Alloc(uint32_t(image.size()));
        std::memcpy(GuestToHost(data), image.data(), image.size());
        uint32_t resource = Alloc(276);
        title::MountZipArchive(guest(), resource, GuestPtr<char>(GuestText("memory.zip")), data,
                               uint32_t(image.size()));
        return GuestPtr<title::ZipArchive>(Load32(resource + title::kArchiveResourceArchiveOffset));
    }
    int32_t Find(GuestPtr<title::ZipArchive> archive, const std::string& name) {
        return title::FindArchivedFile(guest(), archive, GuestPtr<char>(GuestText(name)));
    }
    std::string Member(GuestPtr<title::ZipArchive> archive, const std::string& name, bool* ok = nullptr) {
        int32_t index = Find(archive, name);
        if (ok) *ok = false;
        if (index < 0) return "<missing>";
        // The slots are the other way round from Load: the data address comes first and the size
        // second.
        uint32_t out = Alloc(8);
        bool loaded = title::LoadZipEntry(guest(), archive, index, GuestPtr<be<uint32_t>>(out),
                                          GuestPtr<be<uint32_t>>(out + 4), 0, nullptr, nullptr);
        if (ok) *ok = loaded;
        if (!loaded) return "<failed>";
        return std::string(reinterpret_cast<char*>(GuestToHost(Load32(out))), Load32(out + 4));
    }
};

}  // namespace test
