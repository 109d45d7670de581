// The start signal another program waits for when this one runs under a ".tmp" name:
// three zero bytes at the start of the shared-memory section that program created.
#include "shell/start_signal.h"

#include "shell/win32/program_win32.h"
#include "skin/win32/outside_functions_win32.h"

namespace quorvel {

namespace {
constexpr std::uint32_t kReadWriteAccess = 6;  // FILE_MAP_WRITE | FILE_MAP_READ
}

void SendStartSignal() {
  if (!SendsStartSignal(GetExecutableName())) return;
  for (const Text& name : StartSignalSectionNames()) {
    const std::uint32_t section =
        CallOutsideFunction(kOpenFileMappingA, {kReadWriteAccess, 0, PointerArgument(name.c_str())});
    if (section == 0) continue;
    const std::uint32_t view = CallOutsideFunction(kMapViewOfFile, {section, kReadWriteAccess, 0, 0, 0});
    if (view != 0) {
      CallOutsideFunction(kRtlMoveMemory, {view, PointerArgument(kStartSignalBytes.data()),
                                           static_cast<std::uint32_t>(kStartSignalBytes.size())});
    }
    // The view stays mapped until the process ends; only the handle is closed.
    CallOutsideFunction(kCloseHandle, {section});
    return;
  }
}

}  // namespace quorvel
