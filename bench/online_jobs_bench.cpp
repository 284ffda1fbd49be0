// The job scheduler, ratio in one run: 10,000 jobs scheduled on a framework core and run by one
// pass of its ready jobs (each under the master lock, its step and end step through its class
// table, its references through slots 1 and 2), against the same algorithm on native-endian host
// structs: the same four-list core with recursive mutexes for its locks, jobs with virtual
// steps and an intrusive list, its wake-up event a flag under a lock of its own with a condition
// variable.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace alloc = tavo::online::core_runtime;
namespace conn = tavo::online::connections;
namespace sched = tavo::online::shared_objects;

constexpr uint32_t kJobs = 10000;

// --- The host mirror --------------------------------------------------------------------------

struct HostCore;

struct HostJob {
  virtual ~HostJob() = default;
  virtual void AddRef() { ++count; }
  virtual void Release() {
    if (--count == 0) delete this;
  }
  virtual void Step() {}
  virtual void EndStep() { state = 5; }
  uint32_t count = 1;
  HostJob* next = nullptr;
  HostJob* prev = nullptr;
  uint32_t state = 0;
  int32_t delay = 0;
  uint32_t run_count = 0;
  uint64_t last_run = 0;
  uint8_t global = 0;
  uint8_t mark = 1;
};

struct HostList {
  HostJob* head = nullptr;
  HostJob* tail = nullptr;
  uint32_t count = 0;
  void PushBack(HostJob* job) {
    job->prev = tail;
    if (tail != nullptr)
      tail->next = job;
    else
      head = job;
    tail = job;
    ++count;
  }
  void Erase(HostJob* job) {
    (job->prev != nullptr ? job->prev->next : head) = job->next;
    (job->next != nullptr ? job->next->prev : tail) = job->prev;
    job->next = job->prev = nullptr;
    --count;
  }
};

struct HostCore {
  std::recursive_mutex master;
  std::recursive_mutex scheduler;
  HostList ready, waiting, standing, deferred;
  HostJob* current = nullptr;
  bool has_current = false;
  // The wake-up event, set on every scheduling: a flag under its own lock and a condition.
  std::mutex wake_lock;
  std::condition_variable wake;
  bool wake_set = false;

  void Schedule(HostJob* job) {
    std::lock_guard<std::recursive_mutex> lock(scheduler);
    if (job->state == 0) job->state = 3;
    if (job->state == 3)
      ready.PushBack(job);
    else if (job->state == 2)
      waiting.PushBack(job);
    {
      std::lock_guard<std::mutex> event(wake_lock);
      wake_set = true;
    }
    wake.notify_one();
  }
  bool Promote() {
    std::lock_guard<std::recursive_mutex> m(master);
    std::lock_guard<std::recursive_mutex> s(scheduler);
    bool moved = false;
    for (HostJob* job = waiting.head; job != nullptr;) {
      HostJob* next = job->next;
      if (job->state == 3) {
        waiting.Erase(job);
        Schedule(job);
        moved = true;
      }
      job = next;
    }
    return moved;
  }
  void RunJob(HostJob* job, uint64_t now) {
    if (job->state == 3) {
      job->state = 4;
      job->last_run = now;
      job->Step();
      if (job->state == 4) job->EndStep();
      ++job->run_count;
    }
    if (job->state == 5)
      job->Release();
    else
      Schedule(job);
  }
  void RunReady() {
    const uint64_t now = tavo::online::strings::CurrentTime();  // the pass's time
    Promote();
    for (bool go_on = true; go_on;) {
      HostJob* job = nullptr;
      {
        std::lock_guard<std::recursive_mutex> s(scheduler);
        job = ready.head;
        if (job != nullptr) {
          ready.Erase(job);
          job->AddRef();
          current = job;
          has_current = true;
        }
      }
      if (job != nullptr) {
        std::lock_guard<std::recursive_mutex> m(master);
        if (has_current) RunJob(job, now);
        job->Release();
        current = nullptr;
        has_current = false;
      } else {
        go_on = Promote();
      }
    }
  }
};

struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

void JobsScheduleAndRunVsHostStructs(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  FreshFramework fresh;
  const uint32_t core =
      alloc::FrameworkAllocate(sizeof(conn::FrameworkCore), alloc::AllocationCategory::kObject);
  const uint32_t jobs = alloc::FrameworkAllocate(kJobs * 56, alloc::AllocationCategory::kObject);
  if (core == 0 || jobs == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  conn::ConstructFrameworkCore(core, 8, 0);
  // Each pass hands the scheduler a reference and keeps one of its own, so a job's finish does
  // not destroy it.
  for (uint32_t i = 0; i < kJobs; ++i)
    alloc::AsyncOperationInit(jobs + 56 * i, 0);
  HostCore host;
  std::vector<HostJob*> host_jobs;
  for (uint32_t i = 0; i < kJobs; ++i)
    host_jobs.push_back(new HostJob);
  tavo::bench::TimePair(
      state, kJobs,
      [&] {
        for (HostJob* job : host_jobs) {
          job->state = 0;
          job->count = 2;  // the scheduler's reference and the benchmark's
          host.Schedule(job);
        }
        host.RunReady();
        benchmark::DoNotOptimize(host_jobs.back()->run_count);
      },
      [&] {
        for (uint32_t i = 0; i < kJobs; ++i) {
          vdk::guest::At<vdk::be_u32>(jobs + 56 * i + 4) = 2;
          vdk::guest::At<vdk::be_u32>(jobs + 56 * i + 28) = sched::kJobNew;
          sched::ScheduleJob(core, jobs + 56 * i, false);
        }
        conn::RunReadyJobs(core, 0, 0);
      },
      "host_ns", "framework_ns");
  for (HostJob* job : host_jobs)
    delete job;
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, core, 1u);
  alloc::FrameworkRelease(jobs, alloc::AllocationCategory::kObject);
}
BENCHMARK(JobsScheduleAndRunVsHostStructs)->Iterations(20);

}  // namespace
