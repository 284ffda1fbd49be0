// A guest address made once per framework generation (state.h): a class's method
// table, a constant text, a process-wide record. Get answers the address made in the current
// generation and makes it when there is none yet: a lock-free read for the usual case, the make
// under a mutex, so threads asking at once make it once. A make that gives 0 (no guest memory,
// logged by the maker) is not kept: the next call tries again.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {

class GenerationAddress {
 public:
  constexpr GenerationAddress() = default;
  GenerationAddress(const GenerationAddress&) = delete;
  GenerationAddress& operator=(const GenerationAddress&) = delete;

  // The address made in the current generation, else make() (kept unless 0).
  template <typename Make>
  uint32_t Get(Make&& make) const {
    const uint32_t generation = FrameworkGeneration();
    if (const uint32_t address = Current(generation); address != 0) [[likely]]
      return address;
    std::lock_guard lock(mutex_);
    if (const uint32_t address = Current(generation); address != 0) return address;
    const uint32_t address = make();
    if (address != 0) {
      built_.store((static_cast<uint64_t>(generation) << 32) | address, std::memory_order_release);
    }
    return address;
  }
  // The address made in the current generation, forgotten (0 when there is none), so that the
  // next Get makes a new one: for an exit step that destroys what it names.
  uint32_t Take() const {
    std::lock_guard lock(mutex_);
    const uint64_t built = built_.exchange(0, std::memory_order_acq_rel);
    return static_cast<uint32_t>(built >> 32) == FrameworkGeneration() ? static_cast<uint32_t>(built)
                                                                       : 0;
  }

 private:
  uint32_t Current(uint32_t generation) const {
    const uint64_t built = built_.load(std::memory_order_acquire);
    return static_cast<uint32_t>(built >> 32) == generation ? static_cast<uint32_t>(built) : 0;
  }

  // The address and the generation it was made in: (generation << 32) | address.
  mutable std::atomic<uint64_t> built_{0};
  mutable std::mutex mutex_;
};

}  // namespace tavo::online::foundation
