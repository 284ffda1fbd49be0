// The engine memory manager's allocators against baselines in the same run:
// - linear-pool and free-list churn with a realistic size mix, on guest memory (the engine's
//   algorithm on big-endian records), against host malloc/free and against the same algorithm on
//   native-endian host memory (what the big-endian guest layout costs), each pair timed
//   alternately in one run ("ratio": guest over baseline). The pool routines take the
//   heap lock (a console critical section) once per allocation and once per free, so the fair
//   native baseline ("...NativePoolLocked") takes a console critical section of its own the same
//   number of times; "...NativePool" is the bare algorithm without a lock;
// - EngineAlloc called directly, through its adapter on the registers, and through the function
//   table by address.
// Compare the EngineAlloc routes' time per iteration.
//
// Built when the benchmark program links the recompiled game (its headers are then reachable).
#if __has_include("engine/memory/memory_api.h")

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "allocation_sizes.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"
#include "guest_pair_bench.h"
#include "script/errors/errors_api.h"

namespace {

namespace memory = tavo::engine::memory;

constexpr size_t kRing = 256;
constexpr size_t kPattern = tavo::bench::kSizePatternLength;
constexpr uint32_t kPoolBytes = 8u << 20;
constexpr uint8_t kBenchHeap = 3;
constexpr uint8_t kBenchSlot = 1;

const std::vector<uint32_t>& Sizes() {
  static const std::vector<uint32_t> sizes = tavo::bench::AllocationSizeMix(7, 0x1000, 0x4000);
  return sizes;
}

// Guest memory with the image region, the function table filled from the registry, a process
// heap and a bound guest thread; the heap manager and the engine memory set up as at start-up.
class EngineEnvironment {
 public:
  EngineEnvironment() {
    *memory::kHeapModule = tavo::script::errors::kUnregisteredModule;
    *memory::kEngineModule = tavo::script::errors::kUnregisteredModule;
    *memory::kHeapModule = tavo::script::errors::kInitErrorRecords();
    memory::kInitHeapManager(10);
    memory::kInitEngineMemory();
    memory::kSetupChannel0(0x200000);
    memory::kSelectChannelPair0();
    memory::kSetupChannel1(kPoolBytes);
    memory::MuteExhaustionReports();
  }
  ~EngineEnvironment() { memory::ShutdownHeapManager(); }
  EngineEnvironment(const EngineEnvironment&) = delete;
  EngineEnvironment& operator=(const EngineEnvironment&) = delete;

  // A pool of its own in the bench slot.
  void MakePool(uint8_t flags) {
    memory::CreateHeap(kBenchHeap, 1);
    memory::CreatePool(0, kBenchHeap, memory::HeapRecords(kBenchHeap), kPoolBytes, 4, flags);
    memory::SetAllocSlot(kBenchHeap, 0, kBenchSlot);
  }
  void ResetPool() { memory::ResetPool(0, kBenchHeap, memory::HeapRecords(kBenchHeap)); }
  vdk::PPCContext& ctx() const { return guest_.ctx(); }
  uint8_t* base() const { return guest_.base(); }

 private:
  tavo::bench::GuestBenchEnvironment guest_{128};
};

// ---- The same algorithms on native-endian host memory ----------------------------------------

// No lock: the bare algorithm.
struct NoLock {
  struct Scope {
    explicit Scope(NoLock&) {}
  };
};

// A console critical section of its own, entered and left once per operation as the pool
// routines take the heap lock (the record lives in guest memory: the environment must exist).
class SectionLock {
 public:
  SectionLock() : record_(vdk::crt::Malloc(sizeof(vdk::kernel::CriticalSectionRecord))) {
    vdk::kernel::InitializeCriticalSection(record_);
  }
  ~SectionLock() { vdk::crt::Free(record_); }
  SectionLock(const SectionLock&) = delete;
  SectionLock& operator=(const SectionLock&) = delete;
  class Scope {
   public:
    explicit Scope(SectionLock& lock) : record_(lock.record_) {
      vdk::kernel::EnterCriticalSection(record_);
    }
    ~Scope() { vdk::kernel::LeaveCriticalSection(record_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    uint32_t record_;
  };

 private:
  uint32_t record_;
};

constexpr uint8_t kGuard[4] = {0xE1, 0x23, 0x45, 0x6E};

// A linear pool with the guard check: bump, check the guard before, write it after.
template <typename Lock>
class NativeLinearPool {
 public:
  NativeLinearPool() : bytes_(kPoolBytes + 4) { Reset(); }
  void Reset() {
    top_ = 3;
    WriteGuard();
  }
  uint8_t* Alloc(uint32_t size) {
    typename Lock::Scope scope(lock_);
    const uint64_t rounded = (uint64_t{size} + 3) & ~uint64_t{3};
    const uint32_t last = static_cast<uint32_t>(bytes_.size() - 1);
    const uint32_t room = last - top_;
    if (rounded > room) return nullptr;
    if (room >= 4 && std::memcmp(&bytes_[top_ + 1], kGuard, 4) != 0) std::abort();
    uint8_t* block = &bytes_[top_ + 1];
    top_ += static_cast<uint32_t>(rounded);
    WriteGuard();
    return block;
  }

 private:
  void WriteGuard() {
    if (bytes_.size() - 1 - top_ >= 4) std::memcpy(&bytes_[top_ + 1], kGuard, 4);
  }
  Lock lock_;
  std::vector<uint8_t> bytes_;
  uint32_t top_ = 0;
};

// A free-list pool of 32-bit words: address-ordered first fit, split at 4 words, merge on free.
template <typename Lock>
class NativeFreeListPool {
 public:
  NativeFreeListPool() : words_(kPoolBytes / 4) {
    words_[0] = static_cast<uint32_t>(words_.size());
    words_[1] = kNone;
    first_ = 0;
  }
  uint32_t Alloc(uint32_t size) {  // the word index of the data, kNone when none
    typename Lock::Scope scope(lock_);
    const uint32_t need = (size + 3) / 4 + 1;
    uint32_t prev = kNone;
    for (uint32_t chunk = first_; chunk != kNone; prev = chunk, chunk = words_[chunk + 1]) {
      if (words_[chunk] < need) continue;
      const uint32_t rem = words_[chunk] - need;
      if (rem < 4) {
        Link(prev, words_[chunk + 1]);
      } else {
        words_[chunk + need] = rem;
        words_[chunk + need + 1] = words_[chunk + 1];
        Link(prev, chunk + need);
        words_[chunk] = need;
      }
      return chunk + 1;
    }
    return kNone;
  }
  void Free(uint32_t data) {
    typename Lock::Scope scope(lock_);
    const uint32_t chunk = data - 1;
    uint32_t prev = kNone;
    uint32_t next = first_;
    while (next != kNone && next < chunk) {
      prev = next;
      next = words_[next + 1];
    }
    if (next != kNone && chunk + words_[chunk] == next) {
      words_[chunk] += words_[next];
      words_[chunk + 1] = words_[next + 1];
    } else {
      words_[chunk + 1] = next;
    }
    if (prev == kNone) {
      first_ = chunk;
    } else if (prev + words_[prev] == chunk) {
      words_[prev] += words_[chunk];
      words_[prev + 1] = words_[chunk + 1];
    } else {
      words_[prev + 1] = chunk;
    }
  }
  static constexpr uint32_t kNone = 0xFFFFFFFF;

 private:
  void Link(uint32_t prev, uint32_t value) { (prev == kNone ? first_ : words_[prev + 1]) = value; }
  Lock lock_;
  std::vector<uint32_t> words_;
  uint32_t first_;
};

// ---- The churns: each runs steps allocations (and frees) of the size pattern on its allocator --

// The steps a churn ran and the allocations that gave a block.
struct ChurnTally {
  size_t steps = 0, granted = 0;
  bool operator==(const ChurnTally&) const = default;
};

// Linear-pool churn: allocations until the pool is full, then a reset.
class LinearGuestChurn {
 public:
  explicit LinearGuestChurn(EngineEnvironment& env) : env_(env) {
    env.MakePool(memory::kPoolLinear | memory::kPoolGuardCheck | memory::kPoolKeep);
  }
  void Run(size_t steps) {
    for (size_t n = 0; n < steps; ++n) {
      uint32_t block = memory::SlotAlloc(Sizes()[i_++ % kPattern], kBenchSlot);
      if (block == 0) {
        env_.ResetPool();
        block = memory::SlotAlloc(Sizes()[i_ % kPattern], kBenchSlot);
      }
      if (block != 0) ++granted_;
      benchmark::DoNotOptimize(block);
    }
  }

  ChurnTally tally() const { return {i_, granted_}; }

 private:
  EngineEnvironment& env_;
  size_t i_ = 0;
  size_t granted_ = 0;
};

template <typename Lock>
class LinearNativeChurn {
 public:
  explicit LinearNativeChurn(EngineEnvironment&) {}
  void Run(size_t steps) {
    for (size_t n = 0; n < steps; ++n) {
      uint8_t* block = pool_.Alloc(Sizes()[i_++ % kPattern]);
      if (block == nullptr) {
        pool_.Reset();
        block = pool_.Alloc(Sizes()[i_ % kPattern]);
      }
      if (block != nullptr) ++granted_;
      benchmark::DoNotOptimize(block);
    }
  }

  ChurnTally tally() const { return {i_, granted_}; }

 private:
  NativeLinearPool<Lock> pool_;
  size_t i_ = 0;
  size_t granted_ = 0;
};

// Host malloc for the same sizes, every block freed when the ring comes round (a linear pool's
// blocks all go at its reset; malloc has no such release). The free-list churns' baseline too.
class HostMallocChurn {
 public:
  explicit HostMallocChurn(EngineEnvironment&) : ring_(kRing, nullptr) {}
  ~HostMallocChurn() {
    for (void* p : ring_)
      std::free(p);
  }
  HostMallocChurn(const HostMallocChurn&) = delete;
  HostMallocChurn& operator=(const HostMallocChurn&) = delete;
  void Run(size_t steps) {
    for (size_t n = 0; n < steps; ++n) {
      void*& slot = ring_[i_ % kRing];
      std::free(slot);
      slot = std::malloc(Sizes()[i_++ % kPattern]);
      if (slot != nullptr) ++granted_;
      benchmark::DoNotOptimize(slot);
    }
  }

  ChurnTally tally() const { return {i_, granted_}; }

 private:
  std::vector<void*> ring_;
  size_t i_ = 0;
  size_t granted_ = 0;
};

// Free-list churn: a ring of live blocks, the oldest freed before each allocation.
class FreeListGuestChurn {
 public:
  explicit FreeListGuestChurn(EngineEnvironment& env) : ring_(kRing, 0) { env.MakePool(0); }
  void Run(size_t steps) {
    for (size_t n = 0; n < steps; ++n) {
      uint32_t& slot = ring_[i_ % kRing];
      if (slot != 0) memory::SlotFree(slot, kBenchSlot);
      slot = memory::SlotAlloc(Sizes()[i_++ % kPattern], kBenchSlot);
      if (slot != 0) ++granted_;
      benchmark::DoNotOptimize(slot);
    }
  }

  ChurnTally tally() const { return {i_, granted_}; }

 private:
  std::vector<uint32_t> ring_;
  size_t i_ = 0;
  size_t granted_ = 0;
};

template <typename Lock>
class FreeListNativeChurn {
 public:
  using Pool = NativeFreeListPool<Lock>;
  explicit FreeListNativeChurn(EngineEnvironment&) : ring_(kRing, Pool::kNone) {}
  void Run(size_t steps) {
    for (size_t n = 0; n < steps; ++n) {
      uint32_t& slot = ring_[i_ % kRing];
      if (slot != Pool::kNone) pool_.Free(slot);
      slot = pool_.Alloc(Sizes()[i_++ % kPattern]);
      if (slot != Pool::kNone) ++granted_;
      benchmark::DoNotOptimize(slot);
    }
  }

  ChurnTally tally() const { return {i_, granted_}; }

 private:
  Pool pool_;
  std::vector<uint32_t> ring_;
  size_t i_ = 0;
  size_t granted_ = 0;
};

// The guest pool's churn against a baseline's, one pass of the size pattern each per iteration,
// alternately in one run: "ratio" is the guest pool's time per step over the baseline's. The
// two sides' steps and granted allocations are compared after timing.
template <typename Baseline, typename Guest>
void ChurnPair(benchmark::State& state) {
  EngineEnvironment env;  // guest memory and a bound thread (the section lock's record too)
  Baseline baseline(env);
  Guest guest(env);
  tavo::bench::TimeComparedPair(
      state, kPattern, [&] { baseline.Run(kPattern); }, [&] { guest.Run(kPattern); },
      [&] { return guest.tally().granted != 0 && baseline.tally() == guest.tally(); },
      "baseline_ns_per_step", "guest_ns_per_step");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPattern));
}

void BM_LinearChurnGuestVsNativePool(benchmark::State& state) {
  ChurnPair<LinearNativeChurn<NoLock>, LinearGuestChurn>(state);
}
BENCHMARK(BM_LinearChurnGuestVsNativePool);

void BM_LinearChurnGuestVsNativePoolLocked(benchmark::State& state) {
  ChurnPair<LinearNativeChurn<SectionLock>, LinearGuestChurn>(state);
}
BENCHMARK(BM_LinearChurnGuestVsNativePoolLocked);

void BM_LinearChurnGuestVsHostMalloc(benchmark::State& state) {
  ChurnPair<HostMallocChurn, LinearGuestChurn>(state);
}
BENCHMARK(BM_LinearChurnGuestVsHostMalloc);

void BM_FreeListChurnGuestVsNativePool(benchmark::State& state) {
  ChurnPair<FreeListNativeChurn<NoLock>, FreeListGuestChurn>(state);
}
BENCHMARK(BM_FreeListChurnGuestVsNativePool);

void BM_FreeListChurnGuestVsNativePoolLocked(benchmark::State& state) {
  ChurnPair<FreeListNativeChurn<SectionLock>, FreeListGuestChurn>(state);
}
BENCHMARK(BM_FreeListChurnGuestVsNativePoolLocked);

void BM_FreeListChurnGuestVsHostMalloc(benchmark::State& state) {
  ChurnPair<HostMallocChurn, FreeListGuestChurn>(state);
}
BENCHMARK(BM_FreeListChurnGuestVsHostMalloc);

// ---- EngineAlloc by route: each allocation of the second channel freed directly ---------------

template <typename Alloc>
void EngineAllocChurn(benchmark::State& state, Alloc alloc) {
  EngineEnvironment env;
  const std::vector<uint32_t>& sizes = Sizes();
  vdk::guest::StackLocal<vdk::be_u32> cell;
  size_t i = 0;
  for (auto _ : state) {
    *cell = alloc(env, 8 + (sizes[i++ % kPattern] & 0xF8));
    memory::EngineFree(cell.ptr(), 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EngineAllocDirect(benchmark::State& state) {
  EngineAllocChurn(state,
                   [](EngineEnvironment&, uint32_t size) { return memory::EngineAlloc(size, 1); });
}
BENCHMARK(BM_EngineAllocDirect);

void BM_EngineAllocAdapter(benchmark::State& state) {
  const vdk::GuestFunction adapter = vdk::guest::HostFunction<&memory::EngineAlloc>();
  EngineAllocChurn(state, [adapter](EngineEnvironment& env, uint32_t size) {
    vdk::PPCContext& ctx = env.ctx();
    ctx.r3.u64 = size;
    ctx.r4.u64 = 1;
    adapter(ctx, env.base());
    return ctx.r3.u32;
  });
}
BENCHMARK(BM_EngineAllocAdapter);

void BM_EngineAllocThroughTable(benchmark::State& state) {
  EngineAllocChurn(state,
                   [](EngineEnvironment&, uint32_t size) { return memory::kEngineAlloc(size, 1); });
}
BENCHMARK(BM_EngineAllocThroughTable);

}  // namespace

#endif  // the recompiled game's headers are reachable
