// The program shell: start-up in its fixed order, the event loop of the program's only
// thread, the orderly end after the window closes, and the one fatal-error path. The order
// is the same on every platform (startup.cpp); each platform supplies the steps.
#pragma once

#include <cstdint>

#include "shell/fatal_error.h"
#include "shell/text.h"

namespace quorvel {

std::int32_t RunProgram();
void PrepareProcess();

// Copies of the two facts fixed at start-up; an empty Text stands for an absent one.
Text GetRunDirectory();
Text GetExecutableName();

void LoadStartupWindow(std::uint32_t window_number);
void RunMessageLoop();
void Shutdown();

// Called whenever a window of the program has been destroyed: posts the quit request
// once no window is left and the message loop has been entered.
void OnProgramWindowDestroyed();

// The start-up initialiser that signals another program through shared memory.
void SendStartSignal();

}  // namespace quorvel
