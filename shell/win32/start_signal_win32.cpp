// The start signal another program waits for when this one runs under a ".tmp" name.
#include "shell/win32/program_win32.h"

namespace quorvel {

void SendStartSignal() {}

}  // namespace quorvel
