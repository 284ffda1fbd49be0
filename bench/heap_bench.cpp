// Guest heap against host heap: the same pattern of allocation sizes, allocated into a ring of
// live blocks and freed when the ring wraps, with host malloc/free and with the guest heap
// (unchecked and in checking mode), timed alternately in one run: "ratio" is the guest heap's time
// per step over malloc's.
//
// Each allocator first runs the whole size pattern once untimed, so that every one is measured
// warm, in the steady state of the ring; host malloc runs with the process's fixed settings
// (host_allocator_settings.cpp), so its figure does not depend on the benchmarks before it. All
// run with a second host thread alive (idle_host_thread.h): the game is never single-threaded,
// and glibc drops its atomic operations while a process is.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/guest_heap.h>

#include "allocation_sizes.h"
#include "guest_pair_bench.h"
#include "idle_host_thread.h"

namespace {

constexpr size_t kRing = 256;
constexpr size_t kPattern = tavo::bench::kSizePatternLength;
// Timed passes over the size pattern, fixed so that every repetition runs the same sequence: with a
// count chosen from timing, glibc's free lists end a repetition in one of several states, and its
// figure moves by half from one run to the next.
constexpr int64_t kPasses = 4096;
constexpr int64_t kCheckingPasses = 256;
// Clear of the buffers other benchmarks commit in a shared guest memory.
constexpr uint32_t kBenchArena = 0x50000000;
constexpr uint32_t kBenchArenaSize = 64u << 20;

const std::vector<uint32_t>& Sizes() {
  static const std::vector<uint32_t> sizes = tavo::bench::AllocationSizeMix(1, 0x4000, 0x10000);
  return sizes;
}

// A guest heap over the process's guest memory (borrowed when another benchmark keeps one).
class BenchHeap {
 public:
  explicit BenchHeap(bool checking) {
    memory_ = vdk::memory::GuestMemory::Active();
    if (memory_ == nullptr) {
      owned_ = vdk::memory::GuestMemory::Create();
      memory_ = owned_.get();
    }
    if (memory_ != nullptr) {
      heap_ = vdk::heap::GuestHeap::Create(
          *memory_, {.base = kBenchArena, .size = kBenchArenaSize, .checking = checking});
    }
  }
  ~BenchHeap() { heap_.reset(); }
  BenchHeap(const BenchHeap&) = delete;
  BenchHeap& operator=(const BenchHeap&) = delete;

  vdk::heap::GuestHeap* heap() const { return heap_.get(); }

 private:
  std::unique_ptr<vdk::memory::GuestMemory> owned_;
  vdk::memory::GuestMemory* memory_;
  std::unique_ptr<vdk::heap::GuestHeap> heap_;
};

// A ring of live blocks: each step frees the oldest block and allocates the next size of the
// pattern in its place (release frees one block). The pattern runs once untimed at construction.
template <typename Block, typename Release, typename Allocate>
class Ring {
 public:
  Ring(Release release, Allocate allocate)
      : release_(release), allocate_(allocate), ring_(kRing, Block{}) {
    Run(kPattern);
  }
  ~Ring() {
    for (Block& slot : ring_)
      release_(slot);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  void Run(size_t steps) {
    const std::vector<uint32_t>& sizes = Sizes();
    for (size_t n = 0; n < steps; ++n, ++i_) {
      Block& slot = ring_[i_ % kRing];
      release_(slot);
      slot = allocate_(sizes[i_ % kPattern]);
      benchmark::DoNotOptimize(slot);
    }
  }
  // Steps run and blocks the ring holds (a refused allocation leaves its slot empty).
  size_t steps() const { return i_; }
  size_t held() const {
    return static_cast<size_t>(
        std::count_if(ring_.begin(), ring_.end(), [](const Block& b) { return b != Block{}; }));
  }

 private:
  Release release_;
  Allocate allocate_;
  std::vector<Block> ring_;
  size_t i_ = 0;
};

template <typename Block, typename Release, typename Allocate>
Ring<Block, Release, Allocate> MakeRing(Release release, Allocate allocate) {
  return Ring<Block, Release, Allocate>(release, allocate);
}

// Host malloc and the guest heap on rings of their own, one pass of the size pattern each per
// iteration, alternately (TimePair): "ratio" is the guest heap's time per step over malloc's.
void HostAgainstGuest(benchmark::State& state, bool checking) {
  if (!tavo::bench::HostAllocatorSettled()) return state.SkipWithError("host malloc not settled");
  tavo::bench::IdleHostThread second;
  if (!second.Effective()) return state.SkipWithError("the process still counts as one thread");
  BenchHeap bench(checking);
  vdk::heap::GuestHeap* heap = bench.heap();
  if (heap == nullptr) return state.SkipWithError("no guest heap");
  auto host = MakeRing<void*>([](void* block) { std::free(block); },
                              [](uint32_t size) { return std::malloc(size); });
  auto guest = MakeRing<uint32_t>([heap](uint32_t block) { heap->Free(block); },
                                  [heap](uint32_t size) { return heap->Allocate(size); });
  tavo::bench::TimeComparedPair(
      state, kPattern, [&] { host.Run(kPattern); }, [&] { guest.Run(kPattern); },
      [&] { return host.steps() == guest.steps() && host.held() == guest.held(); },
      "malloc_ns_per_step", "guest_ns_per_step");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPattern));
}

void BM_GuestMallocFree(benchmark::State& state) {
  HostAgainstGuest(state, false);
}
BENCHMARK(BM_GuestMallocFree)->Iterations(kPasses);

void BM_GuestMallocFreeChecking(benchmark::State& state) {
  HostAgainstGuest(state, true);
}
BENCHMARK(BM_GuestMallocFreeChecking)->Iterations(kCheckingPasses);

}  // namespace
