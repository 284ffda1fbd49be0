// What the trace hook adds to a function entry while probes are off: the same function with the
// hook against one without (the baseline).
#include <cstdint>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

namespace {

inline constexpr vdk::guest::Entry<0x82100010, uint32_t(uint32_t)> kStep;

[[gnu::noinline]] uint32_t StepWithHook(uint32_t x) {
  vdk::guest::Enter(kStep);
  return x * 5 + 1;
}

[[gnu::noinline]] uint32_t StepWithoutHook(uint32_t x) {
  return x * 5 + 1;
}

void BM_EntryWithoutHook(benchmark::State& state) {
  uint32_t x = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    x = StepWithoutHook(x);
  }
  benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_EntryWithoutHook);

void BM_EntryWithHook(benchmark::State& state) {
  vdk::trace::SetProbeHook(nullptr);
  uint32_t x = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    x = StepWithHook(x);
  }
  benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_EntryWithHook);

}  // namespace
