#pragma once
// The particle definition record and the reader handlers of the particle
// definition file: an element of the definition tag opens a definition, and
// attributes set fields of the definition opened last.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/effects/timed_entries.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

constexpr int32_t kMaxParticleDefinitions = 680;
constexpr int32_t kMaxParticles = 2048;

enum ParticleFlag : uint32_t {
    ParticleFlagMove = 0x1,
    ParticleFlagGravity = 0x2,
    ParticleFlagDrag = 0x4,
    ParticleFlagBounce = 0x8,
    ParticleFlagFadeCurve = 0x10,
    ParticleFlagSpawnOnGround = 0x20,
    ParticleFlagSpin = 0x40,
    ParticleFlagFloor = 0x80,
    ParticleFlagViewRelative = 0x100,
};

struct ParticleDefinition {
    GameString name;
    be<uint32_t> flags;
    uint8_t fixedOrientation;
    uint8_t secondBatch;
    uint8_t faceVelocity;
    uint8_t computedTint;
    be<float> lifetime;
    GameString curveTextA;
    GameString curveTextB;
    RangeRecord curveA;
    RangeRecord curveB;
    be<float> extraRate;
    be<float> gravity;
    be<float> drag;
    be<float> bounce;
    be<float> spin;
    be<float> floorHeight;
    GameString linkedName;
    be<int32_t> linkedIndex;
    GameString modelName;
    be<uint32_t> modelNode;
    GameString texturePath;
    be<uint32_t> textureResource;
};
static_assert(sizeof(ParticleDefinition) == 160);
static_assert(offsetof(ParticleDefinition, curveA) == 48);
static_assert(offsetof(ParticleDefinition, linkedName) == 112);
static_assert(offsetof(ParticleDefinition, textureResource) == 156);

using ParticleDefinitionPtr = GuestPtr<ParticleDefinition>;

// Empty strings, constant curves, no model or texture; every other field zero
// so that a field no attribute sets reads as zero, not as heap leftovers.
ParticleDefinitionPtr ConstructParticleDefinition(Guest& g, ParticleDefinitionPtr d);
// Frees the six strings' texts (the shared empty text never).
void DestroyParticleDefinitionBody(Guest& g, ParticleDefinitionPtr d);

void BeginParticleDefinition(Guest& g, GuestPtr<char> element);
void SetParticleDefinitionAttribute(Guest& g, GuestPtr<char> name, GuestPtr<char> value);

// The two handler classes, no field besides the virtual table.
void DestroyParticleFileHandler(Guest& g, GuestPtr<XmlHandler> handler, uint32_t flags);
void OnParticleElement(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> element);
void OnParticleAttribute(Guest& g, GuestPtr<XmlHandler> handler, GuestPtr<char> name, GuestPtr<char> value);

}  // namespace title
