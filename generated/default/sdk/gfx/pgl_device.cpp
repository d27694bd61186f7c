/*
 * Carries out the title's graphics device calls on the host. A typical call takes the recorder's
 * lock, builds a Command from its raw arguments, checks the handles, changes shadow state or guest
 * memory, and appends the command, flagged when something was wrong. A handle is the guest address
 * of a heap block and must be found in the recorder before that block is read. Setters fill the
 * DeviceState that draws, clears and resolves later read and hand to the capture functions. The
 * lock is let go before guest code is called and before one locking function here calls another.
 */
#include "generated/default/sdk/gfx/pgl_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_frame_capture.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "runtime/kernel/xthread.h"
#include "runtime/logging/logging.h"

namespace title::pgl {

namespace {

constexpr const char* kLog = "gpu";

// The guest thread record that the processor block names at +0x100, and the
// words of it the library reads.
constexpr uint32_t kThreadRecordOffset = 0x100;
// A zero word here counts as no identity; CurrentGuestThread then goes on to its next source.
constexpr uint32_t kThreadIdentityOffset = 0x14C;
constexpr uint32_t kThreadTickOffset = 0x58;

// Largest copy a draw takes of guest vertices, and largest texture.
constexpr uint64_t kMaxDrawBytes = 64ull << 20;
// Layout tests the running total of the levels against this in 64 bits before narrowing to 32.
// CreateBuffer uses it as the longest buffer too.
constexpr uint64_t kMaxTextureBytes = 256ull << 20;

// The command buffer's size, and the words each recorded call is counted as.
constexpr uint32_t kCommandBufferWords = 0x40000;
// With commands_since_kick_off at 100, GetCommandBufferUsage reports 800 words used of 262144.
constexpr uint32_t kCommandWords = 8;

Recorder& R() { return TheRecorder(); }

// Follows r13 to the processor block and loads the record's address from it. r13 must first lie
// inside the processor block area, since a host thread with a borrowed context may hold something
// else there. A result of 0 tells the callers to do without a record.
uint32_t ThreadRecord(Guest& g) {
    const uint32_t block = g.ctx.r13.u32;
    using namespace tern::memory;
    if (block < kProcessorBlockBase || block >= kProcessorBlockBase + kStackSlots * kProcessorBlockSize)
        return 0;
    return Load32(block + kThreadRecordOffset);
}

// The runtime's ticker thread stores this word while the guest reads it.
uint32_t ThreadTick(Guest& g) {
    const uint32_t record = ThreadRecord(g);
    if (!record) return 0;
    // The word is read as one atomic load because another thread writes it. Relaxed order is
    // enough, as no other data is read on the strength of the value. The raw load does not convert
    // byte order, so the swap is done here.
    auto* word = reinterpret_cast<uint32_t*>(GuestToHost(record + kThreadTickOffset));
    return ByteSwap(std::atomic_ref<uint32_t>(*word).load(std::memory_order_relaxed));
}

// Starts the record of a call with its arguments in call order. Functions without a device
// argument pass 0 for it. Flags, result and drawing data are added by the caller before it moves
// the command into the recorder.
Command Make(Guest& g, Op op, uint32_t device, std::vector<uint32_t> args) {
    Command c;
    c.op = op;
    c.thread = CurrentGuestThread(g);
    c.device = device;
    c.args = std::move(args);
    return c;
}

// Command arguments are 32-bit words, so a float travels as its bit pattern: 1.0f becomes
// 0x3F800000. memcpy does this without breaking the aliasing rules.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The shadow of a live device, or null with the command flagged.
DeviceState* DeviceOf(uint32_t device, Command& c) {
    DeviceState* d = R().FindDevice(device);
    // A failed lookup does not drop the call: the callers still append the flagged command, so it
    // stays in the record.
    if (!d) {
        c.flags |= kFlagBadObject;
        TERN_LOG_WARN(kLog, "{}: {:08X} is not a device", OpName(c.op), device);
    }
    return d;
}

// Must pass before a handle's guest block is read. The kind has to match as well as the address,
// so a texture given as a surface is refused. Setters for which 0 means unbind test for 0 before
// they ask here.
bool IsObject(uint32_t address, ObjectKind kind, Command& c) {
    if (R().FindObject(address, kind)) return true;
    c.flags |= kFlagBadObject;
    TERN_LOG_WARN(kLog, "{}: {:08X} is not a live {}", OpName(c.op), address, ObjectKindName(kind));
    return false;
}

// Draws, clears and resolves belong to the device's owner.
void CheckOwner(const DeviceState& d, Command& c) {
    // Thread 0 is tested on its own because a released device also has owner 0, and the two would
    // otherwise match. The flag only marks the command; the callers carry on with the draw, clear
    // or resolve.
    if (c.thread == 0 || d.owner != c.thread) c.flags |= kFlagNotOwner;
}

uint32_t NewBlock(uint32_t size) { return crt::Malloc(size); }

// Takes a copy of the registry entry, which Release has already removed by then. `data` is 0 for
// devices, surfaces, shaders and empty buffers, which own no second block. The clearing store must
// come before the block goes back to the heap.
void FreeObject(const LiveObject& o) {
    if (o.data) crt::Free(o.data);
    Store32(o.address, 0);  // a stale handle no longer carries the magic
    crt::Free(o.address);
}

// Turns the declaration into host values, so a command keeps the layout it was drawn with even if
// the declaration is released later. An unbound or unknown declaration gives an empty list and no
// flag. The end element is not part of element_count and so is not returned.
std::vector<ElementInfo> ElementsOf(uint32_t declaration) {
    std::vector<ElementInfo> out;
    if (!R().FindObject(declaration, ObjectKind::kVertexDeclaration)) return out;
    GuestPtr<DeclarationBlock> block(declaration);
    GuestPtr<VertexElement> elements(block->elements);
    for (uint32_t i = 0; i < block->element_count; ++i) {
        const VertexElement& e = elements[i];
        out.push_back({e.stream, e.offset, e.type, e.usage, e.usage_index});
    }
    return out;
}

// Geometry of one texture level.
struct LevelLayout {
    // `pitch` is the bytes in one row and `size` is pitch times rows. In a block-compressed format
    // a row is a row of 4x4 blocks, so a level 16 pixels high has 4 rows. `offset` counts from the
    // start of the texture's data.
    uint32_t width, height, pitch, rows, offset, size;
};

// Halves both sides, each held at 1, until both are 1, and counts the starting size too: 8x2 goes
// to 4x1, 2x1 and 1x1, which makes 4 levels.
uint32_t LevelCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1)
        width = std::max(width / 2, 1u), height = std::max(height / 2, 1u), ++levels;
    return levels;
}

// Layout of `level`, or nullopt for a format without a known size.
std::optional<LevelLayout> Layout(uint32_t format, uint32_t width, uint32_t height, uint32_t level) {
    // Levels lie one after another, so a level's offset is the sum of the sizes before it and the
    // walk starts at level 0. In a 16x16 DXT1 texture level 0 takes 4 rows of 32 bytes, 128 in
    // all; level 1 starts at 128 and takes 2 rows of 16.
    uint64_t offset = 0;
    for (uint32_t l = 0;; ++l) {
        // The shift is held at 31 because shifting a 32-bit value by 32 or more is undefined. A
        // side that reaches 0 counts as 1.
        const uint32_t w = std::max(width >> std::min(l, 31u), 1u);
        const uint32_t h = std::max(height >> std::min(l, 31u), 1u);
        uint64_t pitch, rows;
        if (IsBlockCompressed(format)) {
            // Sides are rounded up to whole blocks of 4 pixels, 8 bytes each in DXT1 and 16 in the
            // other compressed formats. A DXT1 level 5 pixels wide has 2 blocks, so 16 bytes a
            // row.
            pitch = uint64_t((w + 3) / 4) * (format == kFormatDxt1 ? 8 : 16);
            rows = (h + 3) / 4;
        } else if (uint32_t bpp = BytesPerPixel(format)) {
            pitch = uint64_t(w) * bpp;
            rows = h;
        } else {
            return std::nullopt;
        }
        const uint64_t size = pitch * rows;
        // The limit holds for all levels up to this one together, not for each alone.
        if (offset + size > kMaxTextureBytes) return std::nullopt;
        if (l == level)
            return LevelLayout{w, h, uint32_t(pitch), uint32_t(rows), uint32_t(offset), uint32_t(size)};
        offset += size;
    }
}

// Shared body of the two constant setters. The registers that fit go both into the command, as the
// record of this call, and into the device's shadow, where later draws find them; those past the
// end of the file are dropped.
void SetConstants(Guest& g, Op op, uint32_t device, uint32_t start, uint32_t data, uint32_t count,
                  uint64_t mask) {
    const bool vertex = op == Op::kSetVertexShaderConstants;
    const uint32_t file = vertex ? kVertexConstantRegisters : kPixelConstantRegisters;
    auto lock = R().Lock();
    Command c = Make(g, op, device, {start, count, uint32_t(mask >> 32), uint32_t(mask)});
    if (DeviceState* d = DeviceOf(device, c)) {
        // `start` is compared first so that the subtraction cannot wrap. In a file of 256
        // registers, start 250 with count 10 keeps 6, and start 300 keeps none.
        const uint32_t kept = start >= file ? 0 : std::min(count, file - start);
        if (kept < count) {
            c.flags |= kFlagConstantsClipped;
            TERN_LOG_WARN(kLog, "{}: registers {} to {} are past the {} of the file; dropped", OpName(op),
                          std::max(start, file), uint64_t(start) + count - 1, file);
        }
        // A null source matters only when there is something to copy; a count of 0 passes without
        // a flag.
        if (kept && !data) {
            c.flags |= kFlagBadArgument;
        } else {
            std::array<float, 4>* registers = vertex ? d->vs_constants.data() : d->ps_constants.data();
            // Done before the registers change, and only when at least one will, so a call that
            // stores nothing leaves the snapshot alone.
            if (kept) ForgetConstantSnapshot(*d, vertex);
            for (uint32_t i = 0; i < kept; ++i) {
                for (uint32_t j = 0; j < 4; ++j) {
                    // A register is four floats, 16 bytes of guest memory: component 2 of the
                    // second register is at data + 24. `kept` holds start + i below the end of the
                    // file.
                    const float value = LoadF32(data + 16 * i + 4 * j);
                    c.floats.push_back(value);
                    registers[start + i][j] = value;
                }
            }
        }
        // The pixel file has 32 groups: the upper half of the mask.
        const uint64_t groups = vertex ? ~0ull : 0xFFFFFFFF00000000ull;
        (vertex ? d->vs_dirty : d->ps_dirty) |= mask & groups;
    }
    R().Append(std::move(c));
}

// Copies `count` vertices of stream 0 from `first` for a buffer draw.
void CopyStreamVertices(const DeviceState& d, uint64_t first, uint64_t count, Command& c) {
    const StreamState& s = d.streams[0];
    LiveObject* buffer = R().FindObject(s.buffer, ObjectKind::kVertexBuffer);
    // An unbound stream or a stride of 0 leaves vertex_bytes as it was, and the callers take empty
    // bytes as the sign not to capture the draw.
    if (!buffer || s.stride == 0) {
        c.flags |= kFlagBadObject;
        return;
    }
    GuestPtr<BufferBlock> b(s.buffer);
    // Worked in 64 bits, since vertex number times stride can pass 32. Offset 32, first vertex 10
    // and stride 24 begin at byte 272; three vertices take 72 bytes and end at 344, which may
    // equal the buffer's length but not pass it.
    const uint64_t begin = s.offset + first * s.stride;
    const uint64_t bytes = count * s.stride;
    if (bytes > kMaxDrawBytes || begin + bytes > b->length) {
        c.flags |= kFlagBadArgument;
        TERN_LOG_WARN(kLog, "{}: vertices past the end of the vertex buffer", OpName(c.op));
        return;
    }
    c.stride = s.stride;
    const uint8_t* p = GuestToHost(uint32_t(b->data + begin));
    c.vertex_bytes = std::span<const uint8_t>(p, bytes);
}

// Hands the surface's single remembered colour, the one Clear stores, on to the texture. The
// checks are silent because render target 0 may simply be unbound; the texture then keeps its
// colour.
void CopyColor(uint32_t surface, uint32_t texture) {
    if (!R().FindObject(surface, ObjectKind::kSurface) || !R().FindObject(texture, ObjectKind::kTexture))
        return;
    GuestPtr<TextureBlock>(texture)->color = uint32_t(GuestPtr<SurfaceBlock>(surface)->color);
}

// The common part of Resolve and EndTiling. `d` is null when DeviceOf has already flagged the
// command, and then nothing more is done. The colour is taken from render target 0.
void ResolveInto(DeviceState* d, uint32_t destination, Command& c) {
    if (!d) return;
    CheckOwner(*d, c);
    if (IsObject(destination, ObjectKind::kTexture, c)) {
        CopyColor(d->render_targets[0], destination);
        CaptureResolve(*d, destination);
    }
}

}  // namespace

// Tries the guest thread record, then the runtime's own thread object, then r13. Ownership
// compares these values, so a thread has to get the same one when it acquires the device and when
// it draws.
uint32_t CurrentGuestThread(Guest& g) {
    if (uint32_t record = ThreadRecord(g)) {
        if (uint32_t id = Load32(record + kThreadIdentityOffset)) return id;
    }
    if (auto* thread = tern::system::XThread::GetCurrentThread()) return thread->thread_id();
    // A host thread lent a guest context (tests): its processor block names it.
    return g.ctx.r13.u32;
}

uint32_t CheckDeviceMultiSampleType(Guest& g, uint32_t adapter, uint32_t device_type, uint32_t format,
                                    uint32_t windowed, uint32_t multisample, uint32_t quality_levels_out) {
    auto lock = R().Lock();
    // Each combination is accepted with a single quality level. The out pointer may be null.
    if (quality_levels_out) Store32(quality_levels_out, 1);
    R().Append(Make(g, Op::kCheckMultisample, 0, {adapter, device_type, format, windowed, multisample}));
    return kOk;
}

// Works in two locked steps. The first allocates and registers the device and appends the command;
// the lock is then released, because CreateSurface and GetSurfaceSize take it themselves; the
// second binds the two new surfaces. The handle is stored for the title last, so the title does
// not get it before the surfaces are bound. On failure the title gets 0 in its place.
uint32_t CreateDevice(Guest& g, uint32_t adapter, uint32_t device_type, uint32_t window, uint32_t behaviour,
                      GuestPtr<PresentParameters> parameters, uint32_t device_out) {
    auto lock = R().Lock();
    Command c =
        Make(g, Op::kCreateDevice, 0, {adapter, device_type, window, behaviour, parameters.address()});
    // Stays 0 on both failing branches below, which is how the code after the unlock knows that
    // there is no device.
    uint32_t device = 0;
    if (!parameters || parameters->back_buffer_width == 0u || parameters->back_buffer_height == 0u) {
        c.flags |= kFlagBadArgument;
        c.result = kErrorInvalidCall;
    } else if ((device = NewBlock(sizeof(DeviceBlock))) == 0) {
        c.result = kErrorOutOfMemory;
    } else {
        GuestPtr<DeviceBlock> block(device);
        // Both sides are guest memory with the same layout, so the bytes are copied as they are
        // and no word changes its byte order.
        std::memcpy(GuestToHost(device + offsetof(DeviceBlock, present_parameters)),
                    GuestToHost(parameters.address()), sizeof(PresentParameters));
        // The pointer leads to a word inside this same block. KickOff stores through it and
        // BlockUntilIdle reads through it.
        block->progress_counter_ptr = device + uint32_t(offsetof(DeviceBlock, progress_counter));
        R().AddObject(ObjectKind::kDevice, device, 0);
        DeviceState& d = *R().FindDevice(device);
        const PresentParameters& p = *parameters;
        d.width = p.back_buffer_width;
        d.height = p.back_buffer_height;
        d.format = p.back_buffer_format;
        d.multisample = p.multisample_type;
        d.multisample_quality = p.multisample_quality;
        d.depth_format = p.auto_depth_stencil_format;
        c.device = device;
    }
    // Read before the command is moved away.
    const uint32_t result = c.result;
    R().Append(std::move(c));
    lock.unlock();
    if (!device) {
        if (device_out) Store32(device_out, 0);
        return result;
    }
    // The device's own back-buffer surfaces, bound from the start.
    StackBuffer params(g, sizeof(SurfaceParameters));
    const uint32_t width = parameters->back_buffer_width, height = parameters->back_buffer_height;
    const uint32_t color = CreateSurface(g, width, height, parameters->back_buffer_format,
                                         parameters->multisample_type, params.As<SurfaceParameters>());
    // Places the depth surface straight behind the colour surface. The base counts tiles, so the
    // size in bytes is divided by the size of a tile. Without a colour surface the depth surface
    // starts at 0.
    params.As<SurfaceParameters>()->surface_base = color ? GetSurfaceSize(g, color) / kSurfaceTileBytes : 0;
    const uint32_t depth = CreateSurface(g, width, height, parameters->auto_depth_stencil_format,
                                         parameters->multisample_type, params.As<SurfaceParameters>());
    lock.lock();
    // Looked up afresh because the lock was free in between, so the reference from the first step
    // cannot be relied on.
    if (DeviceState* d = R().FindDevice(device)) {
        // The defaults are remembered apart from the bindings so that UnbindAll can return to
        // them.
        d->default_color_surface = d->render_targets[0] = color;
        d->default_depth_surface = d->depth_stencil = depth;
    }
    lock.unlock();
    if (device_out) Store32(device_out, device);
    return kOk;
}

void AcquireThreadOwnership(Guest& g, uint32_t device) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kAcquireOwnership, device, {});
    if (DeviceState* d = DeviceOf(device, c)) {
        // The owner is kept twice: CheckOwner reads the shadow, and the guest block shows it to
        // guest code. A new owner replaces the former one without a test.
        d->owner = c.thread;
        GuestPtr<DeviceBlock>(device)->owner = c.thread;
    }
    R().Append(std::move(c));
}

void ReleaseThreadOwnership(Guest& g, uint32_t device) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kReleaseOwnership, device, {});
    if (DeviceState* d = DeviceOf(device, c)) {
        // Keeps this thread's earlier memory writes ahead of clearing the owner, since guest code
        // can read the owner word without holding the lock.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        d->owner = 0;
        GuestPtr<DeviceBlock>(device)->owner = 0u;
    }
    R().Append(std::move(c));
}

uint32_t AddRef(Guest& g, uint32_t object) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kAddRef, 0, {object});
    if (LiveObject* o = R().FindObject(object, std::nullopt)) {
        c.result = ++o->references;
    } else {
        c.flags |= kFlagBadObject;
    }
    const uint32_t result = c.result;
    R().Append(std::move(c));
    return result;
}

// Drops one reference and destroys the object when none is left. Binding takes no reference, so an
// object can go while a device still names it; that is why draws, clears and resolves look their
// handles up again before reading the blocks.
uint32_t Release(Guest& g, uint32_t object) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kRelease, 0, {object});
    LiveObject* o = R().FindObject(object, std::nullopt);
    if (!o) {
        c.flags |= kFlagBadObject;
        TERN_LOG_WARN(kLog, "Release: {:08X} is not a live object", object);
    } else if ((c.result = --o->references) == 0) {
        if (o->kind == ObjectKind::kTexture) {
            // The handle is erased from the set of each device, which also keeps a later texture
            // at the same address from passing for this one.
            R().ForEachDevice([&](DeviceState& d) {
                if (d.textures_bound_this_frame.erase(object)) c.flags |= kFlagReleasedWhileBound;
            });
            if (c.flags & kFlagReleasedWhileBound) {
                TERN_LOG_WARN(kLog, "Release: texture {:08X} was bound in this frame", object);
            }
        }
        // Copied first because removal ends the entry that `o` points to, while FreeObject still
        // needs its addresses. The entry goes before the memory does, so the registry never names
        // a block that the heap may already have handed out again.
        const LiveObject gone = *o;
        R().RemoveObject(object);
        FreeObject(gone);
    }
    const uint32_t result = c.result;
    R().Append(std::move(c));
    return result;
}

// Textures and surfaces -------------------------------------------------------------

uint32_t CreateTexture(Guest& g, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                       uint32_t usage, uint32_t format, uint32_t pool, uint32_t type) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kCreateTexture, 0, {width, height, depth, levels, usage, format, pool, type});
    // A level count of 0 asks for the full chain down to 1x1.
    if (levels == 0) levels = width && height ? LevelCount(width, height) : 1;
    std::optional<LevelLayout> last;
    // The last level's offset plus its size is the size of the whole texture: 16x16 DXT1 with 2
    // levels needs 128 + 32 = 160 bytes. 32 is the longest chain that 32-bit sides can give.
    if (width && height && levels <= 32) last = Layout(format, width, height, levels - 1);
    uint32_t texture = 0;
    if (!last) {
        c.flags |= kFlagBadArgument;
        TERN_LOG_WARN(kLog, "CreateTexture: no {}x{} texture of {} levels in format {:08X}", width, height,
                      levels, format);
    } else {
        const uint32_t size = last->offset + last->size;
        // The texels are allocated before the block that names them. If the second allocation
        // fails the first is given back, so a failed call leaves nothing behind.
        const uint32_t data = NewBlock(size);
        texture = data ? NewBlock(sizeof(TextureBlock)) : 0;
        if (!texture) {
            if (data) crt::Free(data);
            TERN_LOG_ERROR(kLog, "CreateTexture: out of guest memory for {} bytes", size);
        } else {
            R().AddObject(ObjectKind::kTexture, texture, data);
            GuestPtr<TextureBlock> t(texture);
            t->format = format;
            t->width = width;
            t->height = height;
            t->levels = levels;
            t->usage = usage;
            t->pool = pool;
            t->data = data;
            t->data_size = size;
        }
    }
    c.result = texture;
    R().Append(std::move(c));
    return texture;
}

uint32_t LockTextureRect(Guest& g, uint32_t texture, uint32_t level, uint32_t locked_out, uint32_t rect,
                         uint32_t flags) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kLockTexture, 0, {texture, level, locked_out, rect, flags});
    // Failure is assumed from the start; only the path that fills in the lock record changes it.
    c.result = kErrorInvalidCall;
    if (IsObject(texture, ObjectKind::kTexture, c) && locked_out) {
        GuestPtr<TextureBlock> t(texture);
        std::optional<LevelLayout> layout;
        if (level < t->levels) layout = Layout(t->format, t->width, t->height, level);
        if (layout) {
            // The title gets two words: the row pitch and the address of the level's first byte.
            // `rect` is only recorded, so the address is that of the whole level even when a
            // rectangle is given.
            Store32(locked_out, layout->pitch);
            Store32(locked_out + 4, t->data + layout->offset);
            // Stored one higher than the level so that 0 can mean unlocked.
            t->locked_level = level + 1;
            c.result = kOk;
        } else {
            c.flags |= kFlagBadArgument;
        }
    }
    const uint32_t result = c.result;
    R().Append(std::move(c));
    return result;
}

void UnlockTextureRect(Guest& g, uint32_t texture, uint32_t level) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kUnlockTexture, 0, {texture, level});
    if (IsObject(texture, ObjectKind::kTexture, c)) {
        GuestPtr<TextureBlock>(texture)->locked_level = 0u;
        // The title writes texels straight into guest memory, unseen by this code, so each unlock
        // counts as a change of contents.
        ++R().FindObject(texture, ObjectKind::kTexture)->version;
    }
    R().Append(std::move(c));
}

uint32_t SurfaceTileCount(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample) {
    // Samples are counted as extra pixels: any multisample type doubles the height, and type 2
    // doubles the width as well, so 1280x720 is sized as 2560x1440.
    if (multisample > 0) height *= 2;
    if (multisample == 2) width *= 2;
    // Width is rounded up to whole columns of 80 pixels and height to a multiple of 16. 1280x720
    // at 4 bytes a pixel without multisampling is 16 columns and 720 rows, 3686400 bytes, before
    // the division by the tile size.
    const uint32_t columns = (width + 79) / 80;
    const uint32_t rows = (height + 15) & ~15u;
    // Only the low six bits of the format decide the pixel size here; the higher bits are masked
    // off.
    const uint32_t low = format & 0x3F;
    const uint32_t bytes_per_pixel = (low == 21 || low == 32 || low == 37) ? 8 : 4;
    return columns * 80 * rows * bytes_per_pixel / kSurfaceTileBytes;
}

uint32_t CreateSurface(Guest& g, uint32_t width, uint32_t height, uint32_t format, uint32_t multisample,
                       GuestPtr<SurfaceParameters> parameters) {
    auto lock = R().Lock();
    const uint32_t base = parameters ? uint32_t(parameters->surface_base) : 0;
    Command c = Make(g, Op::kCreateSurface, 0, {width, height, format, multisample, base});
    uint32_t surface = 0;
    // The limit of 8192 also keeps the tile arithmetic within 32 bits: with both sides doubled and
    // 8 bytes a pixel it comes to 16400 * 16384 * 8, about half of what a uint32_t holds.
    if (width == 0 || height == 0 || width > 8192 || height > 8192) {
        c.flags |= kFlagBadArgument;
    } else if ((surface = NewBlock(sizeof(SurfaceBlock))) != 0) {
        R().AddObject(ObjectKind::kSurface, surface, 0);
        GuestPtr<SurfaceBlock> s(surface);
        s->format = format;
        s->width = width;
        s->height = height;
        s->multisample = multisample;
        s->surface_base = base;
        s->size = SurfaceTileCount(width, height, format, multisample) * kSurfaceTileBytes;
        // The remembered depth stays at 1 until a Clear with kClearDepth stores another.
        s->depth = 1.0f;
    }
    c.result = surface;
    R().Append(std::move(c));
    return surface;
}

uint32_t GetSurfaceSize(Guest&, uint32_t surface) {
    auto lock = R().Lock();
    // A dead handle gives 0 without a warning, and the call is not recorded.
    if (!R().FindObject(surface, ObjectKind::kSurface)) return 0;
    return GuestPtr<SurfaceBlock>(surface)->size;
}

// Buffers ----------------------------------------------------------------------------

namespace {

// Creates both kinds of buffer; `op` tells which. An index format has to be one of the two known
// ones because DrawIndexedPrimitive derives the size of an index from it.
uint32_t CreateBuffer(Guest& g, Op op, uint32_t device, uint32_t length, uint32_t usage, uint32_t format,
                      uint32_t pool) {
    const bool index = op == Op::kCreateIndexBuffer;
    auto lock = R().Lock();
    Command c = Make(g, op, device, {length, usage, format, pool});
    uint32_t buffer = 0;
    if (index && format != kIndexFormat16 && format != kIndexFormat32) {
        c.flags |= kFlagBadArgument;
    } else if (length > kMaxTextureBytes) {
        c.flags |= kFlagBadArgument;
    } else {
        // A zero-length buffer is a valid object with nothing to lock.
        const uint32_t data = length ? NewBlock(length) : 0;
        // `data` is 0 both for an empty buffer and after a failed allocation; the length tells the
        // two apart.
        buffer = (data || !length) ? NewBlock(sizeof(BufferBlock)) : 0;
        if (!buffer) {
            if (data) crt::Free(data);
            TERN_LOG_ERROR(kLog, "{}: out of guest memory for {} bytes", OpName(op), length);
        } else {
            R().AddObject(index ? ObjectKind::kIndexBuffer : ObjectKind::kVertexBuffer, buffer, data);
            GuestPtr<BufferBlock> b(buffer);
            b->length = length;
            b->usage = usage;
            b->format = index ? format : 0;
            b->pool = pool;
            b->data = data;
        }
    }
    c.result = buffer;
    R().Append(std::move(c));
    return buffer;
}

uint32_t LockBuffer(Guest& g, Op op, ObjectKind kind, uint32_t buffer, uint32_t offset, uint32_t size,
                    uint32_t flags) {
    auto lock = R().Lock();
    Command c = Make(g, op, 0, {buffer, offset, size, flags});
    uint32_t address = 0;
    if (IsObject(buffer, kind, c)) {
        GuestPtr<BufferBlock> b(buffer);
        const uint32_t length = b->length;
        // A size of 0 means up to the end: offset 100 in a 256-byte buffer locks 156 bytes. An
        // offset past the end is left for the next test to refuse.
        if (size == 0 && offset <= length) size = length - offset;
        // The sum is taken in 64 bits, so a large offset and size cannot wrap round to a small
        // end. An empty buffer is refused because it has no data address to give.
        if (length == 0 || uint64_t(offset) + size > length) {
            c.flags |= kFlagBadArgument;
            TERN_LOG_WARN(kLog, "{}: [{}, +{}) is outside the {}-byte buffer", OpName(op), offset, size,
                          length);
        } else {
            address = b->data + offset;
            // This is a flag and not a count, so one unlock clears it however many locks came
            // before.
            b->locked = 1u;
        }
    }
    c.result = address;
    R().Append(std::move(c));
    return address;
}

void UnlockBuffer(Guest& g, Op op, ObjectKind kind, uint32_t buffer) {
    auto lock = R().Lock();
    Command c = Make(g, op, 0, {buffer});
    if (IsObject(buffer, kind, c)) GuestPtr<BufferBlock>(buffer)->locked = 0u;
    R().Append(std::move(c));
}

}  // namespace

uint32_t CreateVertexBuffer(Guest& g, uint32_t device, uint32_t length, uint32_t usage, uint32_t pool) {
    return CreateBuffer(g, Op::kCreateVertexBuffer, device, length, usage, 0, pool);
}

uint32_t CreateIndexBuffer(Guest& g, uint32_t device, uint32_t length, uint32_t usage, uint32_t format,
                           uint32_t pool) {
    return CreateBuffer(g, Op::kCreateIndexBuffer, device, length, usage, format, pool);
}

uint32_t LockVertexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    return LockBuffer(g, Op::kLockVertexBuffer, ObjectKind::kVertexBuffer, buffer, offset, size, flags);
}

void UnlockVertexBuffer(Guest& g, uint32_t buffer) {
    UnlockBuffer(g, Op::kUnlockVertexBuffer, ObjectKind::kVertexBuffer, buffer);
}

uint32_t LockIndexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    return LockBuffer(g, Op::kLockIndexBuffer, ObjectKind::kIndexBuffer, buffer, offset, size, flags);
}

void UnlockIndexBuffer(Guest& g, uint32_t buffer) {
    UnlockBuffer(g, Op::kUnlockIndexBuffer, ObjectKind::kIndexBuffer, buffer);
}

// Declarations and shaders --------------------------------------------------------

uint32_t CreateVertexDeclaration(Guest& g, uint32_t device, uint32_t elements) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kCreateVertexDeclaration, device, {elements});
    uint32_t count = 0;
    bool ended = false;
    if (elements) {
        // An element is 12 bytes and starts with its 16-bit stream number, where kEndStream marks
        // the end. The loop runs to kMaxVertexElements inclusive, so that many real elements
        // followed by the end element are still accepted. `count` ends as the number of elements
        // before the marker.
        for (; count <= kMaxVertexElements; ++count) {
            if (Load16(elements + 12 * count) == kEndStream) {
                ended = true;
                break;
            }
        }
    }
    uint32_t declaration = 0;
    if (!ended) {
        c.flags |= kFlagBadArgument;
        TERN_LOG_WARN(kLog, "CreateVertexDeclaration: no end element within {} elements", kMaxVertexElements);
    } else {
        // One more than `count`, so the end element is kept: 3 elements take 48 bytes. The title's
        // own array need not outlive the call.
        const uint32_t copy = NewBlock(12 * (count + 1));
        declaration = copy ? NewBlock(sizeof(DeclarationBlock)) : 0;
        if (!declaration) {
            if (copy) crt::Free(copy);
        } else {
            std::memcpy(GuestToHost(copy), GuestToHost(elements), 12 * (count + 1));
            R().AddObject(ObjectKind::kVertexDeclaration, declaration, copy);
            GuestPtr<DeclarationBlock> d(declaration);
            d->element_count = count;
            d->elements = copy;
        }
    }
    c.result = declaration;
    R().Append(std::move(c));
    return declaration;
}

namespace {

// The guest block holds only the size and the hash; the code itself is kept on the host in the
// registry entry. That copy is made with an explicit length, so zero bytes inside the code do not
// cut it short.
uint32_t CreateShader(Guest& g, Op op, uint32_t device, uint32_t data, uint32_t size) {
    auto lock = R().Lock();
    Command c = Make(g, op, device, {data, size});
    uint32_t shader = 0;
    if (!data || size == 0) {
        c.flags |= kFlagBadArgument;
    } else if ((shader = NewBlock(sizeof(ShaderBlock))) != 0) {
        // FNV-1a over the blob: tells shaders apart in the log.
        uint64_t hash = 0xCBF29CE484222325ull;
        const uint8_t* p = GuestToHost(data);
        for (uint32_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
        LiveObject& o = R().AddObject(
            op == Op::kCreateVertexShader ? ObjectKind::kVertexShader : ObjectKind::kPixelShader, shader, 0);
        // Kept for the window's drawing: the title may free its copy.
        o.blob = std::make_shared<const std::string>(reinterpret_cast<const char*>(p), size);
        GuestPtr<ShaderBlock> s(shader);
        s->size = size;
        s->hash_high = uint32_t(hash >> 32);
        s->hash_low = uint32_t(hash);
    }
    c.result = shader;
    R().Append(std::move(c));
    return shader;
}

}  // namespace

uint32_t CreateVertexShader(Guest& g, uint32_t device, uint32_t data, uint32_t size) {
    return CreateShader(g, Op::kCreateVertexShader, device, data, size);
}

uint32_t CreatePixelShader(Guest& g, uint32_t device, uint32_t data, uint32_t size) {
    return CreateShader(g, Op::kCreatePixelShader, device, data, size);
}

void SetShaderFile(uint32_t shader, std::string_view file) {
    auto lock = R().Lock();
    // The caller does not say which kind of shader it has, so both are tried. An unknown handle is
    // ignored.
    for (ObjectKind kind : {ObjectKind::kVertexShader, ObjectKind::kPixelShader}) {
        if (LiveObject* o = R().FindObject(shader, kind)) o->file = std::string(file);
    }
}

// State ---------------------------------------------------------------------------------

void SetRenderState(Guest& g, uint32_t device, RenderState state, uint32_t value) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kSetRenderState, device, {uint32_t(state), value});
    if (DeviceState* d = DeviceOf(device, c)) {
        if (uint32_t(state) < kRenderStateCount) {
            d->render_states[uint32_t(state)] = value;
            // Lets a state that was set to 0 be told from one that was never set.
            d->render_state_set[uint32_t(state)] = true;
        } else {
            c.flags |= kFlagBadArgument;
        }
    }
    R().Append(std::move(c));
}

void SetViewport(Guest& g, uint32_t device, GuestPtr<Viewport> viewport) {
    auto lock = R().Lock();
    // The arguments stay empty here because the viewport may be null and cannot be read yet.
    Command c = Make(g, Op::kSetViewport, device, {});
    if (!viewport) {
        c.flags |= kFlagBadArgument;
    } else {
        const Viewport& v = *viewport;
        // Filled in before the device is looked up, so the values are recorded even when the
        // device is unknown.
        c.args = {v.x, v.y, v.width, v.height, Bits(v.min_z), Bits(v.max_z)};
        if (DeviceState* d = DeviceOf(device, c))
            d->viewport = {v.x, v.y, v.width, v.height, v.min_z, v.max_z};
    }
    R().Append(std::move(c));
}

// Surface 0 unbinds the slot. A handle that is not a live surface flags the command and leaves the
// earlier binding in place.
void SetRenderTarget(Guest& g, uint32_t device, uint32_t index, uint32_t surface) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kSetRenderTarget, device, {index, surface});
    if (DeviceState* d = DeviceOf(device, c)) {
        if (index >= kRenderTargetSlots) {
            c.flags |= kFlagBadArgument;
        } else if (!surface || IsObject(surface, ObjectKind::kSurface, c)) {
            d->render_targets[index] = surface;
            // A new first target is drawn whole until a viewport says otherwise,
            // as the console's device does.
            if (index == 0) d->viewport = ViewportState{};
        }
    }
    R().Append(std::move(c));
}

void SetDepthStencilSurface(Guest& g, uint32_t device, uint32_t surface) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kSetDepthStencilSurface, device, {surface});
    if (DeviceState* d = DeviceOf(device, c)) {
        if (!surface || IsObject(surface, ObjectKind::kSurface, c)) d->depth_stencil = surface;
    }
    R().Append(std::move(c));
}

void SetTexture(Guest& g, uint32_t device, uint32_t stage, uint32_t texture) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kSetTexture, device, {stage, texture});
    if (DeviceState* d = DeviceOf(device, c)) {
        if (stage >= kTextureStages) {
            c.flags |= kFlagBadArgument;
        } else if (!texture || IsObject(texture, ObjectKind::kTexture, c)) {
            d->stages[stage].texture = texture;
            // The binding is mirrored in words 0 to 2 of the stage's fetch constant. The fields
            // that EditFetchField writes are in words 3 and 4 and are not touched.
            GuestPtr<DeviceBlock> block(device);
            auto* words = block->fetch_constants[stage];
            words[0] = texture;
            if (texture) {
                GuestPtr<TextureBlock> t(texture);
                words[1] = uint32_t(t->format);
                // Each side is stored less one in 16 bits: 1280x720 gives 0x02CF04FF.
                words[2] = (uint32_t(t->width) - 1) | ((uint32_t(t->height) - 1) << 16);
                // Release consults this set to flag a texture that goes away in a frame that bound
                // it.
                d->textures_bound_this_frame.insert(texture);
            } else {
                words[1] = 0u;
                words[2] = 0u;
            }
            // One bit for each stage, added to those already waiting: stage 3 sets 0x8.
            block->fetch_dirty = uint32_t(block->fetch_dirty) | (1u << stage);
        }
    }
    R().Append(std::move(c));
}

namespace {
// Says where a field sits in a stage's fetch constant: the word, its lowest bit, and the mask
// before shifting, which is also the largest value allowed.
struct FetchBits {
    uint32_t word, shift, mask;
};
// Indexed by the value of FetchField, so the rows must stay in the order of that enum. The first
// row is bits 0 to 2 of word 3, the last is bits 12 to 15 of word 4.
constexpr FetchBits kFetchBits[kFetchFieldCount] = {
    {3, 0, 7}, {3, 3, 7}, {3, 6, 7}, {4, 0, 7}, {4, 3, 7}, {4, 6, 7}, {4, 12, 15},
};
}  // namespace

void EditFetchField(Guest& g, uint32_t device, uint32_t stage, FetchField field, uint32_t value) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kEditFetch, device, {stage, uint32_t(field), value});
    if (DeviceState* d = DeviceOf(device, c)) {
        const uint32_t f = uint32_t(field);
        // A value too large for its mask would spill into the neighbouring field, so it is refused
        // and not cut down.
        if (stage >= kTextureStages || f >= kFetchFieldCount || value > kFetchBits[f].mask) {
            c.flags |= kFlagBadArgument;
        } else {
            const FetchBits& bits = kFetchBits[f];
            GuestPtr<DeviceBlock> block(device);
            auto& word = block->fetch_constants[stage][bits.word];
            // Clears the field and then sets it, leaving the rest of the word alone. Value 5 in
            // the second field clears 0x38 and sets 0x28.
            word = (uint32_t(word) & ~(bits.mask << bits.shift)) | (value << bits.shift);
            block->fetch_dirty = uint32_t(block->fetch_dirty) | (1u << stage);
            d->stages[stage].fetch[f] = value;
        }
    }
    R().Append(std::move(c));
}

uint32_t FetchFieldValue(Guest&, uint32_t device, uint32_t stage, FetchField field) {
    auto lock = R().Lock();
    const uint32_t f = uint32_t(field);
    if (!R().FindObject(device, ObjectKind::kDevice) || stage >= kTextureStages || f >= kFetchFieldCount)
        return 0;
    // Decodes the guest block and not the shadow, so a change made directly to the word in guest
    // memory shows up here.
    const FetchBits& bits = kFetchBits[f];
    return (uint32_t(GuestPtr<DeviceBlock>(device)->fetch_constants[stage][bits.word]) >> bits.shift) &
           bits.mask;
}

void SetVertexShaderConstantF(Guest& g, uint32_t device, uint32_t start, uint32_t data, uint32_t count,
                              uint64_t dirty_mask) {
    SetConstants(g, Op::kSetVertexShaderConstants, device, start, data, count, dirty_mask);
}

void SetPixelShaderConstantF(Guest& g, uint32_t device, uint32_t start, uint32_t data, uint32_t count,
                             uint64_t dirty_mask) {
    SetConstants(g, Op::kSetPixelShaderConstants, device, start, data, count, dirty_mask);
}

namespace {
// Binds an object of `kind` (0 unbinds) into a shadow field.
void Bind(Guest& g, Op op, uint32_t device, uint32_t object, ObjectKind kind, uint32_t DeviceState::*field) {
    auto lock = R().Lock();
    Command c = Make(g, op, device, {object});
    if (DeviceState* d = DeviceOf(device, c)) {
        // The pointer to member lets one body serve the two shader setters, the declaration and
        // the indices. An object of the wrong kind leaves the earlier binding in place.
        if (!object || IsObject(object, kind, c)) d->*field = object;
    }
    R().Append(std::move(c));
}
}  // namespace

void SetVertexShader(Guest& g, uint32_t device, uint32_t shader) {
    Bind(g, Op::kSetVertexShader, device, shader, ObjectKind::kVertexShader, &DeviceState::vertex_shader);
}

void SetPixelShader(Guest& g, uint32_t device, uint32_t shader) {
    Bind(g, Op::kSetPixelShader, device, shader, ObjectKind::kPixelShader, &DeviceState::pixel_shader);
}

void SetVertexDeclaration(Guest& g, uint32_t device, uint32_t declaration) {
    Bind(g, Op::kSetVertexDeclaration, device, declaration, ObjectKind::kVertexDeclaration,
         &DeviceState::declaration);
}

void SetIndices(Guest& g, uint32_t device, uint32_t index_buffer) {
    Bind(g, Op::kSetIndices, device, index_buffer, ObjectKind::kIndexBuffer, &DeviceState::indices);
}

void SetStreamSource(Guest& g, uint32_t device, uint32_t stream, uint32_t buffer, uint32_t offset,
                     uint32_t stride) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kSetStreamSource, device, {stream, buffer, offset, stride});
    if (DeviceState* d = DeviceOf(device, c)) {
        if (stream >= kVertexStreams) {
            c.flags |= kFlagBadArgument;
        } else if (!buffer || IsObject(buffer, ObjectKind::kVertexBuffer, c)) {
            // The three values are replaced together. Offset and stride are not checked here; a
            // buffer draw tests them against the length of the buffer it finds.
            d->streams[stream] = {buffer, offset, stride};
        }
    }
    R().Append(std::move(c));
}

// Draws and clears ------------------------------------------------------------------------

void DrawPrimitiveUP(Guest& g, uint32_t device, uint32_t primitive, uint32_t vertex_count, uint32_t data,
                     uint32_t stride) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kDrawPrimitiveUP, device, {primitive, vertex_count, data, stride});
    if (DeviceState* d = DeviceOf(device, c)) {
        CheckOwner(*d, c);
        // Multiplied in 64 bits, where two 32-bit factors cannot overflow, so the size limit sees
        // the true product.
        const uint64_t bytes = uint64_t(vertex_count) * stride;
        // Null data is allowed when the draw has no bytes to read.
        if (bytes > kMaxDrawBytes || (bytes && !data)) {
            c.flags |= kFlagBadArgument;
        } else {
            const uint8_t* p = GuestToHost(data);
            c.vertex_bytes = std::span<const uint8_t>(p, bytes);
            c.stride = stride;
            c.elements = ElementsOf(d->declaration);
            CaptureDraw(*d, c);
        }
    }
    R().Append(std::move(c));
}

void PreDraw(Guest& g, uint32_t device, uint32_t argument) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kPreDraw, device, {argument});
    // Looked up only for the flag and the warning an unknown device brings.
    DeviceOf(device, c);
    R().Append(std::move(c));
}

void DrawIndexedPrimitive(Guest& g, uint32_t device, uint32_t primitive, uint32_t base_vertex,
                          uint32_t first_index, uint32_t index_count) {
    auto lock = R().Lock();
    Command c =
        Make(g, Op::kDrawIndexedPrimitive, device, {primitive, base_vertex, first_index, index_count});
    if (DeviceState* d = DeviceOf(device, c)) {
        CheckOwner(*d, c);
        c.elements = ElementsOf(d->declaration);
        if (!R().FindObject(d->indices, ObjectKind::kIndexBuffer)) {
            c.flags |= kFlagBadObject;
        } else {
            GuestPtr<BufferBlock> ib(d->indices);
            const uint32_t size = uint32_t(ib->format) == kIndexFormat32 ? 4 : 2;
            // The end of the index range is tested in 64 bits and before any index is read. First
            // index 6 with 3 indices of 2 bytes needs 18 bytes.
            if ((uint64_t(first_index) + index_count) * size > ib->length) {
                c.flags |= kFlagBadArgument;
            } else if (index_count) {
                auto index_at = [&](uint32_t i) -> uint32_t {
                    const uint32_t at = ib->data + (first_index + i) * size;
                    return size == 4 ? Load32(at) : Load16(at);
                };
                // The vertices the indices reach, copied from the lowest; the
                // indices then count from it.
                uint32_t low = UINT32_MAX, high = 0;
                // Finds the range the indices reach. Indices 12, 10 and 11 give low 10 and high
                // 12, so three vertices are taken from base_vertex + 10 and the stored indices
                // become 2, 0 and 1.
                for (uint32_t i = 0; i < index_count; ++i) {
                    const uint32_t index = index_at(i);
                    low = std::min(low, index);
                    high = std::max(high, index);
                }
                // `high` is widened before 1 is added, since a range from 0 to 0xFFFFFFFF would
                // wrap to a count of 0 in 32 bits.
                CopyStreamVertices(*d, uint64_t(base_vertex) + low, uint64_t(high) - low + 1, c);
                c.indices = tern::ui::SharedArray<uint32_t>::Filled(index_count, [&](uint32_t* out) {
                    for (uint32_t i = 0; i < index_count; ++i) out[i] = index_at(i) - low;
                });
                // Empty bytes mean that CopyStreamVertices refused the range and flagged the
                // command, which is then recorded without being captured.
                if (!c.vertex_bytes.empty()) CaptureDraw(*d, c);
            }
        }
    }
    R().Append(std::move(c));
}

void DrawPrimitive(Guest& g, uint32_t device, uint32_t primitive, uint32_t first_vertex,
                   uint32_t vertex_count) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kDrawPrimitive, device, {primitive, first_vertex, vertex_count});
    if (DeviceState* d = DeviceOf(device, c)) {
        CheckOwner(*d, c);
        c.elements = ElementsOf(d->declaration);
        // Skipped for an empty draw, which is therefore not flagged when no vertex buffer is
        // bound.
        if (vertex_count) CopyStreamVertices(*d, first_vertex, vertex_count, c);
        if (!c.vertex_bytes.empty()) CaptureDraw(*d, c);
    }
    R().Append(std::move(c));
}

void Clear(Guest& g, uint32_t device, uint32_t rect_count, uint32_t rects, uint32_t flags, uint32_t color,
           float depth, uint32_t stencil) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kClear, device, {rect_count, rects, flags, color, Bits(depth), stencil});
    if (DeviceState* d = DeviceOf(device, c)) {
        CheckOwner(*d, c);
        for (uint32_t i = 0; i < kRenderTargetSlots; ++i) {
            const uint32_t surface = d->render_targets[i];
            // Bit i of the flags selects render target i, so 0x5 clears targets 0 and 2. A
            // selected slot with no live surface is passed over without a flag.
            if ((flags & (1u << i)) && R().FindObject(surface, ObjectKind::kSurface)) {
                GuestPtr<SurfaceBlock>(surface)->color = color;
            }
        }
        if ((flags & kClearDepth) && R().FindObject(d->depth_stencil, ObjectKind::kSurface)) {
            GuestPtr<SurfaceBlock>(d->depth_stencil)->depth = depth;
        }
        CaptureClear(*d, flags, color, depth, stencil, rect_count, rects);
    }
    R().Append(std::move(c));
}

void Resolve(Guest& g, uint32_t device, uint32_t flags, uint32_t source_rect, uint32_t destination,
             uint32_t dest_point, uint32_t level, uint32_t slice, uint32_t clear_values, float depth,
             uint32_t stencil, uint32_t parameters) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kResolve, device,
                     {flags, source_rect, destination, dest_point, level, slice, clear_values, Bits(depth),
                      stencil, parameters});
    ResolveInto(DeviceOf(device, c), destination, c);
    R().Append(std::move(c));
}

void BeginTiling(Guest& g, uint32_t device, uint32_t flags, uint32_t tile_count, uint32_t tile_rects,
                 uint32_t clear_values, float depth, uint32_t stencil) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kBeginTiling, device,
                     {flags, tile_count, tile_rects, clear_values, Bits(depth), stencil});
    if (DeviceState* d = DeviceOf(device, c)) {
        CheckOwner(*d, c);
        // A tiled pass starts on cleared tiles: drawn in one pass, that is a
        // clear of the depth-stencil surface.
        CaptureClear(*d, kClearDepth | kClearStencil, 0, depth, stencil, 0, 0);
    }
    R().Append(std::move(c));
}

uint32_t EndTiling(Guest& g, uint32_t device, uint32_t flags, uint32_t resolve_rects, uint32_t destination,
                   uint32_t clear_values, float depth, uint32_t stencil, uint32_t parameters) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kEndTiling, device,
                     {flags, resolve_rects, destination, clear_values, Bits(depth), stencil, parameters});
    ResolveInto(DeviceOf(device, c), destination, c);
    // The title is told of success even when the command was flagged.
    c.result = kOk;
    R().Append(std::move(c));
    return kOk;
}

// Frame -------------------------------------------------------------------------------------

void GetCommandBufferUsage(Guest& g, uint32_t device, uint32_t out) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kGetCommandBufferUsage, device, {out});
    DeviceState* d = DeviceOf(device, c);
    if (d && out) {
        // Two words: those used since the last kick-off, then the size of the whole buffer.
        // Nothing is written for an unknown device.
        Store32(out, d->commands_since_kick_off * kCommandWords);
        Store32(out + 4, kCommandBufferWords);
    }
    R().Append(std::move(c));
}

void KickOff(Guest& g, uint32_t device, uint32_t flags) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kKickOff, device, {flags});
    DeviceState* d = DeviceOf(device, c);
    if (d) {
        ++d->kick_offs;
        d->commands_since_kick_off = 0;
    }
    R().Append(std::move(c));
    // Released before the guest call below, because guest code run from there may call back into
    // functions that take the lock.
    lock.unlock();
    // After the unlock `d` is only compared with null; the state behind it is not touched.
    if (!d) return;
    GuestPtr<DeviceBlock> block(device);
    // `submitted` goes up before the wait and the progress counter reaches it only afterwards, so
    // in between BlockUntilIdle sees work still outstanding.
    const uint32_t target = uint32_t(block->submitted) + 1;
    block->submitted = target;
    // The ring always has room here; the wait is still made, so a hook placed
    // on it sees every submission.
    CallGuest(g, kRingWaitAddress, device, 0u);
    // The GPU finishes the submission at once.
    Store32(block->progress_counter_ptr, target);
}

void UnbindAll(Guest& g, uint32_t device) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kUnbindAll, device, {});
    if (DeviceState* d = DeviceOf(device, c)) {
        // The first target and the depth surface go back to the device's own surfaces, not to 0.
        // Render states, viewport and shader constants keep their values.
        d->render_targets = {d->default_color_surface, 0, 0, 0};
        d->depth_stencil = d->default_depth_surface;
        d->vertex_shader = d->pixel_shader = d->declaration = d->indices = 0;
        // Only the texture handle is dropped, here and in word 0 of the guest's fetch constants
        // below; the fields set through EditFetchField survive.
        for (StageState& s : d->stages) s.texture = 0;
        d->streams = {};
        GuestPtr<DeviceBlock> block(device);
        for (uint32_t stage = 0; stage < kTextureStages; ++stage) block->fetch_constants[stage][0] = 0u;
    }
    R().Append(std::move(c));
}

void BlockUntilIdle(Guest& g, uint32_t device) {
    auto lock = R().Lock();
    Command c = Make(g, Op::kBlockUntilIdle, device, {});
    // Kept as a bool because the shadow must not be used once the lock is released.
    const bool known = DeviceOf(device, c) != nullptr;
    R().Append(std::move(c));
    lock.unlock();
    if (!known) return;
    GuestPtr<DeviceBlock> block(device);
    // The poll is a guest function that takes the record's address, so the record has to be in
    // guest memory. It lives on the guest stack until this function returns.
    StackBuffer record(g, sizeof(GpuPollRecord));
    GuestPtr<GpuPollRecord> r = record.As<GpuPollRecord>();
    r->device = device;
    r->last_value = Load32(block->progress_counter_ptr);
    r->change_tick = ThreadTick(g);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Waits for the last submission itself; the poll (which a host hook may
    // answer) only says whether the GPU is still at work on it.
    auto reached = [&] {
        // The signed difference stays right when the counters wrap: progress 2 against submitted
        // 0xFFFFFFFF gives 3, which is reached, while 0xFFFFFFFF against 1 gives -2, which is not.
        return int32_t(Load32(block->progress_counter_ptr) - uint32_t(block->submitted)) >= 0;
    };
    // The counter is tested first, so the poll is not called at all when the last submission is
    // done. A poll that returns 0 ends the wait as well.
    while (!reached() && CallGuest<uint32_t>(g, kGpuPollAddress, r.address()) != 0) {
        // Looked at only after a poll that reports work, so at least one poll is made before
        // giving up. The steady clock is not moved by changes of the system time.
        if (std::chrono::steady_clock::now() > deadline) {
            TERN_LOG_WARN(kLog, "BlockUntilIdle: the GPU is still busy after a second; going on");
            return;
        }
        std::this_thread::yield();
    }
}

}  // namespace title::pgl
