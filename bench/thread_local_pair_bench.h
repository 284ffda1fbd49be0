// A framework read timed against a host read of the same value on the calling thread, in one run
// (TimePair): `reads` reads per pass on each side, summed so none is dropped.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"

namespace tavo::bench {

template <typename HostRead, typename Read>
void TimeReadAgainstHost(benchmark::State& state, uint32_t reads, HostRead&& host_read,
                         Read&& read, const char* host_name, const char* name) {
  uint64_t host_sum = 0;
  uint64_t guest_sum = 0;
  TimePair(
      state, reads,
      [&] {
        for (uint32_t n = 0; n < reads; ++n)
          host_sum += host_read();
      },
      [&] {
        for (uint32_t n = 0; n < reads; ++n)
          guest_sum += read();
      },
      host_name, name);
  benchmark::DoNotOptimize(host_sum);
  benchmark::DoNotOptimize(guest_sum);
}

// Against a plain thread_local read of `value`.
template <typename Read>
void TimeReadAgainstThreadLocal(benchmark::State& state, uint32_t reads, uint32_t value,
                                Read&& read, const char* name) {
  static thread_local uint32_t t_value = 0;
  t_value = value;
  TimeReadAgainstHost(
      state, reads,
      [&] {
        benchmark::DoNotOptimize(&t_value);
        return t_value;
      },
      read, "thread_local_ns", name);
}

}  // namespace tavo::bench
