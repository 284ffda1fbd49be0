// Calls through call jobs, ratio in one run: 10,000 calls begun (registered under new ids in the
// pending-call table), each given a polling job queued on the framework core, and one scheduler
// pass that runs every job (its check and result functions answer at once), completes its call
// by id and releases the finished job; against the same queue on native-endian host records (an
// ordered map of ids, a linked job queue, function pointers for the check and result). The host
// queue takes the steps and locks a multi-threaded queue needs as the guest one does: a new id
// skips 0 and ids still in use (ids wrap), the map is changed under its lock and the job queue
// under its own, and a second host thread is alive so that the host's locks and allocator pay for
// their atomic operations.
// - CallJobsVsHostQueue: 10,000 calls per pass on each side; the calls are made Idle again
//   between passes, outside the timing.
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "idle_host_thread.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/call_jobs.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/calls/serialisation_pending_records.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/jobs/timed_operations.h"

namespace {

namespace on = tavo::online;
namespace con = tavo::online::connections;
using tavo::bench::Put;

constexpr uint32_t kCalls = 10000;
constexpr uint32_t kRoot = 0x82700000;

// The polling jobs' check and result functions: the operation has ended, and ended well.
inline constexpr vdk::guest::Entry<con::kCallRunMethods.Address(62), uint8_t(uint32_t)>
    kBenchCheckEntry;
inline constexpr vdk::guest::Entry<con::kCallRunMethods.Address(63), uint8_t(uint32_t)>
    kBenchResultEntry;
uint8_t AnswerTrue(uint32_t) {
  return 1;
}
VDK_GUEST_FUNCTION(kBenchCheckEntry, AnswerTrue);
VDK_GUEST_FUNCTION(kBenchResultEntry, AnswerTrue);

// A live root for instance 0 in slot 3 with its core and pending-call table; the core's address.
uint32_t PlantRoot() {
  const uint32_t core = on::core_runtime::FrameworkAllocate(
      sizeof(con::FrameworkCore), on::core_runtime::AllocationCategory::kObject);
  con::ConstructFrameworkCore(core, con::kRootMasterLockArgument, 0);
  const uint32_t table = on::core_runtime::FrameworkAllocate(
      sizeof(on::serialisation::PendingCallTableRecord),
      on::core_runtime::AllocationCategory::kObject);
  on::serialisation::ConstructPendingCallTable(table, core);
  const uint32_t words[10] = {0, 1, 0, 0, 3, kRoot, 0, core, table, 0};
  for (uint32_t i = 0; i < 10; ++i) Put(kRoot + 4 * i, words[i]);
  vdk::guest::At<vdk::be_u8>(kRoot + 24) = 1;  // the registration is registered
  Put(kRoot + 28, core);
  Put(kRoot + 32, table);
  Put(kRoot + 36, 0);
  on::serialisation::RegisterSlot(on::core_runtime::GlobalSlotTableAddress(), kRoot + 8, 3);
  return core;
}

// The host side: a call, a polling job and the queue.
struct HostCall {
  uint32_t state = 0;
  uint32_t id = 0;
  uint32_t code = 0x80010001;
};
struct HostJob {
  HostJob* next;
  uint32_t state;
  bool (*check)(uint32_t*);
  bool (*result)(uint32_t*);
  uint32_t argument;
  uint32_t call_id;
  uint64_t deadline;
};
bool HostAnswerTrue(uint32_t* argument) {
  benchmark::DoNotOptimize(argument);
  return true;
}

struct HostQueue {
  std::mutex pending_lock;
  std::map<uint32_t, HostCall*> pending;
  uint32_t next_id = 1;
  std::mutex queue_lock;
  HostJob* head = nullptr;
  HostJob* tail = nullptr;

  // A free id: 0 and ids in use are skipped.
  uint32_t TakeId() {
    for (;;) {
      const uint32_t id = next_id++;
      if (id != 0 && pending.find(id) == pending.end()) return id;
    }
  }
  void Begin(HostCall& call) {
    {
      const std::lock_guard<std::mutex> hold(pending_lock);
      if (call.state == 1) return;
      call.state = 1;
      call.id = TakeId();
      pending.emplace(call.id, &call);
    }
    auto* job = new HostJob{nullptr, 3, &HostAnswerTrue, &HostAnswerTrue, 0, call.id, 0};
    const std::lock_guard<std::mutex> hold(queue_lock);
    if (tail != nullptr) tail->next = job; else head = job;
    tail = job;
  }
  HostJob* Pop() {
    const std::lock_guard<std::mutex> hold(queue_lock);
    HostJob* job = head;
    if (job != nullptr) {
      head = job->next;
      if (head == nullptr) tail = nullptr;
    }
    return job;
  }
  void Complete(uint32_t id, uint32_t code) {
    const std::lock_guard<std::mutex> hold(pending_lock);
    if (auto found = pending.find(id); found != pending.end()) {
      HostCall* call = found->second;
      pending.erase(found);
      call->id = 0;
      call->state = (code & 0x80000000u) == 0 ? 2 : 3;
      call->code = code;
    }
  }
  void RunAll() {
    while (HostJob* job = Pop()) {
      if (job->check(&job->argument)) {
        Complete(job->call_id, job->result(&job->argument) ? 0x00010001 : 0x80010001);
        job->state = 5;
      }
      delete job;
    }
  }
};

void CallJobsVsHostQueue(benchmark::State& state) {
  tavo::bench::IdleHostThread second;
  if (!second.Effective()) return state.SkipWithError("the process still counts as one thread");
  tavo::bench::GuestBenchEnvironment env(256);
  on::foundation::ResetFrameworkState();
  const uint32_t core = PlantRoot();
  std::vector<uint32_t> calls(kCalls);
  for (uint32_t& call : calls) {
    call = on::core_runtime::FrameworkAllocate(sizeof(con::CallContextRecord),
                                               on::core_runtime::AllocationCategory::kObject);
    con::ConstructCallContext(call);
  }
  std::vector<HostCall> host_calls(kCalls);
  HostQueue host;
  uint64_t guest_done = 0;
  uint64_t host_done = 0;
  tavo::bench::TimePair(
      state, kCalls,
      [&] {
        for (HostCall& call : host_calls) host.Begin(call);
        host.RunAll();
        for (const HostCall& call : host_calls) host_done += call.state;
      },
      [&] {
        for (const uint32_t call : calls) {
          con::BeginCall(call);
          const uint32_t job = on::core_runtime::FrameworkAllocate(
              sizeof(con::PollingJobRecord), on::core_runtime::AllocationCategory::kObject);
          on::strings::CallJobInit(job, kBenchCheckEntry.kAddress, kBenchResultEntry.kAddress, 0,
                                   -1, 0);
          auto& record = vdk::guest::At<con::PollingJobRecord>(job);
          record.base.table = con::PollingJobTable();
          record.call_id = vdk::guest::At<con::CallContextRecord>(call).call_id;
          on::shared_objects::ScheduleJob(core, job, false);
        }
        con::RunReadyJobs(core, 0, 0);
        for (const uint32_t call : calls)
          guest_done += vdk::guest::At<con::CallContextRecord>(call).state;
      },
      "host_queue_ns", "call_jobs_ns",
      [&] {
        for (HostCall& call : host_calls) call.state = 0;
      },
      [&] {
        for (const uint32_t call : calls) con::ResetCallContext(call);
      });
  if (guest_done != host_done) state.SkipWithError("the guest and host calls ended differently");
  on::foundation::ResetFrameworkState();
}
BENCHMARK(CallJobsVsHostQueue)->Iterations(20);

}  // namespace
