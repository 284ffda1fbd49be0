// The online framework's allocator against host malloc, ratios in one run: the same pattern of
// sizes (mostly small records, one in 64 large) allocated into a ring of live blocks, each freed
// when the ring wraps.
// - FrameworkVsHost: FrameworkAlloc/FrameworkFree with the process's allocator object (its lock
//   taken for the header and the release) against host malloc/free.
// - FrameworkVsGuestHeap: the same against the guest heap's malloc/free that the framework's
//   blocks come from: the cost of the framework layer itself (header word, lock, hooks test).
// - FrameworkUnlocked: the framework allocator with locking disabled against host malloc.
// Both sides run with a second host thread alive (idle_host_thread.h), warm, on fixed step
// counts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/heap/allocation.h>

#include "allocation_sizes.h"
#include "guest_pair_bench.h"
#include "idle_host_thread.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr size_t kRing = 256;
constexpr double kSteps = static_cast<double>(tavo::bench::kSizePatternLength);

const std::vector<uint32_t>& Sizes() {
  static const std::vector<uint32_t> sizes = tavo::bench::AllocationSizeMix(7, 0x1000, 0x4000);
  return sizes;
}

// The framework's process-wide state is bound to the guest heap of one benchmark: forgotten
// before and after each.
struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

// Blocks a ring holds.
template <typename Block>
size_t Held(const std::array<Block, kRing>& ring) {
  return static_cast<size_t>(
      std::count_if(ring.begin(), ring.end(), [](const Block& b) { return b != Block{}; }));
}

// One pass of the size pattern through a ring of live blocks.
template <typename Block, typename Alloc, typename Free>
void RingPass(std::array<Block, kRing>& ring, size_t& next, Alloc alloc, Free free) {
  for (uint32_t size : Sizes()) {
    if (ring[next] != Block{}) free(ring[next]);
    ring[next] = alloc(size);
    benchmark::DoNotOptimize(ring[next]);
    next = (next + 1) % kRing;
  }
}

struct HostRing {
  std::array<void*, kRing> ring{};
  size_t next = 0;
  void Pass() {
    RingPass(
        ring, next, [](uint32_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
  }
  ~HostRing() {
    for (void* p : ring)
      std::free(p);
  }
};

struct FrameworkRing {
  std::array<uint32_t, kRing> ring{};
  size_t next = 0;
  void Pass() {
    RingPass(
        ring, next,
        [](uint32_t size) {
          return core::FrameworkAlloc(core::CurrentFrameworkAllocator(), size, 0, 0, 7);
        },
        [](uint32_t p) { core::FrameworkFree(core::CurrentFrameworkAllocator(), p, 7); });
  }
  ~FrameworkRing() {
    for (uint32_t p : ring)
      core::FrameworkFree(core::CurrentFrameworkAllocator(), p, 7);
  }
};

struct GuestHeapRing {
  std::array<uint32_t, kRing> ring{};
  size_t next = 0;
  void Pass() {
    RingPass(
        ring, next, [](uint32_t size) { return vdk::crt::Malloc(size); },
        [](uint32_t p) { vdk::crt::Free(p); });
  }
  ~GuestHeapRing() {
    for (uint32_t p : ring)
      vdk::crt::Free(p);
  }
};

// Times the framework ring against a baseline ring, with fresh framework state on the
// benchmark's own guest heap.
template <typename Baseline>
void FrameworkAgainst(benchmark::State& state, const char* baseline_name, bool locking) {
  tavo::bench::GuestBenchEnvironment env(64);
  FreshFramework fresh;
  tavo::bench::IdleHostThread second;
  if (!tavo::bench::IdleHostThread::Effective() || core::CurrentFrameworkAllocator() == 0) {
    state.SkipWithError("no second thread or no framework allocator");
    return;
  }
  Baseline baseline;
  FrameworkRing framework;
  if (!locking) core::DisableFrameworkLocking();
  tavo::bench::TimeComparedPair(
      state, kSteps, [&] { baseline.Pass(); }, [&] { framework.Pass(); },
      [&] {
        return baseline.next == framework.next && Held(baseline.ring) == Held(framework.ring);
      },
      baseline_name, "framework_ns");
  core::EnableFrameworkLocking();
}

void FrameworkVsHost(benchmark::State& state) {
  FrameworkAgainst<HostRing>(state, "host_ns", true);
}
BENCHMARK(FrameworkVsHost)->Iterations(200);

void FrameworkVsGuestHeap(benchmark::State& state) {
  FrameworkAgainst<GuestHeapRing>(state, "guest_heap_ns", true);
}
BENCHMARK(FrameworkVsGuestHeap)->Iterations(200);

void FrameworkUnlockedVsHost(benchmark::State& state) {
  FrameworkAgainst<HostRing>(state, "host_ns", false);
}
BENCHMARK(FrameworkUnlockedVsHost)->Iterations(200);

}  // namespace
