// The program's one allocator. Every request is met or the program ends through the
// fatal-error box, so no caller ever sees an empty allocation.
#include <cstddef>
#include <new>

#include "shell/fatal_error.h"
#include "shell/fatal_error_text.h"
#include "shell/heap.h"

namespace quorvel {

void* Allocate(std::size_t bytes) {
  void* block = RequestHeapBlock(bytes);
  if (block == nullptr) ReportFatalError(AllocationFailedMessage(bytes).view(), 0);
  return block;
}

void Release(void* block) { ReturnHeapBlock(block); }

}  // namespace quorvel

void* operator new(std::size_t bytes) { return quorvel::Allocate(bytes); }
void* operator new[](std::size_t bytes) { return quorvel::Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return quorvel::Allocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return quorvel::Allocate(bytes);
}
void operator delete(void* block) noexcept { quorvel::Release(block); }
void operator delete[](void* block) noexcept { quorvel::Release(block); }
void operator delete(void* block, std::size_t) noexcept { quorvel::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { quorvel::Release(block); }

// libjpeg's malloc and free where the build links its own copy of libjpeg (Windows:
// cmake/windows.cmake renames its calls to these), so that the decoder's memory manager
// takes its pools from the one allocator as well.
extern "C" void* quorvel_jpeg_malloc(std::size_t bytes) { return quorvel::Allocate(bytes); }
extern "C" void quorvel_jpeg_free(void* block) { quorvel::Release(block); }
