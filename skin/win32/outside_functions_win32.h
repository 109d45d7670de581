// Functions of outside libraries, bound on their first call.
#pragma once

namespace quorvel {

// Releases every library hold the binding has taken.
void ReleaseOutsideLibraries();

}  // namespace quorvel
