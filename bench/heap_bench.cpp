// Guest heap against host heap: the same pattern of allocation sizes, allocated into a ring of
// live blocks and freed when the ring wraps, once with host malloc/free and once with the guest
// heap (unchecked and in checking mode). Compare the items-per-second figures.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "allocation_sizes.h"

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/guest_heap.h>

namespace {

constexpr size_t kRing = 256;
constexpr size_t kPattern = tavo::bench::kSizePatternLength;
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

void BM_HostMallocFree(benchmark::State& state) {
  const std::vector<uint32_t>& sizes = Sizes();
  std::vector<void*> ring(kRing, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    void*& slot = ring[i % kRing];
    std::free(slot);
    slot = std::malloc(sizes[i % kPattern]);
    benchmark::DoNotOptimize(slot);
    ++i;
  }
  for (void* p : ring)
    std::free(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostMallocFree);

void GuestMallocFree(benchmark::State& state, bool checking) {
  BenchHeap bench(checking);
  vdk::heap::GuestHeap* heap = bench.heap();
  if (heap == nullptr) return state.SkipWithError("no guest heap");
  const std::vector<uint32_t>& sizes = Sizes();
  std::vector<uint32_t> ring(kRing, 0);
  size_t i = 0;
  for (auto _ : state) {
    uint32_t& slot = ring[i % kRing];
    heap->Free(slot);
    slot = heap->Allocate(sizes[i % kPattern]);
    benchmark::DoNotOptimize(slot);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GuestMallocFree(benchmark::State& state) {
  GuestMallocFree(state, false);
}
BENCHMARK(BM_GuestMallocFree);

void BM_GuestMallocFreeChecking(benchmark::State& state) {
  GuestMallocFree(state, true);
}
BENCHMARK(BM_GuestMallocFreeChecking);

}  // namespace
