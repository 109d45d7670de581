// The system heap behind the program's allocator, supplied by each platform. It is a
// library member of its own so that a test build can link a stand-in that refuses chosen
// requests.
#pragma once

#include <cstddef>

namespace quorvel {

// A block of at least `bytes` bytes (one byte when none are asked for), or null.
void* RequestHeapBlock(std::size_t bytes);
// Gives back a block that RequestHeapBlock returned; null is ignored.
void ReturnHeapBlock(void* block);

}  // namespace quorvel
