// A per-instance value's read from a worker thread, ratio in one run: with several framework
// instances configured, a worker thread of instance 2 reads its value of a 32-bit per-instance
// variable (the thread's instance number through its per-thread value, then its element of the
// variable's array) against the same algorithm on host data: the instance number from a
// thread_local, then the variable's current value for instance 0 or its element, bounded by the
// element count, of a native-endian array.
// - PerInstanceReadVsHostArray: 1024 reads per pass on each side, summed so none is dropped.
// - SingleInstanceReadVsHostArray: the same read with one instance (the switch clear, so the
//   read takes the current value without asking for the thread's instance; the host's
//   thread_local instance number is 0).
#include <cstdint>
#include <thread>

#include <benchmark/benchmark.h>

#include <vdkruntime/guest_thread_scope.h>

#include "guest_pair_bench.h"
#include "thread_local_pair_bench.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/protocol_types/instances/protocol_types_instance_records.h"
#include "online/serialisation/serialisation_api.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kReadsPerPass = 1024;

// The host model of a 32-bit per-instance variable and of the thread's instance number.
struct HostPerInstanceWord {
  uint32_t current = 0;
  uint32_t count = 0;
  uint32_t values[3] = {};
};
thread_local uint32_t t_instance = 0;

uint32_t HostRead(const HostPerInstanceWord& variable) {
  benchmark::DoNotOptimize(&t_instance);
  const uint32_t instance = t_instance;
  if (instance == 0) return variable.current;
  return instance < variable.count ? variable.values[instance] : 0;
}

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
    HostPerInstanceWord host{5, instances > 1 ? instances : 0, {5, 5, 5}};
    t_instance = instances > 1 ? 2 : 0;
    if (instances > 1) host.values[2] = 7;
    else host.current = 7;
    tavo::bench::TimeReadAgainstHost(
        state, kReadsPerPass, [&] { return HostRead(host); },
        [&] { return pt::GetPerInstanceValue(variable); }, "host_array_ns",
        "per_instance_value_ns");
    ser::ForgetCurrentThreadValues();
  }).join();
  if (instances > 1) ser::LeaveMultiInstanceMode();
  pt::DestroyPerInstanceWord(variable);
  tavo::online::foundation::ResetFrameworkState();
}

void PerInstanceReadVsHostArray(benchmark::State& state) {
  TimeRead(state, 3);
}
BENCHMARK(PerInstanceReadVsHostArray)->Iterations(2000);

void SingleInstanceReadVsHostArray(benchmark::State& state) {
  TimeRead(state, 1);
}
BENCHMARK(SingleInstanceReadVsHostArray)->Iterations(2000);

}  // namespace
