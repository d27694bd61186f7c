#pragma once
// A guest world for timed-object files: the game folder in a temporary
// directory, the shared expression evaluator acquired (as the particle
// system's start-up leaves it), particle definitions of the test's names, and
// helpers that parse a file body and read the table back.

#include <string>
#include <vector>

#include "generated/default/effects/timed_object_array.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace test {

class TimedObjectFixture : public GuestFixture {
  protected:
    TimedObjectFixture();
    ~TimedObjectFixture() override;

    // Adds a particle definition named `name` at the next free index.
    int32_t AddParticle(const std::string& name);
    // Writes `body` as the timed-object file and parses it.
    void Parse(const std::string& body);

    int32_t Count();
    int32_t Find(const std::string& name);
    title::TimedObjectDefinitionPtr Definition(const std::string& name);
    title::TrackPtr Track(const std::string& definition, int32_t index);
    // GetKind of every track of the definition, in order.
    std::vector<int32_t> Kinds(const std::string& definition);
    // Reports of one kind whose text holds `part`.
    int CountReports(title::ReportKind kind, const std::string& part);

    TempDir dir_;
    int32_t particles_ = 0;
};

}  // namespace test
