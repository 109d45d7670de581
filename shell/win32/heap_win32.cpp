#include "shell/heap.h"

#include <windows.h>

namespace quorvel {

void* RequestHeapBlock(std::size_t bytes) {
  // A zero-byte request still gets a block of its own, as operator new requires.
  return HeapAlloc(GetProcessHeap(), 0, bytes != 0 ? bytes : 1);
}

void ReturnHeapBlock(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace quorvel
