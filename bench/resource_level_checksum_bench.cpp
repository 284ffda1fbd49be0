// ComputeAdditiveChecksum over 64 MB of guest memory against the same sum over a native-endian
// host buffer of the same words, in one run. Checked to give the same sum before timing.
// Counters: ns per byte of each side and their ratio (guest / native).
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "guest_pair_bench.h"
#include "resource/level/level_api.h"

namespace {

using tavo::bench::GuestBenchEnvironment;
using tavo::bench::TimePair;

constexpr uint32_t kBytes = 64u << 20;
constexpr uint32_t kTail = 3;  // the buffer ends with three single bytes

// The native side: the words in host order, then the tail bytes.
uint32_t NativeSum(const std::vector<uint32_t>& words, const uint8_t* tail) {
  uint32_t sum = 0;
  for (const uint32_t w : words)
    sum += w;
  for (uint32_t i = 0; i < kTail; ++i)
    sum += tail[i];
  return sum;
}

void BM_AdditiveChecksum64Mb(benchmark::State& state) {
  GuestBenchEnvironment env(96);
  const uint32_t length = kBytes + kTail;
  const uint32_t buffer = vdk::heap::ProcessHeap()->Allocate(length);
  if (buffer == 0) {
    state.SkipWithError("no guest block");
    return;
  }
  std::vector<uint32_t> words(kBytes / 4);
  uint32_t x = 0x12345678;
  for (uint32_t i = 0; i < words.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    words[i] = x;
    vdk::guest::At<vdk::be_u32>(buffer + 4 * i) = x;
  }
  const uint8_t tail[kTail] = {0x80, 0x01, 0xFF};
  for (uint32_t i = 0; i < kTail; ++i)
    vdk::guest::At<vdk::be_u8>(buffer + kBytes + i) = tail[i];
  if (tavo::resource::level::ComputeAdditiveChecksum(buffer, length) != NativeSum(words, tail)) {
    state.SkipWithError("the sums differ");
    return;
  }
  uint32_t sink = 0;
  TimePair(
      state, length,
      [&] { sink += NativeSum(words, tail); },
      [&] { sink += tavo::resource::level::ComputeAdditiveChecksum(buffer, length); },
      "native_ns_per_byte", "guest_ns_per_byte");
  benchmark::DoNotOptimize(sink);
  vdk::heap::ProcessHeap()->Free(buffer);
}
BENCHMARK(BM_AdditiveChecksum64Mb)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
