// The benchmark program: every registered benchmark, then a failing exit when any pair's two
// sides gave different results (their figures are void).
#include <cstdio>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const int differing = tavo::bench::DifferingPairs();
  if (differing != 0) {
    std::fprintf(stderr, "%d benchmark pair(s) whose sides differ\n", differing);
    return 1;
  }
  return 0;
}
