// A singleton lookup from a worker thread, ratio in one run: the object in slot 3 of the calling
// thread's instance (instance 2 of 3: the thread's instance number read through its per-thread
// value, the instance's table found through the vector, the registration's object read) against
// the same lookup on host data: a thread_local instance number bounded by a vector of table
// pointers, the instance's table, its slot's registration and the registration's object.
// - SingletonLookupVsHostArray: 1024 lookups per pass on each side, summed so none is dropped.
// - SlotTableLookupVsHostArray: the same with the instance number given (GetInstanceSlot and the
//   registration's object), which leaves out the per-thread read.
#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "guest_pair_bench.h"
#include "online/connections/framework_objects/slot_singletons.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"

namespace {

namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kLookupsPerPass = 1024;
constexpr uint32_t kSlot = 3;

thread_local uint32_t t_instance = 0;

// The host model: a registration holds its object, a table twelve registrations.
struct HostRegistration {
  uint32_t object = 0;
};
using HostTable = std::array<const HostRegistration*, 12>;

uint32_t HostLookup(const std::vector<const HostTable*>& tables, uint32_t slot) {
  benchmark::DoNotOptimize(&t_instance);
  const uint32_t instance = t_instance;
  if (instance >= tables.size() || tables[instance] == nullptr) return 0;
  const HostRegistration* registration = (*tables[instance])[slot];
  return registration == nullptr ? 0 : registration->object;
}

void LookupVsHostArray(benchmark::State& state, bool by_number) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::online::foundation::ResetFrameworkState();
  ser::SetFrameworkInstanceCount(3);
  {
    const core::FrameworkScopedLock lock(core::FrameworkGlobalLockAddress());
    core::AllocateInstanceTable(core::GlobalSlotTableAddress());
    core::AllocateInstanceTable(core::GlobalSlotTableAddress());
  }
  const uint32_t registration = core::FrameworkNew(20, 0, 0);
  const uint32_t object = core::FrameworkNew(16, 0, 0);
  if (registration == 0 || object == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  const HostRegistration host_registration{object};
  std::array<HostTable, 3> host_table_storage{};
  host_table_storage[2][kSlot] = &host_registration;
  const std::vector<const HostTable*> host_tables{&host_table_storage[0], &host_table_storage[1],
                                                  &host_table_storage[2]};

  std::thread worker([&] {
    vdk::runtime::GuestThreadScope guest;
    ser::SetCurrentInstance(2);
    conn::ConstructInstanceSlotSingleton(registration, kSlot);
    core::SlotSingletonSetObject(registration, object);
    t_instance = 2;
    if (ser::GetSlotObject(kSlot) != object) {
      state.SkipWithError("the lookup does not find the registered object");
      return;
    }
    uint64_t host_sum = 0;
    uint64_t guest_sum = 0;
    tavo::bench::TimePair(
        state, kLookupsPerPass,
        [&] {
          for (uint32_t n = 0; n < kLookupsPerPass; ++n)
            host_sum += HostLookup(host_tables, kSlot);
        },
        [&] {
          if (by_number) {
            for (uint32_t n = 0; n < kLookupsPerPass; ++n)
              guest_sum += vdk::guest::At<core::SlotSingleton>(ser::GetInstanceSlot(kSlot, 2)).object;
          } else {
            for (uint32_t n = 0; n < kLookupsPerPass; ++n) guest_sum += ser::GetSlotObject(kSlot);
          }
        },
        "host_array_ns", "singleton_lookup_ns");
    benchmark::DoNotOptimize(host_sum);
    benchmark::DoNotOptimize(guest_sum);
    conn::DestroyInstanceSlotSingleton(registration);
  });
  worker.join();
  tavo::online::foundation::ResetFrameworkState();
}
void SingletonLookupVsHostArray(benchmark::State& state) {
  LookupVsHostArray(state, false);
}
BENCHMARK(SingletonLookupVsHostArray)->Iterations(2000);

void SlotTableLookupVsHostArray(benchmark::State& state) {
  LookupVsHostArray(state, true);
}
BENCHMARK(SlotTableLookupVsHostArray)->Iterations(2000);

}  // namespace
