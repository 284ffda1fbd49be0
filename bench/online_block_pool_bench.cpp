// A fixed-block pool's take and give-back against the same algorithm on native-endian host
// memory, ratio in one run: bursts of takes from the 1,024-byte storage pool, then the blocks
// given back in the order they were taken (the chunk's stack, the list walk, the check of every
// block taken, the owner's bounds and the repeated-release check on every give-back), with the
// pool's one chunk kept between bursts.
// - BlockPoolVsHost: the guest pool under its lock (the kernel's critical section) against the
//   host pool under a host mutex.
// - BlockPoolUnlockedVsHost: the guest pool with framework locking disabled against the host pool
//   without a lock.
// Both sides run with a second host thread alive (idle_host_thread.h), warm, on fixed step counts.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "idle_host_thread.h"
#include "online/collections/fixed_block_pools.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;

constexpr uint32_t kBlockSize = 1024;
constexpr uint32_t kBlockCount = 32;
constexpr uint32_t kBurst = 24;
constexpr uint32_t kBursts = 64;
constexpr double kOps = 2.0 * kBurst * kBursts;

// The host pool: the same chunk layout and steps on host memory with native words.
struct HostChunk {
  uint32_t free_count;
  HostChunk* next;
  unsigned char* slots[kBlockCount];
  unsigned char blocks[kBlockCount * kBlockSize];
};

class HostPool {
 public:
  explicit HostPool(bool locking) : locking_(locking) {}
  ~HostPool() {
    while (head_ != nullptr) {
      HostChunk* next = head_->next;
      delete head_;
      head_ = next;
    }
  }

  unsigned char* Take() {
    Guard guard(*this);
    for (HostChunk* chunk = head_; chunk != nullptr; chunk = chunk->next) {
      if (chunk->free_count != 0 && chunk->free_count <= kBlockCount) {
        unsigned char* block = chunk->slots[--chunk->free_count];
        const uintptr_t offset =
            reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(chunk->blocks);
        if (offset < kBlockCount * kBlockSize && offset % kBlockSize == 0) return block;
      }
    }
    auto* fresh = new HostChunk;
    fresh->free_count = kBlockCount;
    fresh->next = head_;
    for (uint32_t i = 0; i < kBlockCount; ++i)
      fresh->slots[i] = fresh->blocks + (kBlockCount - 1 - i) * kBlockSize;
    head_ = fresh;
    return fresh->slots[--fresh->free_count];
  }

  void GiveBack(unsigned char* block) {
    if (block == nullptr) return;
    Guard guard(*this);
    HostChunk* previous = nullptr;
    for (HostChunk* chunk = head_; chunk != nullptr; chunk = chunk->next) {
      const uintptr_t offset =
          reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(chunk->blocks);
      if (chunk->free_count != kBlockCount && offset < kBlockCount * kBlockSize) {
        if (offset % kBlockSize != 0 || OnFreeStack(*chunk, block)) return;
        chunk->slots[chunk->free_count++] = block;
        if (chunk->free_count != kBlockCount) return;
        if (chunk == head_ && chunk->next == nullptr) return;
        if (chunk == head_) {
          head_ = chunk->next;
        } else {
          previous->next = chunk->next;
        }
        delete chunk;
        return;
      }
      previous = chunk;
    }
  }

 private:
  struct Guard {
    explicit Guard(HostPool& pool) : pool_(pool) {
      if (pool_.locking_) pool_.mutex_.lock();
    }
    ~Guard() {
      if (pool_.locking_) pool_.mutex_.unlock();
    }
    HostPool& pool_;
  };

  static bool OnFreeStack(const HostChunk& chunk, const unsigned char* block) {
    bool found = false;
    for (uint32_t i = 0; i < chunk.free_count; ++i)
      found |= chunk.slots[i] == block;
    return found;
  }

  bool locking_;
  HostChunk* head_ = nullptr;
  std::mutex mutex_;
};

// The framework's process-wide state is bound to the guest heap of one benchmark: forgotten
// before and after each.
struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

template <typename Block, typename TakeFn, typename GiveFn>
void Bursts(std::vector<Block>& held, TakeFn take, GiveFn give) {
  for (uint32_t burst = 0; burst < kBursts; ++burst) {
    for (uint32_t i = 0; i < kBurst; ++i)
      held[i] = take();
    benchmark::DoNotOptimize(held.data());
    for (uint32_t i = 0; i < kBurst; ++i)
      give(held[i]);
  }
}

// Distinct blocks a burst held (a refused take leaves a null one).
template <typename Block>
size_t DistinctHeld(std::vector<Block> held) {
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  return static_cast<size_t>(
      std::count_if(held.begin(), held.end(), [](const Block& b) { return b != Block{}; }));
}

void PoolAgainstHost(benchmark::State& state, bool locking) {
  tavo::bench::GuestBenchEnvironment env(64);
  FreshFramework fresh;
  tavo::bench::IdleHostThread second;
  const uint32_t pool = core::FrameworkAllocate(24, core::AllocationCategory::kObject);
  if (!tavo::bench::IdleHostThread::Effective() || pool == 0) {
    state.SkipWithError("no second thread or no guest memory");
    return;
  }
  col::FixedBlockPoolInit(pool);
  HostPool host(locking);
  std::vector<unsigned char*> host_held(kBurst);
  std::vector<uint32_t> guest_held(kBurst);
  if (!locking) core::DisableFrameworkLocking();
  tavo::bench::TimeComparedPair(
      state, kOps,
      [&] {
        Bursts(
            host_held, [&] { return host.Take(); }, [&](unsigned char* b) { host.GiveBack(b); });
      },
      [&] {
        Bursts(
            guest_held, [&] { return col::BlockPoolAlloc1024(pool); },
            [&](uint32_t b) { col::BlockPoolFree1024(pool, b); });
      },
      [&] { return DistinctHeld(host_held) == kBurst && DistinctHeld(guest_held) == kBurst; },
      "host_ns", "guest_ns");
  core::EnableFrameworkLocking();
  col::FixedBlockPoolDestroy(pool);
  core::FrameworkRelease(pool, core::AllocationCategory::kObject);
}

void BlockPoolVsHost(benchmark::State& state) {
  PoolAgainstHost(state, true);
}
BENCHMARK(BlockPoolVsHost)->Iterations(2000);

void BlockPoolUnlockedVsHost(benchmark::State& state) {
  PoolAgainstHost(state, false);
}
BENCHMARK(BlockPoolUnlockedVsHost)->Iterations(2000);

}  // namespace
