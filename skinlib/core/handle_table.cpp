#include "handle_table.h"

#include <cstdlib>

namespace qskin {

HandleTable::~HandleTable() { std::free(slots_); }

std::size_t HandleTable::home(const void* key, std::size_t capacity) const {
  // Handles are small, close integers: Fibonacci hashing spreads them over the table.
  const auto k = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
  return static_cast<std::size_t>(k * 2654435761u) & (capacity - 1);
}

bool HandleTable::grow() {
  const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
  auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
  if (slots == nullptr) return false;
  for (std::size_t i = 0; i < capacity_; ++i) {
    if (slots_[i].key == nullptr) continue;
    std::size_t at = home(slots_[i].key, capacity);
    while (slots[at].key != nullptr) at = (at + 1) & (capacity - 1);
    slots[at] = slots_[i];
  }
  std::free(slots_);
  slots_ = slots;
  capacity_ = capacity;
  return true;
}

bool HandleTable::insert(const void* key, void* value) {
  if (key == nullptr || find(key) != nullptr) return false;
  if ((count_ + 1) * 2 > capacity_ && !grow()) return false;
  std::size_t at = home(key, capacity_);
  while (slots_[at].key != nullptr) at = (at + 1) & (capacity_ - 1);
  slots_[at] = Slot{key, value};
  ++count_;
  return true;
}

void* HandleTable::find(const void* key) const {
  if (capacity_ == 0 || key == nullptr) return nullptr;
  for (std::size_t at = home(key, capacity_);; at = (at + 1) & (capacity_ - 1)) {
    if (slots_[at].key == key) return slots_[at].value;
    if (slots_[at].key == nullptr) return nullptr;
  }
}

void HandleTable::erase(const void* key) {
  if (capacity_ == 0 || key == nullptr) return;
  const std::size_t mask = capacity_ - 1;
  std::size_t hole = home(key, capacity_);
  while (slots_[hole].key != key) {
    if (slots_[hole].key == nullptr) return;
    hole = (hole + 1) & mask;
  }
  // Each later entry of the run whose home is not between the hole and itself would be
  // cut off from its home by the hole: it moves into the hole, which moves on.
  for (std::size_t next = (hole + 1) & mask; slots_[next].key != nullptr; next = (next + 1) & mask) {
    const std::size_t h = home(slots_[next].key, capacity_);
    const bool reachable = hole <= next ? (h > hole && h <= next) : (h > hole || h <= next);
    if (reachable) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = Slot{nullptr, nullptr};
  --count_;
}

}  // namespace qskin
