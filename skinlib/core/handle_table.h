// A map from handles (any pointer-sized key but null) to pointers, for the library's
// skinned windows. Open addressing with linear probing, at most half full; removal moves
// the later entries of a run back, so lookups never cross tombstones. Not thread-safe:
// the caller locks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qskin {

class HandleTable {
 public:
  HandleTable() = default;
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // False when the key is null or already there, or when growing needs memory there is not.
  bool insert(const void* key, void* value);
  // The value for the key, or null.
  void* find(const void* key) const;
  // Removes the key if it is there.
  void erase(const void* key);
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    const void* key;
    void* value;
  };
  std::size_t home(const void* key, std::size_t capacity) const;
  bool grow();

  Slot* slots_ = nullptr;
  std::size_t capacity_ = 0;  // zero or a power of two
  std::size_t count_ = 0;
};

}  // namespace qskin
