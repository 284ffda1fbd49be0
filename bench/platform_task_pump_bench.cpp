// The platform layer's per-frame task pump with 32 pending console requests, ratio in one run:
// PumpPlatformNotifications with the platform services' task manager holding 32 enumeration
// tasks whose overlapped blocks stay pending (each polled through its method table, none
// settled, nothing deleted), against the same loop over
// native-endian host records (a list of task objects with a virtual poll that reads the block's
// status, then the delete pass that unlinks what settled). The console's enumeration is a stand-in
// that marks the block pending.
#include <cstdint>
#include <list>
#include <memory>

#include <benchmark/benchmark.h>

#include "frontend/services/services_api.h"
#include "guest_pair_bench.h"

namespace {

namespace svc = tavo::frontend::services;

constexpr uint32_t kTasks = 32;
constexpr uint32_t kFrames = 64;
constexpr uint32_t kManager = 0x82500000;
constexpr uint32_t kPendingStatus = 997;

// The host side: the same records in host byte order.
struct HostTask {
  virtual ~HostTask() = default;
  virtual bool Poll() = 0;
  uint32_t state = 1;
  uint32_t result = 0;
  uint32_t id = 0;
};

struct HostOverlappedTask final : HostTask {
  bool Poll() override {
    if (status == kPendingStatus) return false;
    result = status;
    return true;
  }
  uint32_t status = kPendingStatus;
};

struct HostManager {
  std::list<std::unique_ptr<HostTask>> tasks;

  void Update() {
    for (auto& task : tasks) {
      if (task->state == 1 && task->Poll()) task->state = 2;
    }
    for (auto it = tasks.begin(); it != tasks.end();) {
      if ((*it)->state >= 2) {
        it = tasks.erase(it);
      } else {
        ++it;
      }
    }
  }
};

void PumpPendingTasksVsHostRecords(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(64);
  svc::TaskConsole console;
  console.enumerate = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                         vdk::GuestPtr<vdk::files::XOverlapped> overlapped) {
    overlapped->internal_low = kPendingStatus;
    return kPendingStatus;
  };
  console.cancel_io_request = [](vdk::GuestPtr<vdk::files::XOverlapped> overlapped, uint32_t) {
    overlapped->internal_low = 1223;
    return 0u;
  };
  svc::SetTaskConsole(console);
  const vdk::GuestPtr<svc::TaskManager> manager{kManager};
  svc::ConstructTaskManager(manager);
  const vdk::GuestPtr<svc::PlatformServices> services = svc::GetPlatformServices();
  if (services.address() == 0) {
    state.SkipWithError("no platform services object");
    return;
  }
  services->task_manager = kManager;
  for (uint32_t i = 0; i < kTasks; ++i) {
    const uint32_t task = svc::NewEnumerateTask(0x00E00001, 0, 0x100, 0);
    svc::AddTask(manager, vdk::GuestPtr<svc::PlatformTask>{task});
  }
  HostManager host;
  for (uint32_t i = 0; i < kTasks; ++i) {
    host.tasks.push_back(std::make_unique<HostOverlappedTask>());
    host.tasks.back()->id = i;
  }

  tavo::bench::TimePair(
      state, kFrames,
      [&] {
        for (uint32_t frame = 0; frame < kFrames; ++frame)
          host.Update();
        benchmark::DoNotOptimize(host.tasks.size());
      },
      [&] {
        for (uint32_t frame = 0; frame < kFrames; ++frame)
          svc::PumpPlatformNotifications();
      },
      "host_ns", "guest_ns");
  if (tavo::bench::Get(kManager + 4) != kTasks || host.tasks.size() != kTasks) {
    state.SkipWithError("a task settled");
  }
  services->task_manager = 0;
  svc::DestroyTaskManager(manager);
  svc::SetTaskConsole({});
}

BENCHMARK(PumpPendingTasksVsHostRecords)->Iterations(2000);

}  // namespace
