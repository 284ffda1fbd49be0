// A per-thread value's read, ratio in one run: the calling thread's framework instance number
// read through its per-thread value (the word's address looked up for the calling thread, then
// the big-endian word read) against a plain thread_local read.
// - PerThreadReadVsThreadLocal: 1024 reads per pass on each side, summed so none is dropped.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "thread_local_pair_bench.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/instances/per_thread_values.h"

namespace {

namespace ser = tavo::online::serialisation;

constexpr uint32_t kReadsPerPass = 1024;

void PerThreadReadVsThreadLocal(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::online::foundation::ResetFrameworkState();
  const uint32_t object = ser::ThreadInstanceNumberObject();
  if (object == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  ser::StorePerThreadWord(object, 2);
  tavo::bench::TimeReadAgainstThreadLocal(
      state, kReadsPerPass, 2, [&] { return ser::ReadPerThreadWord(object); },
      "per_thread_value_ns");
  tavo::online::foundation::ResetFrameworkState();
}
BENCHMARK(PerThreadReadVsThreadLocal)->Iterations(2000);

}  // namespace
