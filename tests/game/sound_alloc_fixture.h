// SoundMemoryTest with counted allocation: a double of the sound allocator that counts live
// blocks and can start refusing after a number of allocations, and sound locks on host mutexes
// that record how many threads are inside at once.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include <vdkruntime/heap/allocation.h>

#include "game/sound_memory_fixture.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::test {

class SoundAllocTest : public SoundMemoryTest {
 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    namespace fw = tavo::sound::framework;
    RegisterDouble(fw::kSoundAlloc, [this](uint32_t size) -> uint32_t {
      if (refuse_after_ == 0) return 0;
      if (refuse_after_ > 0) --refuse_after_;
      ++live_blocks_;
      return vdk::crt::Malloc(size);
    });
    RegisterDouble(fw::kSoundFree, [this](uint32_t block) {
      if (block == 0) return;
      --live_blocks_;
      vdk::crt::Free(block);
    });
    RegisterDouble(fw::kCreateSoundLock, [this]() -> uint32_t {
      ++locks_made_;
      return kLockBase + 16 * locks_made_;
    });
    RegisterDouble(fw::kSoundLockEnter, [this](uint32_t lock) {
      Mutex(lock).lock();
      const int now = ++inside_locks_;
      int seen = most_inside_.load();
      while (now > seen && !most_inside_.compare_exchange_weak(seen, now)) {
      }
      ++lock_enters_;
    });
    RegisterDouble(fw::kSoundLockLeave, [this](uint32_t lock) {
      --inside_locks_;
      Mutex(lock).unlock();
    });
  }

  // The next `count` allocations succeed, every later one returns 0 (-1: never refuse).
  void RefuseAllocationsAfter(int count) { refuse_after_ = count; }

  static constexpr uint32_t kLockBase = 0x82C00000;

  std::atomic<int> live_blocks_{0};
  int refuse_after_ = -1;
  int locks_made_ = 0;
  std::atomic<int> inside_locks_{0};
  std::atomic<int> most_inside_{0};
  std::atomic<int> lock_enters_{0};

 private:
  std::recursive_mutex& Mutex(uint32_t lock) {
    std::lock_guard<std::mutex> guard(mutexes_lock_);
    auto& slot = mutexes_[lock];
    if (!slot) slot = std::make_unique<std::recursive_mutex>();
    return *slot;
  }

  std::mutex mutexes_lock_;
  std::map<uint32_t, std::unique_ptr<std::recursive_mutex>> mutexes_;
};

}  // namespace tavo::test
