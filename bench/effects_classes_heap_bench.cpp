// The effect object heap, on its guest tables against the same algorithms on native-endian host
// tables, in one run.
// BM_ResolveEffectHandleGuestVsNative: 1000 lookups spread over 5000 live objects (each a linear
// scan of the registry); counters ns per lookup of each side and their ratio (guest / native).
// BM_CompactEffectHeapGuestVsNative: the compaction of 5000 blocks of 32 bytes laid out with a
// 32-byte gap after each (every block but the lowest moves), the layout rebuilt before each iteration outside the
// timing; counters ns per block of each side and their ratio.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "effects/classes/heap/heap_api.h"
#include "guest_pair_bench.h"

namespace tavo::bench {
namespace {

namespace heap = effects::classes;

constexpr uint32_t kObjects = 5000;
constexpr uint32_t kLookups = 1000;
constexpr uint32_t kRegionStart = 0x828A3E18;
constexpr uint32_t kRegionEnd = 0x829A3E18;

// The host side: the registry entry and free range with native fields, and the same rules.
struct HostEntry {
  uint32_t handle, size, block, placed;
};
struct HostRange {
  uint32_t start, end, size;
};

struct HostHeap {
  std::vector<HostEntry> entries = std::vector<HostEntry>(kObjects);
  uint32_t count = 0;
  HostRange top{};
  uint32_t free_count = 0;
  std::vector<uint8_t> region = std::vector<uint8_t>(kRegionEnd - kRegionStart);

  [[gnu::noinline]] uint32_t Resolve(uint32_t handle) const {
    for (uint32_t i = 0; i < count; ++i) {
      if (entries[i].handle == handle) return entries[i].block + 16;
    }
    return 0;
  }

  [[gnu::noinline]] void Compact() {
    top = {kRegionStart, kRegionEnd, kRegionEnd - kRegionStart};
    for (uint32_t i = 0; i < count; ++i) entries[i].placed = 0;
    uint32_t cursor = kRegionStart;
    for (;;) {
      uint32_t lowest = kRegionEnd + 1;
      int32_t found = -1;
      for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].placed != 0) continue;
        if (entries[i].block < lowest) {
          lowest = entries[i].block;
          found = static_cast<int32_t>(i);
        }
      }
      if (found < 0) break;
      HostEntry& entry = entries[found];
      if (lowest != cursor) {
        std::memmove(&region[cursor - kRegionStart], &region[lowest - kRegionStart], entry.size);
      }
      entry.block = cursor;
      entry.placed = 1;
      cursor += entry.size;
      top.start = cursor;
    }
    top.size = kRegionEnd - top.start;
    free_count = top.size == 0 ? 0 : 1;
  }
};

// The lookups: handles spread over the registry, the same for both sides.
std::vector<uint32_t> LookupHandles() {
  std::vector<uint32_t> handles(kLookups);
  for (uint32_t k = 0; k < kLookups; ++k) handles[k] = (k * 2053u) % kObjects + 1;
  return handles;
}

void BM_ResolveEffectHandleGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  heap::ScopedEffectHeapMoving still{false};
  heap::kResetEffectHeap();
  HostHeap host;
  for (uint32_t i = 0; i < kObjects; ++i) {
    const uint32_t handle = heap::kAllocEffectObject(0);
    host.entries[i] = {handle, 16, kRegionStart + 16 * i, 0};
  }
  host.count = kObjects;
  const std::vector<uint32_t> handles = LookupHandles();
  for (uint32_t h : handles) {
    if (host.Resolve(h) != heap::kResolveEffectHandle(h)) {
      state.SkipWithError("the two sides differ");
      return;
    }
  }
  auto native = [&] {
    for (uint32_t h : handles) benchmark::DoNotOptimize(host.Resolve(h));
  };
  auto guest = [&] {
    for (uint32_t h : handles) benchmark::DoNotOptimize(heap::kResolveEffectHandle(h));
  };
  TimePair(state, kLookups, native, guest, "native_ns", "guest_ns");
}
BENCHMARK(BM_ResolveEffectHandleGuestVsNative)->Unit(benchmark::kMicrosecond);

void BM_CompactEffectHeapGuestVsNative(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  GuestBenchEnvironment env;
  heap::ScopedEffectHeapMoving still{false};
  HostHeap host;
  // Registry order differs from address order (pairs swapped), so the lowest-address search
  // does real work.
  auto block_of = [](uint32_t i) { return kRegionStart + 64 * (i ^ 1u); };
  auto spread = [&] {
    host.count = kObjects;
    Put(heap::kEffectBlockCount.address(), kObjects);
    for (uint32_t i = 0; i < kObjects; ++i) {
      const uint32_t block = block_of(i);
      host.entries[i] = {i + 1, 32, block, 0};
      const uint32_t at = heap::kEffectBlockEntriesAddress + 16 * i;
      Put(at, i + 1);
      Put(at + 4, 32);
      Put(at + 8, block);
      Put(at + 12, 0);
      Put(block, i + 1);
      Put(block + 4, 32);
      std::memcpy(&host.region[block - kRegionStart], vdk::guest::HostOf(block), 8);
    }
  };
  auto same = [&] {
    if (Get(heap::kEffectBlockCount.address()) != host.count) return false;
    if (Get(heap::kEffectFreeRangeCount.address()) != host.free_count) return false;
    if (Get(heap::kEffectFreeRangesAddress) != host.top.start) return false;
    for (uint32_t i = 0; i < host.count; ++i) {
      const uint32_t at = heap::kEffectBlockEntriesAddress + 16 * i;
      if (Get(at + 8) != host.entries[i].block) return false;
      if (Get(host.entries[i].block) != i + 1) return false;
      uint32_t native_word;
      std::memcpy(&native_word, &host.region[host.entries[i].block - kRegionStart], 4);
      if (std::memcmp(&native_word, vdk::guest::HostOf(host.entries[i].block), 4) != 0)
        return false;
    }
    return true;
  };
  spread();
  host.Compact();
  heap::kCompactEffectHeap();
  if (!same()) {
    state.SkipWithError("the two sides differ");
    return;
  }
  Clock::duration native{}, guest{};
  for (auto _ : state) {
    state.PauseTiming();
    spread();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    host.Compact();
    benchmark::DoNotOptimize(host.entries.data());
    const auto t1 = Clock::now();
    heap::kCompactEffectHeap();
    const auto t2 = Clock::now();
    native += t1 - t0;
    guest += t2 - t1;
  }
  if (!same()) state.SkipWithError("the two sides differ after timing");
  const double total = static_cast<double>(state.iterations()) * kObjects;
  const double native_ns = std::chrono::duration<double, std::nano>(native).count() / total;
  const double guest_ns = std::chrono::duration<double, std::nano>(guest).count() / total;
  state.counters["native_ns"] = native_ns;
  state.counters["guest_ns"] = guest_ns;
  state.counters["ratio"] = guest_ns / native_ns;
}
BENCHMARK(BM_CompactEffectHeapGuestVsNative)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavo::bench
