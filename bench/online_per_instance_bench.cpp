// A per-instance value's read from a worker thread, ratio in one run: with several framework
// instances configured, a worker thread of instance 2 reads its value of a 32-bit per-instance
// variable (the thread's instance number through its per-thread value, then its element of the
// variable's array) against a plain thread_local read.
// - PerInstanceReadVsThreadLocal: 1024 reads per pass on each side, summed so none is dropped.
// - SingleInstanceReadVsThreadLocal: the same read with one instance (the switch clear, so the
//   read takes the current value without asking for the thread's instance).
#include <cstdint>
#include <thread>

#include <benchmark/benchmark.h>

#include <vdkruntime/guest_thread_scope.h>

#include "guest_pair_bench.h"
#include "thread_local_pair_bench.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/per_instance_variables.h"
#include "online/protocol_types/protocol_types_instance_records.h"
#include "online/serialisation/serialisation_api.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kReadsPerPass = 1024;

// `instances` 3: the worker thread works for instance 2; 1: single-instance mode.
void TimeRead(benchmark::State& state, uint32_t instances) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::online::foundation::ResetFrameworkState();
  const uint32_t variable = core::FrameworkAllocate(sizeof(pt::PerInstanceWordRecord),
                                                    core::AllocationCategory::kObject);
  if (variable == 0 || (instances > 1 && !ser::SetFrameworkInstanceCount(instances))) {
    state.SkipWithError("no framework memory");
    return;
  }
  pt::ConstructPerInstanceWord(variable, 5, 0);
  // The worker thread runs the passes; the benchmark's thread waits for it.
  std::thread([&] {
    vdk::runtime::GuestThreadScope guest;
    if (instances > 1) ser::SetCurrentInstance(2);
    pt::StoreCurrentWordValue(variable, 7);
    tavo::bench::TimeReadAgainstThreadLocal(
        state, kReadsPerPass, 7, [&] { return pt::GetPerInstanceValue(variable); },
        "per_instance_value_ns");
    ser::ForgetCurrentThreadValues();
  }).join();
  if (instances > 1) ser::LeaveMultiInstanceMode();
  pt::DestroyPerInstanceWord(variable);
  tavo::online::foundation::ResetFrameworkState();
}

void PerInstanceReadVsThreadLocal(benchmark::State& state) {
  TimeRead(state, 3);
}
BENCHMARK(PerInstanceReadVsThreadLocal)->Iterations(2000);

void SingleInstanceReadVsThreadLocal(benchmark::State& state) {
  TimeRead(state, 1);
}
BENCHMARK(SingleInstanceReadVsThreadLocal)->Iterations(2000);

}  // namespace
