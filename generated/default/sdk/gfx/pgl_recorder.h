#pragma once
// What the graphics library did: every call logged with its guest thread, its
// decoded arguments and copies of the vertices and constants taken at the call,
// beside a shadow of each device's state. Draws are recorded, not rasterised;
// tests read the log and the shadow, the game only keeps the last calls.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "runtime/ui/guest_draw_list.h"

namespace title::pgl {

enum class Op : uint32_t {
    kCheckMultisample,
    kCreateDevice,
    kAcquireOwnership,
    kReleaseOwnership,
    kAddRef,
    kRelease,
    kCreateTexture,
    kCreateSurface,
    kLockTexture,
    kUnlockTexture,
    kCreateVertexBuffer,
    kCreateIndexBuffer,
    kLockVertexBuffer,
    kUnlockVertexBuffer,
    kLockIndexBuffer,
    kUnlockIndexBuffer,
    kCreateVertexDeclaration,
    kCreateVertexShader,
    kCreatePixelShader,
    kGetConstantTable,
    kSetRenderState,
    kSetViewport,
    kSetRenderTarget,
    kSetDepthStencilSurface,
    kSetTexture,
    kEditFetch,
    kSetVertexShaderConstants,
    kSetPixelShaderConstants,
    kSetVertexShader,
    kSetPixelShader,
    kSetVertexDeclaration,
    kSetStreamSource,
    kSetIndices,
    kDrawPrimitiveUP,
    kPreDraw,
    kDrawIndexedPrimitive,
    kDrawPrimitive,
    kClear,
    kResolve,
    kBeginTiling,
    kEndTiling,
    kGetCommandBufferUsage,
    kKickOff,
    kUnbindAll,
    kBlockUntilIdle,
    kPresent,
};
const char* OpName(Op op);

// Why a call was flagged.
enum CommandFlag : uint32_t {
    kFlagNotOwner = 1u << 0,            // a draw, clear or resolve by a thread that does not own the device
    kFlagConstantsClipped = 1u << 1,    // constants past the register file were dropped
    kFlagReleasedWhileBound = 1u << 2,  // a texture bound in this frame was released
    kFlagBadObject = 1u << 3,           // a handle that is not a live object of the right kind
    kFlagBadArgument = 1u << 4,         // an argument out of range (stage, slot, count)
};

// One element of the vertex declaration a draw used.
struct ElementInfo {
    uint32_t stream;
    uint32_t offset;
    uint32_t type;
    uint32_t usage;
    uint32_t usage_index;
};

struct Command {
    uint64_t sequence = 0;
    Op op{};
    uint32_t thread = 0;  // guest thread that made the call
    uint32_t device = 0;
    std::vector<uint32_t> args;  // decoded arguments in call order (floats as their bits)
    std::vector<float> floats;   // constants copied at the call, four per register
    // Draws: the vertex bytes as the guest held them at the call (big-endian),
    // the stride, the declaration in force and, for indexed draws, the indices.
    // The frame the window draws shares the same bytes and indices.
    tern::ui::SharedArray<uint8_t> vertex_bytes;
    uint32_t stride = 0;
    std::vector<ElementInfo> elements;
    tern::ui::SharedArray<uint32_t> indices;  // into vertex_bytes; empty: vertices in order
    uint32_t result = 0;
    uint32_t flags = 0;
};

// A vertex of a recorded draw, decoded by its declaration.
struct DecodedVertex {
    std::array<float, 4> position{};
    std::array<float, 3> normal{};
    uint32_t color = 0;
    std::array<std::array<float, 2>, 8> texcoord{};
    std::array<float, 3> tangent{};
    std::array<float, 3> binormal{};
    std::array<uint8_t, 4> blend_indices{};
    std::array<float, 4> blend_weights{};
};
// The vertices of a draw command in draw order (indices applied).
std::vector<DecodedVertex> DecodeVertices(const Command& draw);

struct StageState {
    uint32_t texture = 0;
    std::array<uint32_t, kFetchFieldCount> fetch{};
};

struct StreamState {
    uint32_t buffer = 0;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

struct ViewportState {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float min_z = 0.0f, max_z = 1.0f;
};

// The shadow of one device.
struct DeviceState {
    uint32_t device = 0;
    uint32_t owner = 0;
    // From the presentation parameters.
    uint32_t width = 0, height = 0, format = 0, multisample = 0, multisample_quality = 0, depth_format = 0;
    uint32_t default_color_surface = 0, default_depth_surface = 0;
    std::array<uint32_t, kRenderStateCount> render_states{};
    std::array<bool, kRenderStateCount> render_state_set{};
    ViewportState viewport;
    std::array<uint32_t, kRenderTargetSlots> render_targets{};
    uint32_t depth_stencil = 0;
    std::array<StageState, kTextureStages> stages{};
    std::array<std::array<float, 4>, kVertexConstantRegisters> vs_constants{};
    std::array<std::array<float, 4>, kPixelConstantRegisters> ps_constants{};
    uint64_t vs_dirty = 0;  // bit 63 - g: vertex group g (registers 4g..4g+3) written
    uint64_t ps_dirty = 0;  // likewise for the 32 pixel groups
    uint32_t vertex_shader = 0, pixel_shader = 0, declaration = 0, indices = 0;
    std::array<StreamState, kVertexStreams> streams{};
    uint32_t presents = 0;
    uint32_t kick_offs = 0;
    uint32_t commands_since_kick_off = 0;
    uint32_t last_presented = 0;  // texture of the last Present
    std::set<uint32_t> textures_bound_this_frame;
    // Clears, draws and resolves since the last Present, for the window
    // (only while frames are sent somewhere), and the constant files as the
    // last draw saw them (null once written since).
    std::shared_ptr<tern::ui::GuestDrawList> frame_draws;
    size_t frame_draw_bytes = 0;
    std::shared_ptr<const tern::ui::GuestConstants> vs_snapshot, ps_snapshot;
};

struct LiveObject {
    ObjectKind kind{};
    uint32_t id = 0;
    uint32_t address = 0;
    uint32_t references = 1;
    uint32_t data = 0;     // guest block the object owns besides itself (pixels, contents, elements)
    uint32_t version = 0;  // a texture's: rises whenever its pixels may have been written
    std::shared_ptr<const std::string> blob;  // a shader's blob, copied at its creation
    std::string file;  // the game file a shader's blob came from, for the line that refuses it
};

// The process's one recorder.
class Recorder {
  public:
    // Commands kept in the log, and bytes of copies they may hold together; the
    // oldest are dropped past either.
    static constexpr size_t kDefaultLogLimit = 1 << 12;
    static constexpr size_t kLogByteLimit = 32u << 20;

    std::vector<Command> Commands() const;
    size_t Count(Op op) const;
    std::optional<Command> Last(Op op) const;
    // Commands carrying any of the flags.
    std::vector<Command> Flagged(uint32_t flags) const;
    void ClearLog();
    void SetLogLimit(size_t commands);
    // Forgets every command, device and object and restores the log limit: a new
    // guest memory starts over.
    void Reset();

    std::optional<DeviceState> Device(uint32_t device) const;
    std::optional<LiveObject> Object(uint32_t address) const;
    size_t LiveObjects(ObjectKind kind) const;

    // Library side. The lock guards everything below.
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }
    Command& Append(Command command);  // assigns the sequence number
    DeviceState* FindDevice(uint32_t device);
    DeviceState& AddDevice(uint32_t device);
    // The live object at `address` of `kind` (any kind for nullopt) whose guest
    // block still carries its magic and id, or null.
    LiveObject* FindObject(uint32_t address, std::optional<ObjectKind> kind);
    LiveObject& AddObject(ObjectKind kind, uint32_t address, uint32_t data);
    void RemoveObject(uint32_t address);
    template <class F>
    void ForEachDevice(F&& f) {
        for (auto& entry : devices_) f(entry.second);
    }

  private:
    mutable std::mutex mutex_;
    void TrimLog();

    std::deque<Command> log_;
    size_t log_limit_ = kDefaultLogLimit;
    size_t log_bytes_ = 0;
    uint64_t next_sequence_ = 1;
    uint32_t next_id_ = 1;
    std::map<uint32_t, DeviceState> devices_;
    std::map<uint32_t, LiveObject> objects_;  // by guest address
};

Recorder& TheRecorder();

}  // namespace title::pgl
