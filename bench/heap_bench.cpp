// Guest heap against host heap: the same pattern of allocation sizes, allocated into a ring of
// live blocks and freed when the ring wraps, once with host malloc/free and once with the guest
// heap (unchecked and in checking mode). Compare the items-per-second figures.
//
// Each allocator first runs the whole size pattern once untimed, so that every one is measured
// warm, in the steady state of the ring; host malloc runs with the process's fixed settings
// (host_allocator_settings.cpp), so its figure does not depend on the benchmarks before it. All
// run with a second host thread alive (idle_host_thread.h): the game is never single-threaded,
// and glibc drops its atomic operations while a process is.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/guest_heap.h>

#include "allocation_sizes.h"
#include "idle_host_thread.h"

namespace {

constexpr size_t kRing = 256;
constexpr size_t kPattern = tavo::bench::kSizePatternLength;
// Timed steps, fixed so that every repetition runs the same sequence: with a count chosen from
// timing, glibc's free lists end a repetition in one of several states, and its figure moves by
// half from one run to the next.
constexpr int64_t kSteps = 4096 * kPattern;
constexpr int64_t kCheckingSteps = 256 * kPattern;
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

// The ring: each step frees the oldest block and allocates the next size of the pattern in its
// place (release frees one block). Runs the pattern once untimed, then the timed loop.
template <typename Block, typename Release, typename Step>
void RunRing(benchmark::State& state, Release release, Step step) {
  tavo::bench::IdleHostThread second;
  if (!second.Effective()) return state.SkipWithError("the process still counts as one thread");
  const std::vector<uint32_t>& sizes = Sizes();
  std::vector<Block> ring(kRing, Block{});
  for (size_t i = 0; i < kPattern; ++i)
    step(ring[i % kRing], sizes[i]);
  size_t i = 0;
  for (auto _ : state) {
    Block& slot = ring[i % kRing];
    step(slot, sizes[i % kPattern]);
    benchmark::DoNotOptimize(slot);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  for (Block& slot : ring)
    release(slot);
}

void BM_HostMallocFree(benchmark::State& state) {
  if (!tavo::bench::HostAllocatorSettled()) return state.SkipWithError("host malloc not settled");
  const auto release = [](void* block) { std::free(block); };
  RunRing<void*>(state, release, [&](void*& slot, uint32_t size) {
    release(slot);
    slot = std::malloc(size);
  });
}
BENCHMARK(BM_HostMallocFree)->Iterations(kSteps);

void GuestMallocFree(benchmark::State& state, bool checking) {
  BenchHeap bench(checking);
  vdk::heap::GuestHeap* heap = bench.heap();
  if (heap == nullptr) return state.SkipWithError("no guest heap");
  const auto release = [heap](uint32_t block) { heap->Free(block); };
  RunRing<uint32_t>(state, release, [&](uint32_t& slot, uint32_t size) {
    release(slot);
    slot = heap->Allocate(size);
  });
}

void BM_GuestMallocFree(benchmark::State& state) {
  GuestMallocFree(state, false);
}
BENCHMARK(BM_GuestMallocFree)->Iterations(kSteps);

void BM_GuestMallocFreeChecking(benchmark::State& state) {
  GuestMallocFree(state, true);
}
BENCHMARK(BM_GuestMallocFreeChecking)->Iterations(kCheckingSteps);

}  // namespace
