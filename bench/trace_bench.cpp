// What the trace hook adds to a function entry while probes are off: the same function with the
// hook against one without (the baseline), in the same run.
#include <cstdint>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"

namespace {

inline constexpr vdk::guest::Entry<0x82100010, uint32_t(uint32_t)> kStep;

[[gnu::noinline]] uint32_t StepWithHook(uint32_t x) {
  vdk::guest::Enter(kStep);
  return x * 5 + 1;
}

[[gnu::noinline]] uint32_t StepWithoutHook(uint32_t x) {
  return x * 5 + 1;
}

constexpr uint32_t kStepsPerRun = 1000;

// The hooked entry against the same function without the hook in one run, kStepsPerRun chained
// calls a side a round; both chains start at 1, so their last values are equal.
void BM_EntryWithHook(benchmark::State& state) {
  vdk::trace::SetProbeHook(nullptr);
  uint32_t plain = 1, hooked = 1;
  tavo::bench::TimeComparedPair(
      state, kStepsPerRun,
      [&] {
        for (uint32_t i = 0; i < kStepsPerRun; ++i) {
          benchmark::DoNotOptimize(plain);
          plain = StepWithoutHook(plain);
        }
      },
      [&] {
        for (uint32_t i = 0; i < kStepsPerRun; ++i) {
          benchmark::DoNotOptimize(hooked);
          hooked = StepWithHook(hooked);
        }
      },
      [&] { return plain == hooked; }, "without_hook_ns", "with_hook_ns");
}
BENCHMARK(BM_EntryWithHook);

}  // namespace
