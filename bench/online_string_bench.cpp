// The framework string's assignment against std::string's, ratio in one run: a ring of 64
// target strings, each step assigning one of 64 source texts (0 to 189 characters, so short and
// long texts both occur) to the next target. The framework side copies into an exactly sized
// block of the framework allocator and releases the old one; the host side is std::string's
// assignment (which reuses its buffer when it is large enough).
#include <array>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/strings/framework_string.h"

namespace {

namespace str = tavo::online::strings;

constexpr uint32_t kCount = 64;
constexpr uint32_t kStepsPerPass = 1024;

std::string SourceText(uint32_t i) {
  return std::string((i * 37) % 190, static_cast<char>('a' + i % 26));
}

struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

void StringAssignVsStdString(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  FreshFramework fresh;
  // Guest side: the source and target string words in one framework block.
  const uint32_t words = tavo::online::core_runtime::FrameworkAllocate(
      8 * kCount, tavo::online::core_runtime::AllocationCategory::kObject);
  const uint32_t text = tavo::online::core_runtime::FrameworkAllocate(
      256, tavo::online::core_runtime::AllocationCategory::kSized);
  if (words == 0 || text == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  const uint32_t sources = words;
  const uint32_t targets = words + 4 * kCount;
  std::array<std::string, kCount> host_sources;
  std::array<std::string, kCount> host_targets;
  for (uint32_t i = 0; i < kCount; ++i) {
    host_sources[i] = SourceText(i);
    vdk::guest::WriteString(text, host_sources[i], 256);
    str::DuplicateString(sources + 4 * i, text);
    str::StringInitEmpty(targets + 4 * i);
  }
  uint32_t guest_step = 0;
  uint32_t host_step = 0;
  tavo::bench::TimePair(
      state, kStepsPerPass,
      [&] {
        for (uint32_t n = 0; n < kStepsPerPass; ++n, ++host_step) {
          host_targets[host_step % kCount] = host_sources[(host_step * 7) % kCount];
          benchmark::DoNotOptimize(host_targets[host_step % kCount].data());
        }
      },
      [&] {
        for (uint32_t n = 0; n < kStepsPerPass; ++n, ++guest_step) {
          str::StringAssign(targets + 4 * (guest_step % kCount),
                            sources + 4 * ((guest_step * 7) % kCount));
        }
      },
      "std_string_ns", "framework_ns");
  for (uint32_t i = 0; i < 2 * kCount; ++i) str::StringDestroy(words + 4 * i);
  tavo::online::core_runtime::FrameworkRelease(
      words, tavo::online::core_runtime::AllocationCategory::kObject);
  tavo::online::core_runtime::FrameworkRelease(
      text, tavo::online::core_runtime::AllocationCategory::kSized);
}
BENCHMARK(StringAssignVsStdString)->Iterations(200);

}  // namespace
