#pragma once
// The per-frame records of the model-carrying render objects, one per bank of
// the object's render slot: the presentation controllers fill them on the
// update thread and the objects' render methods read them on the render
// thread, both through these definitions.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"

namespace title {

// The weighted model's record: a header and as many bone matrices as the
// slot's capacity class holds (12, 32, 64, 96 or 160).
inline constexpr uint32_t kWeightedModelWeights = 32;
template <uint32_t Capacity>
struct WeightedModelFrameOf {
    be<int32_t> matrixCount;  // bone matrices written; 1 to 199 draws
    Matrix44 root;
    be<float> weights[kWeightedModelWeights];
    Matrix44 bones[Capacity];
};
using WeightedModelFrame = WeightedModelFrameOf<12>;
inline constexpr uint32_t kWeightedModelFrameHeaderBytes = 196;
inline constexpr uint32_t kWeightedModelCapacities[5] = {12, 32, 64, 96, 160};
static_assert(offsetof(WeightedModelFrame, bones) == kWeightedModelFrameHeaderBytes);
static_assert(sizeof(WeightedModelFrameOf<12>) == 964);
static_assert(sizeof(WeightedModelFrameOf<32>) == 2244);
static_assert(sizeof(WeightedModelFrameOf<64>) == 4292);
static_assert(sizeof(WeightedModelFrameOf<96>) == 6340);
static_assert(sizeof(WeightedModelFrameOf<160>) == 10436);

inline constexpr uint32_t kDigitDisplayBones = 32;
struct DigitDisplayFrame {
    be<uint32_t> unused[4];
    be<float> side;  // above 0: side 0; below 0: side 1; 0 or NaN keeps it
    Matrix44 bones[kDigitDisplayBones];
    be<float> value;  // the displayed value; the render side writes back what it showed
    uint8_t digitsVisible;
    uint8_t pad[3];
};
static_assert(offsetof(DigitDisplayFrame, bones) == 20);
static_assert(offsetof(DigitDisplayFrame, value) == 2068);
static_assert(sizeof(DigitDisplayFrame) == 2076);

inline constexpr uint32_t kBlendedModelWeights = 4;
inline constexpr uint32_t kBlendedModelBones = 5;
struct BlendedModelFrame {
    Matrix44 root;
    be<float> weights[kBlendedModelWeights];
    Matrix44 bones[kBlendedModelBones];
    be<float> partParameter;  // places the fourth named part
    be<int32_t> clipState;    // the writer's clip state; not drawn
};
static_assert(offsetof(BlendedModelFrame, weights) == 64);
static_assert(offsetof(BlendedModelFrame, bones) == 80);
static_assert(offsetof(BlendedModelFrame, partParameter) == 400);
static_assert(offsetof(BlendedModelFrame, clipState) == 404);
static_assert(sizeof(BlendedModelFrame) == 408);

inline constexpr uint32_t kPosedBones = 108;
struct SceneModelFrame {
    be<float> position[3];
    be<uint32_t> unused;
    be<float> turn;  // added to the base turn angle
    Matrix44 bones[kPosedBones];
    uint8_t valid;  // 0: the record holds no pose
    uint8_t pad[3];
};
static_assert(offsetof(SceneModelFrame, bones) == 20);
static_assert(offsetof(SceneModelFrame, valid) == 6932);
static_assert(sizeof(SceneModelFrame) == 6936);

struct PosedModelFrame {
    be<float> position[3];
    be<uint32_t> unused;
    be<float> heading;  // rotation about the vertical axis
    Matrix44 bones[kPosedBones];
};
static_assert(offsetof(PosedModelFrame, bones) == 20);
static_assert(sizeof(PosedModelFrame) == 6932);

// The arena model's record: two counts, a clock and a small index with four
// further values. Its writer is the match-wide presentation state, whose names
// the fields carry; the arena's draw reads them by position.
struct ArenaModelFrame {
    be<int32_t> sideValues[2];  // values A and B, drawn when above 0
    be<int32_t> count;          // index shown by the glyph part; negative keeps it
    be<int32_t> mode;           // count n of the offset part
    be<float> stat;             // clock in seconds
    be<float> level;            // value of the moved parts
    be<float> secondLevel;      // blink value: above zero blinks
    be<float> phase;            // x offset of the offset part
    be<int32_t> cycleA;         // selector word
    be<int32_t> cycleB;         // strip selector
    uint8_t blink;              // y offset choice while blinking
    uint8_t pad41[3];
};
static_assert(offsetof(ArenaModelFrame, stat) == 16);
static_assert(offsetof(ArenaModelFrame, cycleA) == 32);
static_assert(offsetof(ArenaModelFrame, blink) == 40);
static_assert(sizeof(ArenaModelFrame) == 44);

// The screen filter's record: its on/off state and tint mode, written by the
// status controller (its flag and value), and a byte the filter does not read
// (the status controller's availability).
struct ScreenFilterFrame {
    uint8_t state;  // 1 on, 0 off
    uint8_t pad1[3];
    be<int32_t> tintMode;  // -1, 0 or 1
    uint8_t availability;
    uint8_t pad9[3];
};
static_assert(offsetof(ScreenFilterFrame, tintMode) == 4);
static_assert(offsetof(ScreenFilterFrame, availability) == 8);
static_assert(sizeof(ScreenFilterFrame) == 12);

// The player figure's record, written by the figure's presentation controller.
inline constexpr uint32_t kPlayerFigureBones = 130;
struct PlayerFigureFrame {
    be<float> position[4];     // x, y, z; the fourth goes with them to the icon draw unread
    be<float> heading;         // about the vertical axis, radians
    be<int32_t> controlIndex;  // only its sign is read; negative: none
    uint8_t markerPart;        // 1 shows the body's marker part; also enables the label
    uint8_t pad25[3];
    Matrix44 bones[kPlayerFigureBones];  // local matrices in bone order
    be<float> sharedValue;               // the figure's shared stats value; the draw does not read it
    be<float> one;                       // always 1.0
    uint8_t renderFlag;                  // copied from the figure's record
    uint8_t pad8357[3];
    be<uint32_t> markerKind;  // 0: no off-screen marker; 1 to 4 its texture
};
static_assert(offsetof(PlayerFigureFrame, markerPart) == 24);
static_assert(offsetof(PlayerFigureFrame, bones) == 28);
static_assert(offsetof(PlayerFigureFrame, markerKind) == 8360);
static_assert(sizeof(PlayerFigureFrame) == 8364);

// The composite scene's record: up to 32 entries, each a kind (low 16 bits)
// and a signed number (high 16 bits), 0 for none; per entry the handle of the
// slot its child reads; and one value handed to kind-6 children.
inline constexpr uint32_t kCompositeEntryCount = 32;
struct CompositeSceneFrame {
    be<uint32_t> entries[kCompositeEntryCount];
    be<uint32_t> parameters[kCompositeEntryCount];
    be<int32_t> extraValue;
};
static_assert(offsetof(CompositeSceneFrame, parameters) == 128);
static_assert(sizeof(CompositeSceneFrame) == 260);

// The impostor grid's record: per model, up to 40 bone matrices.
inline constexpr uint32_t kImpostorModelCount = 8;
inline constexpr uint32_t kImpostorBones = 40;
struct ImpostorGridFrame {
    Matrix44 bones[kImpostorModelCount][kImpostorBones];
};
static_assert(sizeof(ImpostorGridFrame) == 20480);

}  // namespace title
