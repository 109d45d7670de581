// The program shell on Windows: start-up in its fixed order, the message loop, the orderly
// end after the window closes, and the one fatal-error path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/text.h"

namespace quorvel {

std::int32_t RunProgram();
void PrepareProcess();

// Copies of the two facts fixed at start-up; an empty Text stands for an absent one.
Text GetRunDirectory();
Text GetExecutableName();
// The run directory's exact path (UTF-16), fixed at start-up with the two above, for the
// file-system work: the ANSI text has "?" for characters the code page cannot hold.
const std::u16string& GetExactRunDirectory();

void LoadStartupWindow(std::uint32_t window_number);
void RunMessageLoop();
void Shutdown();

// Shows the fatal-error box, shuts down and ends the process with exit code -1.
[[noreturn]] void ReportFatalError(std::string_view message, std::int32_t code);

// Called whenever a window of the program has been destroyed: posts the quit request
// once no window is left and the message loop has been entered.
void OnProgramWindowDestroyed();

// The start-up initialiser that signals another program through shared memory.
void SendStartSignal();

}  // namespace quorvel
