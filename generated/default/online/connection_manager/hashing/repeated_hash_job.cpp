// The repeated hashing job: its class and run step.
#include "online/connection_manager/hashing/repeated_hash_job.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/hashing/hash_cache_records.h"
#include "online/connection_manager/hashing/hash_result_cache.h"
#include "online/connections/calls/call_completion.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

constexpr auto kRepeatedHashJobSlots = core_runtime::AsyncOperationSlots(
    kRepeatedHashJobStepEntry.kAddress, kRepeatedHashJobDeleteEntry.kAddress);
constinit const foundation::FrameworkClass kRepeatedHashJobClass{"RepeatedHashJob",
                                                                 kRepeatedHashJobSlots};

uint32_t DigestOf(uint32_t job) {
  return job + offsetof(RepeatedHashJobRecord, digest);
}
uint32_t InputOf(uint32_t job) {
  return job + offsetof(RepeatedHashJobRecord, input);
}

// A byte array holding `bytes` completes the job's call; the array is wiped afterwards.
void CompleteWith(uint32_t job, uint32_t bytes) {
  connections::CompleteCallFromReply(job, bytes);
  core_runtime::ByteArrayDestroy(bytes);
}

}  // namespace

uint32_t RepeatedHashJobRoundsPerRun() {
  return serialisation::kMaxHashRounds;
}

uint32_t RepeatedHashJobTable() {
  return kRepeatedHashJobClass.Table();
}

uint32_t RepeatedHashJobStep(uint32_t job) {
  vdk::guest::Enter(kRepeatedHashJobStepEntry);
  RepeatedHashJobRecord& record = At<RepeatedHashJobRecord>(job);
  const uint32_t cache = record.cache;
  const uint32_t rounds = record.rounds;
  vdk::guest::StackLocal<core_runtime::ByteArrayRecord> result;
  core_runtime::ByteArrayInit(result.address());
  if (record.rounds_done == 0 && cache != 0 &&
      LookupHashResult(cache, rounds, InputOf(job), result.address())) {
    CompleteWith(job, result.address());
    return 0;
  }
  const uint32_t hasher = record.hasher;
  vdk::guest::StackLocal<shared_objects::PooledBufferRecord> output;
  shared_objects::PooledBufferCreate(output.address(), serialisation::HasherDigestSize(hasher));
  const uint64_t budget = record.reply.time_budget;
  for (uint32_t this_run = 0; record.rounds_done < rounds;) {
    foundation::PooledBufferSetSize(output.address(), 0);
    serialisation::HasherCompute(hasher, DigestOf(job), output.address());
    shared_objects::PooledBufferAssign(DigestOf(job), output.address());
    record.rounds_done = record.rounds_done + 1;
    if (strings::TimeUntilDeadline(budget) == 0) break;
    if (++this_run >= RepeatedHashJobRoundsPerRun()) break;
  }
  serialisation::WipeAndDestroyBuffer(output.address());
  const uint32_t done = record.rounds_done;
  if (done < rounds) {
    core_runtime::AsyncOperationYield(job);
    return 0;
  }
  if (done > rounds) {
    VDK_LOG_WARN(foundation::OnlineLog(), "repeated hash job {:#x}: {} rounds done of {}", job,
                 done, rounds);
  }
  core_runtime::ByteArrayFromBytes(result.address(), foundation::PooledBufferData(DigestOf(job)),
                                   foundation::PooledBufferSize(DigestOf(job)));
  // The cache first: completing the call runs the job's completion callback, which may release
  // the job and with it the input the cache copies.
  if (cache != 0 && done == rounds) StoreHashResult(cache, rounds, InputOf(job), result.address());
  CompleteWith(job, result.address());
  return 0;
}
VDK_GUEST_FUNCTION(kRepeatedHashJobStepEntry, RepeatedHashJobStep);

void DestroyRepeatedHashJob(uint32_t job) {
  vdk::guest::Enter<"DestroyRepeatedHashJob">();
  At<RepeatedHashJobRecord>(job).reply.base.table = RepeatedHashJobTable();
  serialisation::WipeAndDestroyBuffer(DigestOf(job));
  serialisation::WipeAndDestroyBuffer(InputOf(job));
  foundation::RefCountedDestroy(job);
}

uint32_t DeleteRepeatedHashJob(uint32_t job, uint32_t flags) {
  vdk::guest::Enter(kRepeatedHashJobDeleteEntry);
  DestroyRepeatedHashJob(job);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(job);
  return job;
}
VDK_GUEST_FUNCTION(kRepeatedHashJobDeleteEntry, DeleteRepeatedHashJob);

}  // namespace tavo::online::connection_manager
