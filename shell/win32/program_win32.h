// The program shell on Windows: the message loop, the exact run directory for the file
// system's wide calls, and the fatal-error box.
#pragma once

#include <string>

#include "shell/program.h"

namespace quorvel {

// The run directory's exact path (UTF-16), fixed at start-up with the two facts of the
// shell, for the file-system work: the ANSI text has "?" for characters the code page
// cannot hold.
const std::u16string& GetExactRunDirectory();

}  // namespace quorvel
