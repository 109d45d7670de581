#include "skin/win32/outside_functions_win32.h"

namespace quorvel {

void ReleaseOutsideLibraries() {}

}  // namespace quorvel
