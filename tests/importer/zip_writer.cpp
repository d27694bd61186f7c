/*
 * Builds ZIP files on disk for tests by two routes that share no state. Write hands its members to
 * libarchive, which works out headers, offsets and checksums itself. WriteRaw lays out the
 * archive's bytes by hand, using zlib for compression and checksums, so that its headers can
 * disagree with the data behind them. Both throw std::runtime_error when the file cannot be
 * created.
 */
#include "tests/importer/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace zip_test {

void Write(const std::string& path, const std::vector<Member>& members) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        // Nothing else owns the archive handle, so it has to be freed before the throw.
        archive_write_free(a);
        throw std::runtime_error("cannot create " + path);
    }
    for (const Member& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        switch (m.kind) {
            case Member::Kind::kFile:
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_perm(e, 0644);
                // libarchive takes an entry's data against the size in its header, so the size
                // must be set before archive_write_header.
                archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
                break;
            case Member::Kind::kFolder:
                archive_entry_set_filetype(e, AE_IFDIR);
                archive_entry_set_perm(e, 0755);
                break;
            case Member::Kind::kLink:
                archive_entry_set_filetype(e, AE_IFLNK);
                archive_entry_set_perm(e, 0777);
                // The target goes out with the entry itself, which is why the data step below
                // skips links.
                archive_entry_set_symlink(e, m.data.c_str());
                break;
        }
        archive_write_header(a, e);
        if (m.kind == Member::Kind::kFile && !m.data.empty())
            archive_write_data(a, m.data.data(), m.data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

namespace {

// Appends the low 16 bits of v, low byte first, and drops the rest: 0x0314 becomes 14 03.
void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Low half first, so 0x04034b50 comes out as 50 4B 03 04.
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string RawDeflate(const std::string& data) {
    z_stream z{};
    // Negative window bits ask zlib for a bare deflate stream without its own header and trailer,
    // which is the form ZIP method 8 holds.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the largest possible result, so the single Z_FINISH call below has room
    // to complete.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Checked only after deflateEnd, so the throw does not leak the compressor's state.
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

}  // namespace

void WriteRaw(const std::string& path, const std::vector<RawMember>& members) {
    // Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0.
    constexpr uint32_t kDosTime = 0, kDosDate = (45u << 9) | (1u << 5) | 1u;  // 2025-01-01
    std::string body, central;
    for (const RawMember& m : members) {
        // ZIP marks a folder by a trailing slash: "a" becomes "a/", "a/" stays, and an empty name
        // becomes "/".
        const std::string name = m.folder && (m.name.empty() || m.name.back() != '/') ? m.name + "/" : m.name;
        const std::string packed = m.deflate ? RawDeflate(m.data) : m.data;
        // The checksum covers the uncompressed data, also when the member is deflated.
        const uint32_t crc = m.declared_crc.value_or(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size()))));
        const uint32_t size = m.declared_size.value_or(static_cast<uint32_t>(m.data.size()));
        const uint32_t method = m.deflate ? 8 : 0;
        // Taken before this member's local header is appended, so it is where that header starts;
        // the first member gets 0.
        const uint32_t offset = static_cast<uint32_t>(body.size());

        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, 0);
        Put16(body, method);
        Put16(body, kDosTime);
        Put16(body, kDosDate);
        Put32(body, crc);
        Put32(body, static_cast<uint32_t>(packed.size()));
        Put32(body, size);
        Put16(body, static_cast<uint32_t>(name.size()));
        Put16(body, 0);
        body += name;
        // With 10 packed bytes and a keep of 4, the headers still declare 10 but the next record
        // follows after 4.
        body += packed.substr(0, m.keep);

        Put32(central, 0x02014b50);
        Put16(central, 0x0314);  // made on Unix, so the mode bits below count
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, method);
        Put16(central, kDosTime);
        Put16(central, kDosDate);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(packed.size()));
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        // The upper 16 bits hold the Unix mode, a directory or a regular file; 0x10 is the DOS
        // directory flag.
        Put32(central, m.folder ? (040755u << 16) | 0x10 : (0100644u << 16));
        Put32(central, offset);
        central += name;
    }
    std::string end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint32_t>(members.size()));
    Put16(end, static_cast<uint32_t>(members.size()));
    Put32(end, static_cast<uint32_t>(central.size()));
    // The central directory is written straight after the body, so the body's size is its offset.
    Put32(end, static_cast<uint32_t>(body.size()));
    Put16(end, 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << body << central << end;
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace zip_test
