// A framework word read timed against a plain thread_local read of the same value on the calling
// thread, in one run (TimePair): `reads` reads per pass on each side, summed so none is dropped.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"

namespace tavo::bench {

template <typename Read>
void TimeReadAgainstThreadLocal(benchmark::State& state, uint32_t reads, uint32_t value,
                                Read&& read, const char* name) {
  static thread_local uint32_t t_value = 0;
  t_value = value;
  uint64_t host_sum = 0;
  uint64_t guest_sum = 0;
  TimePair(
      state, reads,
      [&] {
        for (uint32_t n = 0; n < reads; ++n) {
          benchmark::DoNotOptimize(&t_value);
          host_sum += t_value;
        }
      },
      [&] {
        for (uint32_t n = 0; n < reads; ++n)
          guest_sum += read();
      },
      "thread_local_ns", name);
  benchmark::DoNotOptimize(host_sum);
  benchmark::DoNotOptimize(guest_sum);
}

}  // namespace tavo::bench
