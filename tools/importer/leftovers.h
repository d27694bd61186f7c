#pragma once

#include <string>

namespace importer {

// Clears what an import of the same destination left when it was stopped (killed, or
// the machine went down) before it could clean up: its staging folders beside the
// destination ("<dest>.stage-<pid>", ".zip-stage-", ".stfs-stage-", ".old-", alone or
// one inside another's name) and the "*.kel-partial-<pid>" files of a copy inside it.
// Only names whose process is no longer running are touched, so an import still at
// work keeps its own. When no game folder is left (or only an empty one) but an
// ".old-" one is, it is the last whole game folder (a swap stopped between its two
// renames) and is put back.
void RemoveLeftovers(const std::string& destination);

}  // namespace importer
