#include <cstdlib>

#include "shell/heap.h"

namespace quorvel {

void* RequestHeapBlock(std::size_t bytes) { return std::malloc(bytes > 0 ? bytes : 1); }

void ReturnHeapBlock(void* block) { std::free(block); }

}  // namespace quorvel
