/*
 * Saves a guest frame to one file and loads it back. The writer appends the fields to a string in
 * a fixed order and the reader takes them in the same order, so each Put function and its Get
 * partner must change together, along with the version byte. Objects shared between draws are
 * stored once and numbered in tables that last for one file, which restores the sharing on load.
 * Damage found on the way sets a flag in the Reader, which ReadGuestFrameFile checks before it
 * hands over the frame.
 */
#include "runtime/ui/guest_frame_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <type_traits>
#include <vector>

namespace tern::ui {

namespace {

// The last byte is the format's version: 2 added surfaces' sample counts, 3
// the level counts of sampled textures; files of versions 1 and 2 are still read.
constexpr char kMagic[8] = {'K', 'E', 'L', 'F', 'R', 'A', 'M', '3'};
constexpr size_t kVersionByte = 7;
// Beyond these a count is taken for a damaged file rather than allocated.
constexpr uint64_t kMaxCount = 1u << 28;

// Numbers in the host's byte order: the file is read back on the machine that wrote it.
class Writer {
  public:
    // Copies the object's bytes as they lie in memory, so its layout is the file's layout. The
    // assertion stops types such as std::string, whose bytes would hold pointers.
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const char*>(&value);
        bytes.append(p, sizeof(T));
    }
    // A 64-bit count, then the elements in one block. Only size(), data() and indexing are used,
    // so std::vector and SharedArray both fit. For an empty container values[0] is not evaluated,
    // as it stands inside sizeof.
    template <class Values>
    void PutVector(const Values& values) {
        Put<uint64_t>(values.size());
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(values[0]));
    }
    void PutString(const std::string& s) {
        Put<uint64_t>(s.size());
        bytes.append(s);
    }
    // A shared object once, then its number wherever it is used again; 0 is none.
    template <class T, class Write>
    void PutShared(const std::shared_ptr<const T>& object, std::map<const void*, uint32_t>& seen,
                   Write write) {
        if (!object) {
            Put<uint32_t>(0);
            return;
        }
        // The number is worked out before the insertion, so the first object gets 1. Images used
        // as A, B, A are written as 1 and A's contents, 2 and B's contents, then just 1. The key
        // is the address, so equal objects at different addresses are stored separately.
        auto [at, added] = seen.try_emplace(object.get(), uint32_t(seen.size() + 1));
        Put<uint32_t>(at->second);
        if (added) write(*object);
    }
    std::string bytes;
};

// Takes values off the front of a byte string. The first failure sticks: later reads give zeros,
// nulls or empty values, so callers can read a whole structure and ask ok() once at the end.
class Reader {
  public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    template <class T>
    T Get() {
        T value{};
        if (!Take(&value, sizeof(T))) return T{};
        return value;
    }
    template <class T>
    std::vector<T> GetVector() {
        const uint64_t count = Get<uint64_t>();
        std::vector<T> values;
        // The limit is tested first, which keeps the multiplication from overflowing. The second
        // test holds the count to the bytes left, so a damaged count allocates nothing.
        if (count > kMaxCount || count * sizeof(T) > bytes_.size() - at_) {
            ok_ = false;
            return values;
        }
        values.resize(count);
        Take(values.data(), count * sizeof(T));
        return values;
    }
    std::string GetString() {
        const std::vector<char> chars = GetVector<char>();
        return std::string(chars.begin(), chars.end());
    }
    template <class T, class Read>
    std::shared_ptr<const T> GetShared(std::vector<std::shared_ptr<const T>>& seen, Read read) {
        const uint32_t number = Get<uint32_t>();
        if (number == 0 || !ok_) return nullptr;
        // With two objects seen, 2 gives the second again, 3 announces a new one whose contents
        // follow, and 4 is damage.
        if (number <= seen.size()) return seen[number - 1];
        if (number != seen.size() + 1) {
            ok_ = false;  // numbers come in order of first use
            return nullptr;
        }
        auto object = std::make_shared<T>();
        // Filled while still non-const and numbered only afterwards. The read callback must not
        // fetch from the same table, or the numbers would shift.
        read(*object);
        seen.push_back(object);
        return object;
    }
    // A flag byte: anything but 0 or 1 is damage.
    bool GetFlag() {
        const uint8_t byte = Get<uint8_t>();
        if (byte > 1) ok_ = false;
        return byte == 1;
    }
    // An enumeration's value, at most `last`.
    template <class E>
    E GetKind(uint32_t last) {
        const auto value = Get<uint32_t>();
        if (value > last) ok_ = false;
        // Clamped even on failure, so no value above last gets out while the caller runs on to its
        // ok() check.
        return E(std::min(value, last));
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

  private:
    bool Take(void* out, size_t size) {
        // Written as a subtraction because at_ never exceeds the size, whereas at_ + size could
        // wrap for a huge size.
        if (!ok_ || size > bytes_.size() - at_) {
            ok_ = false;
            return false;
        }
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    // A reference, not a copy: the string must outlive the Reader.
    const std::string& bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// One table for each type of shared object, as each type counts from 1 by itself. Addresses work
// as keys because the frame keeps its objects alive during the write.
struct WriteTables {
    std::map<const void*, uint32_t> images, typefaces, blobs, constants;
};
struct ReadTables {
    std::vector<std::shared_ptr<const UiImage>> images;
    std::vector<std::shared_ptr<const UiTypeface>> typefaces;
    std::vector<std::shared_ptr<const std::string>> blobs;
    std::vector<std::shared_ptr<const GuestConstants>> constants;
    char version = '3';
};

GuestSurface GetSurface(Reader& r, const ReadTables& t) {
    GuestSurface s;
    // Field by field in the order of the struct, which PutStep writes as one block, so reordering
    // GuestSurface would change the format. The comma operator keeps the reads in sequence.
    s.surface = r.Get<uint32_t>(), s.width = r.Get<uint32_t>(), s.height = r.Get<uint32_t>();
    // Version 1 has no such field: multisample stays 0, one sample, and no bytes are consumed.
    if (t.version >= '2') s.multisample = r.Get<uint32_t>();
    return s;
}

void PutImage(Writer& w, const std::shared_ptr<const UiImage>& image, WriteTables& t) {
    w.PutShared(image, t.images, [&](const UiImage& i) {
        w.Put(i.width), w.Put(i.height);
        w.PutVector(i.rgba);
    });
}

std::shared_ptr<const UiImage> GetImage(Reader& r, ReadTables& t) {
    return r.GetShared(t.images, [&](UiImage& i) {
        i.width = r.Get<uint32_t>(), i.height = r.Get<uint32_t>();
        i.rgba = r.GetVector<uint8_t>();
    });
}

void PutShader(Writer& w, const GuestShader& s, WriteTables& t) {
    // The shader's file name is not stored, so it comes back empty.
    w.Put(s.id), w.Put<uint8_t>(s.vertex);
    w.PutShared(s.blob, t.blobs, [&](const std::string& blob) { w.PutString(blob); });
}

GuestShader GetShader(Reader& r, ReadTables& t) {
    GuestShader s;
    s.id = r.Get<uint32_t>(), s.vertex = r.GetFlag();
    s.blob = r.GetShared(t.blobs, [&](std::string& blob) { blob = r.GetString(); });
    return s;
}

void PutConstants(Writer& w, const std::shared_ptr<const GuestConstants>& c, WriteTables& t) {
    w.PutShared(c, t.constants, [&](const GuestConstants& values) { w.PutVector(values); });
}

std::shared_ptr<const GuestConstants> GetConstants(Reader& r, ReadTables& t) {
    return r.GetShared(t.constants,
                       [&](GuestConstants& values) { values = r.GetVector<std::array<float, 4>>(); });
}

void PutStep(Writer& w, const GuestDrawStep& s, WriteTables& t) {
    // The fields are written whatever the kind, so the reader needs no separate case for clears,
    // draws and resolves.
    w.Put(uint32_t(s.kind)), w.Put(s.device), w.Put(s.color), w.Put(s.depth), w.Put(s.default_color);
    w.Put(s.clear_flags), w.Put(s.clear_color), w.Put(s.clear_depth), w.Put(s.clear_stencil);
    w.PutVector(s.clear_rects);
    w.Put(s.resolve_texture), w.Put(s.resolve_texture_id);
    w.Put(s.primitive), w.Put(s.render_states);
    for (bool set : s.render_state_set) w.Put<uint8_t>(set);
    w.Put(s.viewport_x), w.Put(s.viewport_y), w.Put(s.viewport_width), w.Put(s.viewport_height);
    w.Put(s.min_z), w.Put(s.max_z);
    PutShader(w, s.vertex_shader, t);
    PutShader(w, s.pixel_shader, t);
    w.PutVector(s.elements);
    w.PutVector(s.vertex_bytes);
    w.Put(s.stride);
    w.PutVector(s.indices);
    PutConstants(w, s.vertex_constants, t);
    PutConstants(w, s.pixel_constants, t);
    for (const GuestSampler& sampler : s.samplers) {
        w.Put(sampler.texture), w.Put(sampler.texture_id), w.Put(sampler.fetch), w.Put(sampler.levels);
        PutImage(w, sampler.image, t);
    }
}

GuestDrawStep GetStep(Reader& r, ReadTables& t) {
    GuestDrawStep s;
    // kResolve is the last kind accepted; one added after it would be read as damage until this
    // limit moves.
    s.kind = r.GetKind<GuestDrawStep::Kind>(uint32_t(GuestDrawStep::Kind::kResolve));
    s.device = r.Get<uint32_t>();
    s.color = GetSurface(r, t), s.depth = GetSurface(r, t), s.default_color = r.Get<uint32_t>();
    s.clear_flags = r.Get<uint32_t>(), s.clear_color = r.Get<uint32_t>(), s.clear_depth = r.Get<float>();
    s.clear_stencil = r.Get<uint32_t>();
    s.clear_rects = r.GetVector<std::array<int32_t, 4>>();
    s.resolve_texture = r.Get<uint32_t>(), s.resolve_texture_id = r.Get<uint32_t>();
    s.primitive = r.Get<uint32_t>();
    s.render_states = r.Get<std::array<uint32_t, 13>>();
    for (bool& set : s.render_state_set) set = r.GetFlag();
    s.viewport_x = r.Get<uint32_t>(), s.viewport_y = r.Get<uint32_t>();
    s.viewport_width = r.Get<uint32_t>(), s.viewport_height = r.Get<uint32_t>();
    s.min_z = r.Get<float>(), s.max_z = r.Get<float>();
    s.vertex_shader = GetShader(r, t);
    s.pixel_shader = GetShader(r, t);
    s.elements = r.GetVector<GuestVertexElement>();
    s.vertex_bytes = r.GetVector<uint8_t>();
    s.stride = r.Get<uint32_t>();
    s.indices = r.GetVector<uint32_t>();
    s.vertex_constants = GetConstants(r, t);
    s.pixel_constants = GetConstants(r, t);
    for (GuestSampler& sampler : s.samplers) {
        sampler.texture = r.Get<uint32_t>(), sampler.texture_id = r.Get<uint32_t>();
        sampler.fetch = r.Get<std::array<uint32_t, 7>>();
        // Files before version 3 leave levels at 0, not known.
        if (t.version >= '3') sampler.levels = r.Get<uint32_t>();
        sampler.image = GetImage(r, t);
    }
    return s;
}

void PutItem(Writer& w, const UiDrawItem& i, WriteTables& t) {
    w.Put(uint32_t(i.kind)), w.Put(i.x0), w.Put(i.y0), w.Put(i.x1), w.Put(i.y1), w.Put(i.argb),
        w.Put(i.texture);
    PutImage(w, i.image, t);
    w.PutString(i.text);
    w.Put(i.text_size);
    w.PutShared(i.typeface, t.typefaces, [&](const UiTypeface& face) {
        w.PutString(face.name);
        w.PutString(face.file_bytes);
    });
}

UiDrawItem GetItem(Reader& r, ReadTables& t) {
    UiDrawItem i;
    i.kind = r.GetKind<UiDrawItem::Kind>(uint32_t(UiDrawItem::Kind::kText));
    i.x0 = r.Get<float>(), i.y0 = r.Get<float>(), i.x1 = r.Get<float>(), i.y1 = r.Get<float>();
    i.argb = r.Get<uint32_t>(), i.texture = r.Get<uint32_t>();
    i.image = GetImage(r, t);
    i.text = r.GetString();
    i.text_size = r.Get<float>();
    i.typeface = r.GetShared(t.typefaces, [&](UiTypeface& face) {
        face.name = r.GetString();
        face.file_bytes = r.GetString();
    });
    return i;
}

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

}  // namespace

bool WriteGuestFrameFile(const GuestFrame& frame, const std::filesystem::path& path, std::string* error) {
    Writer w;
    WriteTables t;
    w.bytes.append(kMagic, sizeof(kMagic));
    w.Put(frame.red), w.Put(frame.green), w.Put(frame.blue), w.Put(frame.alpha);
    w.Put(frame.width), w.Put(frame.height);
    w.Put<uint64_t>(frame.ui_lists.size());
    for (const UiDrawList& list : frame.ui_lists) {
        w.Put(list.background_argb);
        w.Put<uint64_t>(list.items.size());
        for (const UiDrawItem& item : list.items) PutItem(w, item, t);
    }
    // Keeps a frame without recorded draws apart from one with an empty list.
    w.Put<uint8_t>(frame.draws != nullptr);
    if (frame.draws) {
        w.Put(frame.draws->presented_texture);
        w.Put<uint64_t>(frame.draws->steps.size());
        for (const GuestDrawStep& step : frame.draws->steps) PutStep(w, step, t);
    }
    // Written aside and renamed: a reader never sees half a file.
    const std::filesystem::path partial = path.string() + ".partial";
    {
        // The block closes the stream before the rename, which some systems refuse for an open
        // file; trunc drops what an earlier attempt left.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(w.bytes.data(), std::streamsize(w.bytes.size()));
        // Flushing brings out errors of the buffered write, and a file that did not open fails
        // here too.
        if (!out.flush()) return Fail(error, "cannot write " + partial.string());
    }
    std::error_code rename_error;
    std::filesystem::rename(partial, path, rename_error);
    if (rename_error) return Fail(error, "cannot write " + path.string() + ": " + rename_error.message());
    return true;
}

bool ReadGuestFrameFile(const std::filesystem::path& path, GuestFrame& frame, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + path.string());
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length test comes first, so neither memcmp nor the version byte reads past a short file.
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, kVersionByte) != 0 ||
        bytes[kVersionByte] < '1' || bytes[kVersionByte] > kMagic[kVersionByte])
        return Fail(error, path.string() + " is not a frame file");
    const std::string body = bytes.substr(sizeof(kMagic));
    Reader r(body);
    ReadTables t;
    t.version = bytes[kVersionByte];
    GuestFrame out;
    out.red = r.Get<float>(), out.green = r.Get<float>(), out.blue = r.Get<float>(),
    out.alpha = r.Get<float>();
    out.width = r.Get<uint32_t>(), out.height = r.Get<uint32_t>();
    const uint64_t lists = r.Get<uint64_t>();
    // Stopping at the first failed read keeps a damaged count from looping on over empty values.
    // The vectors grow item by item and are not sized from the count.
    for (uint64_t l = 0; r.ok() && l < lists && l < kMaxCount; ++l) {
        UiDrawList list;
        list.background_argb = r.Get<uint32_t>();
        const uint64_t items = r.Get<uint64_t>();
        for (uint64_t i = 0; r.ok() && i < items && i < kMaxCount; ++i) list.items.push_back(GetItem(r, t));
        out.ui_lists.push_back(std::move(list));
    }
    if (r.GetFlag()) {
        auto draws = std::make_shared<GuestDrawList>();
        draws->presented_texture = r.Get<uint32_t>();
        const uint64_t steps = r.Get<uint64_t>();
        for (uint64_t s = 0; r.ok() && s < steps && s < kMaxCount; ++s) draws->steps.push_back(GetStep(r, t));
        out.draws = std::move(draws);
    }
    // Bytes left over count as damage too, since the fields then did not account for the whole
    // file.
    if (!r.ok() || !r.AtEnd()) return Fail(error, path.string() + " is truncated or damaged");
    // Only now is the caller's frame touched, so a failed read leaves it as it was.
    frame = std::move(out);
    return true;
}

}  // namespace tern::ui
