/*
 * Sets up the guest state that timed-object tests share, then writes, parses and queries
 * definition files through the guest functions. Construction points the game data root at a
 * temporary folder and fills the built-in expression records before it acquires the evaluator.
 * Particles have to be added before Parse, because tracks turn particle names into table indices
 * while the file is read. The query helpers look definitions up by name afresh on each call and
 * hand back guest pointers.
 */
#include "tests/effects/timed_object_fixture.h"

#include "generated/default/core/alloc.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_evaluator.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/effects/particle_definition.h"
#include "generated/default/effects/timed_object_data.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"

namespace test {

using namespace title;

TimedObjectFixture::TimedObjectFixture() {
    xapi::SetDataRoot("game", dir_.path());
    // The built-in functions' records, as the title's static set-up fills them.
    for (uint32_t i = 0; i < kBuiltinExpressionCount; ++i)
        CallGuest(guest(), BuiltinExpressionInitializer(i));
    AcquireExpressionEvaluator(guest());
}

TimedObjectFixture::~TimedObjectFixture() {
    crt::CloseAllFiles();
    xapi::ClearDataRoots();
}

int32_t TimedObjectFixture::AddParticle(const std::string& name) {
    const ParticleDefinitionPtr d(AllocTracked(guest(), sizeof(ParticleDefinition)));
    ConstructParticleDefinition(guest(), d);
    AssignStringChars(guest(), GuestPtr<GameString>(d.address()), GuestPtr<char>(GuestText(name)), -1);
    // The table holds one 4-byte guest address per definition, so index 2 lands at base + 8. The
    // index returned is what a track stores as its particleDefinitionIndex.
    Store32(effects_data::kParticleDefinitionTable + 4 * uint32_t(particles_), d.address());
    return particles_++;
}

void TimedObjectFixture::Parse(const std::string& body) {
    dir_.Write("fx/timedobjects.xml", body);
    ParseTimedObjectArray(guest(), GuestPtr<char>(effects_data::kTimedObjectDefinitionPath));
}

int32_t TimedObjectFixture::Count() { return TheTimedObjectArray()->count; }

int32_t TimedObjectFixture::Find(const std::string& name) {
    return FindTimedObjectDefinition(guest(), GuestPtr<char>(GuestText(name)));
}

TimedObjectDefinitionPtr TimedObjectFixture::Definition(const std::string& name) {
    const int32_t index = Find(name);
    // EXPECT lets the helper go on and return a null pointer after the failure is recorded, so
    // callers test the pointer before reading through it.
    EXPECT_GE(index, 0) << name;
    return index < 0 ? TimedObjectDefinitionPtr() : GetTimedObjectDefinition(guest(), index);
}

TrackPtr TimedObjectFixture::Track(const std::string& definition, int32_t index) {
    const TimedObjectDefinitionPtr d = Definition(definition);
    return d ? GetTrack(guest(), d, index) : TrackPtr();
}

std::vector<int32_t> TimedObjectFixture::Kinds(const std::string& definition) {
    std::vector<int32_t> kinds;
    const TimedObjectDefinitionPtr d = Definition(definition);
    if (!d) return kinds;
    for (int32_t i = 0; i < int32_t(d->trackCount); ++i) kinds.push_back(GetKind(guest(), d->tracks[i]));
    return kinds;
}

int TimedObjectFixture::CountReports(ReportKind kind, const std::string& part) {
    int n = 0;
    // The comparison binds tighter than the addition, so each report adds 0 or 1.
    for (const Report& r : reports()) n += r.kind == kind && r.text.find(part) != std::string::npos;
    return n;
}

}  // namespace test
