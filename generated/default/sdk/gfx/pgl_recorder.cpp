/*
 * Keeps a bounded log of library calls and the tables of live objects and devices, and turns a
 * logged draw's raw bytes into vertices. The query methods take the lock themselves and return
 * copies. Append, TrimLog and the Find, Add and Remove methods take none, so their callers must
 * hold it for the call and for as long as they use a returned pointer or reference. An object
 * counts as live when its table entry agrees with the magic number and id stamped into its guest
 * block.
 */
#include "generated/default/sdk/gfx/pgl_recorder.h"

#include <algorithm>
#include <cstring>

#include "generated/default/keltalvane_pch.h"

namespace title::pgl {

namespace {

float FloatAt(const uint8_t* p) { return LoadBE<float>(p); }

// Counts the payload that varies in size, not the command itself. Append adds this and TrimLog
// subtracts it, so a logged command's payload must keep its size or log_bytes_ drifts.
size_t CopiedBytes(const Command& c) {
    return c.vertex_bytes.size() + 4 * (c.floats.size() + c.indices.size() + c.args.size());
}

// Reads an element only when its type is the one expected for its usage; otherwise the field keeps
// its default. The caller has checked that the element lies within the vertex.
void DecodeElement(const ElementInfo& e, const uint8_t* p, DecodedVertex& v) {
    auto floats = [&](float* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = FloatAt(p + 4 * i);
    };
    const uint32_t index = e.usage_index;
    switch (e.usage) {
        case kUsagePosition:
            // Three-component positions get w = 1, as a point needs for matrix transforms.
            if (e.type == kTypeFloat3) floats(v.position.data(), 3), v.position[3] = 1.0f;
            if (e.type == kTypeFloat4) floats(v.position.data(), 4);
            break;
        case kUsageNormal:
            if (e.type == kTypeFloat3) floats(v.normal.data(), 3);
            break;
        case kUsageColor:
            if (e.type == kTypeColor) v.color = LoadBE<uint32_t>(p);
            break;
        case kUsageTexCoord:
            // Texture coordinate sets beyond those the vertex has room for are dropped.
            if (e.type == kTypeFloat2 && index < v.texcoord.size()) floats(v.texcoord[index].data(), 2);
            break;
        case kUsageTangent:
            if (e.type == kTypeFloat3) floats(v.tangent.data(), 3);
            break;
        case kUsageBinormal:
            if (e.type == kTypeFloat3) floats(v.binormal.data(), 3);
            break;
        case kUsageBlendIndices:
            // Copied byte by byte, in the order guest memory holds them.
            if (e.type == kTypeUByte4) std::memcpy(v.blend_indices.data(), p, 4);
            break;
        case kUsageBlendWeight:
            if (e.type == kTypeFloat4) floats(v.blend_weights.data(), 4);
            break;
        default:
            break;
    }
}

}  // namespace

// Indexed by the value of Op, so the names must follow the enum's order.
const char* OpName(Op op) {
    static constexpr const char* kNames[] = {
        "CheckMultisample",
        "CreateDevice",
        "AcquireOwnership",
        "ReleaseOwnership",
        "AddRef",
        "Release",
        "CreateTexture",
        "CreateSurface",
        "LockTexture",
        "UnlockTexture",
        "CreateVertexBuffer",
        "CreateIndexBuffer",
        "LockVertexBuffer",
        "UnlockVertexBuffer",
        "LockIndexBuffer",
        "UnlockIndexBuffer",
        "CreateVertexDeclaration",
        "CreateVertexShader",
        "CreatePixelShader",
        "GetConstantTable",
        "SetRenderState",
        "SetViewport",
        "SetRenderTarget",
        "SetDepthStencilSurface",
        "SetTexture",
        "EditFetch",
        "SetVertexShaderConstants",
        "SetPixelShaderConstants",
        "SetVertexShader",
        "SetPixelShader",
        "SetVertexDeclaration",
        "SetStreamSource",
        "SetIndices",
        "DrawPrimitiveUP",
        "PreDraw",
        "DrawIndexedPrimitive",
        "DrawPrimitive",
        "Clear",
        "Resolve",
        "BeginTiling",
        "EndTiling",
        "GetCommandBufferUsage",
        "KickOff",
        "UnbindAll",
        "BlockUntilIdle",
        "Present",
    };
    // Compares the number of names only: a new Op needs its name at the same position, not just
    // somewhere in the list.
    static_assert(std::size(kNames) == size_t(Op::kPresent) + 1);
    return kNames[size_t(op)];
}

// Without indices this gives one vertex for each whole stride of copied bytes; with them, one for
// each index in draw order, repeats included.
std::vector<DecodedVertex> DecodeVertices(const Command& draw) {
    std::vector<DecodedVertex> out;
    if (draw.stride == 0) return out;
    // Rounds down: 100 bytes at stride 32 hold 3 vertices, and the last 4 bytes are ignored.
    const size_t available = draw.vertex_bytes.size() / draw.stride;
    auto decode = [&](size_t vertex) {
        DecodedVertex v;
        // An index past the copied bytes yields a default vertex, so that the output still lines
        // up with the indices.
        if (vertex < available) {
            const uint8_t* base = draw.vertex_bytes.data() + vertex * draw.stride;
            for (const ElementInfo& e : draw.elements) {
                // Stream 0 is the one a draw's bytes come from.
                if (e.stream != 0 || e.offset + ElementTypeSize(e.type) > draw.stride) continue;
                DecodeElement(e, base + e.offset, v);
            }
        }
        out.push_back(v);
    };
    if (draw.indices.empty()) {
        for (size_t i = 0; i < available; ++i) decode(i);
    } else {
        for (uint32_t index : draw.indices) decode(index);
    }
    return out;
}

std::vector<Command> Recorder::Commands() const {
    auto lock = Lock();
    return {log_.begin(), log_.end()};
}

size_t Recorder::Count(Op op) const {
    auto lock = Lock();
    return size_t(std::count_if(log_.begin(), log_.end(), [op](const Command& c) { return c.op == op; }));
}

// Searches from the newest end, so the first match is the latest call.
std::optional<Command> Recorder::Last(Op op) const {
    auto lock = Lock();
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        if (it->op == op) return *it;
    }
    return std::nullopt;
}

std::vector<Command> Recorder::Flagged(uint32_t flags) const {
    auto lock = Lock();
    std::vector<Command> out;
    for (const Command& c : log_) {
        // One shared bit is enough for a match; a mask of 0 finds nothing.
        if (c.flags & flags) out.push_back(c);
    }
    return out;
}

void Recorder::ClearLog() {
    auto lock = Lock();
    log_.clear();
    log_bytes_ = 0;
}

// Drops the oldest commands until both the count and the byte limit hold. A single command larger
// than the byte limit is therefore kept on its own.
void Recorder::TrimLog() {
    // The newest command always stays.
    while (log_.size() > 1 && (log_.size() > log_limit_ || log_bytes_ > kLogByteLimit)) {
        // Must precede the pop, while the command can still be measured.
        log_bytes_ -= CopiedBytes(log_.front());
        log_.pop_front();
    }
}

// The id and sequence counters run on, so a block stamped before the reset cannot pass for an
// object added after it.
void Recorder::Reset() {
    auto lock = Lock();
    log_.clear();
    log_bytes_ = 0;
    log_limit_ = kDefaultLogLimit;
    devices_.clear();
    objects_.clear();
}

void Recorder::SetLogLimit(size_t commands) {
    auto lock = Lock();
    // At least 1, in line with TrimLog always keeping the newest command.
    log_limit_ = std::max<size_t>(commands, 1);
    TrimLog();
}

std::optional<DeviceState> Recorder::Device(uint32_t device) const {
    auto lock = Lock();
    auto it = devices_.find(device);
    if (it == devices_.end()) return std::nullopt;
    return it->second;
}

// Answers from the table alone: unlike FindObject, it does not look at the guest block and may
// report an object whose memory was overwritten.
std::optional<LiveObject> Recorder::Object(uint32_t address) const {
    auto lock = Lock();
    auto it = objects_.find(address);
    if (it == objects_.end()) return std::nullopt;
    return it->second;
}

size_t Recorder::LiveObjects(ObjectKind kind) const {
    auto lock = Lock();
    return size_t(std::count_if(objects_.begin(), objects_.end(),
                                [kind](const auto& entry) { return entry.second.kind == kind; }));
}

Command& Recorder::Append(Command command) {
    command.sequence = next_sequence_++;
    if (command.device) {
        // Looked up with find, so that a command naming an unknown device does not create a state
        // for it.
        auto it = devices_.find(command.device);
        if (it != devices_.end()) ++it->second.commands_since_kick_off;
    }
    log_bytes_ += CopiedBytes(command);
    log_.push_back(std::move(command));
    TrimLog();
    // Trimming spares the newest command, so this is the one just added. The reference holds until
    // later trimming or clearing removes it.
    return log_.back();
}

DeviceState* Recorder::FindDevice(uint32_t device) {
    auto it = devices_.find(device);
    // The state alone is not enough: the device's guest block must still carry its stamp.
    if (it == devices_.end() || !FindObject(device, ObjectKind::kDevice)) return nullptr;
    return &it->second;
}

DeviceState& Recorder::AddDevice(uint32_t device) {
    DeviceState& state = devices_[device];
    // An earlier device at the same address may have left a state, which must not carry over.
    state = DeviceState{};
    state.device = device;
    return state;
}

LiveObject* Recorder::FindObject(uint32_t address, std::optional<ObjectKind> kind) {
    if (address == 0) return nullptr;
    auto it = objects_.find(address);
    if (it == objects_.end()) return nullptr;
    LiveObject& o = it->second;
    if (kind && o.kind != *kind) return nullptr;
    // A block from a guest memory that no longer exists, or overwritten by the title.
    if (!tern::memory::CurrentBase()) return nullptr;
    // The magic number catches a block that was overwritten, and the id one that was stamped again
    // for a later object at the same address.
    if (Load32(address) != MagicOf(o.kind) || Load32(address + 4) != o.id) return nullptr;
    return &o;
}

// Registers a block the caller has allocated, with one reference, and overwrites its first eight
// bytes with magic number and id. Other fields may be stored before or after, as long as they lie
// beyond those.
LiveObject& Recorder::AddObject(ObjectKind kind, uint32_t address, uint32_t data) {
    LiveObject& o = objects_[address];
    o = LiveObject{};
    o.kind = kind, o.id = next_id_++, o.address = address, o.references = 1, o.data = data;
    Store32(address, MagicOf(kind));
    Store32(address + 4, o.id);
    if (kind == ObjectKind::kDevice) AddDevice(address);
    return o;
}

// The guest block keeps its stamp, but without a table entry FindObject no longer accepts it.
// Addresses that are not devices simply have nothing to erase in the second table.
void Recorder::RemoveObject(uint32_t address) {
    objects_.erase(address);
    devices_.erase(address);
}

Recorder& TheRecorder() {
    static Recorder* recorder = new Recorder;  // guest threads may still draw during static destruction
    return *recorder;
}

}  // namespace title::pgl
