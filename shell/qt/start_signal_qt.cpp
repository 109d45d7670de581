// The start signal another program waits for when this one runs under a ".tmp" name:
// three zero bytes at the start of the POSIX shared-memory object that program created.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "shell/program.h"
#include "shell/start_signal.h"

namespace quorvel {

void SendStartSignal() {
  if (!SendsStartSignal(GetExecutableName())) return;
  // Opened, never created: without the other program there is nobody to signal.
  const int object = shm_open(PosixStartSignalObjectName().c_str(), O_RDWR | O_CLOEXEC, 0);
  if (object < 0) return;
  struct stat status = {};
  if (fstat(object, &status) == 0 && status.st_size > 0) {
    // The whole object, as on Windows; bytes past its end would fault, so a shorter object
    // gets only as many as it holds.
    const auto size = static_cast<std::size_t>(status.st_size);
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, object, 0);
    if (view != MAP_FAILED) {
      std::memcpy(view, kStartSignalBytes.data(), std::min(size, kStartSignalBytes.size()));
      // The view stays mapped until the process ends; only the descriptor is closed.
    }
  }
  close(object);
}

}  // namespace quorvel
