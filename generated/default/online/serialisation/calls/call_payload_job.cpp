// The call payload job: its class, construction and destruction.
#include "online/serialisation/calls/call_payload_job.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/connections/calls/call_completion.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// The operation base's slots with the job's own deleting destructor in slot 0.
constexpr auto kPayloadJobSlots = core_runtime::AsyncOperationSlots(
    kCallPayloadJobStepEntry.kAddress, kCallPayloadJobDeleteEntry.kAddress);
constinit const foundation::FrameworkClass kCallPayloadJobClass{"CallPayloadJob", kPayloadJobSlots};

constexpr uint32_t kPayloadCapacity = 1024;

}  // namespace

uint32_t CallPayloadJobTable() {
  return kCallPayloadJobClass.Table();
}

// The job takes over owned_object, which CallPayloadJobDelete later deletes, so the caller must
// not delete it as well. What the plain words mean depends on owner: for kDigestPayloadJobKind the
// step reads owned_object as the hasher, value_a as the round count and value_b as the guest
// address of the result array.
uint32_t CallPayloadJobInit(uint32_t job, uint32_t owner, uint32_t call_id, uint32_t owned_object,
                            uint32_t payload, uint32_t value_a, uint32_t value_b) {
  vdk::guest::Enter<"CallPayloadJobInit">();
  core_runtime::AsyncOperationInit(job, owner);
  CallPayloadJobRecord& record = At<CallPayloadJobRecord>(job);
  // Set after the base's construction, so that the job's own slots are the ones left in place.
  record.base.table = kCallPayloadJobClass.Table();
  record.call_id = call_id;
  record.owned_object = owned_object;
  record.reserved = 0;
  record.value_a = value_a;
  record.value_b = value_b;
  record.final_word = 0;
  const uint32_t first = job + offsetof(CallPayloadJobRecord, first);
  const uint32_t second = job + offsetof(CallPayloadJobRecord, second);
  // Both buffers must exist before the assignments below fill them.
  shared_objects::PooledBufferCreate(first, kPayloadCapacity);
  shared_objects::PooledBufferCreate(second, kPayloadCapacity);
  shared_objects::PooledBufferAssign(first, payload);
  shared_objects::PooledBufferAssign(second, payload);
  return job;
}

uint32_t CallPayloadJobStep(uint32_t job) {
  vdk::guest::Enter(kCallPayloadJobStepEntry);
  const CallPayloadJobRecord& record = At<CallPayloadJobRecord>(job);
  // The owner word doubles as the job's kind: 2 goes on, while any other value returns before the
  // call or the result is touched.
  if (record.base.owner != kDigestPayloadJobKind) return 0;
  const uint32_t hasher = record.owned_object;
  const uint32_t rounds = record.value_a;
  const uint32_t result = record.value_b;
  // The digest is made outside the master lock; it reaches the result only while the call is
  // still registered (a call that ended first, by its deadline or its connection, may have taken
  // its result array with it).
  vdk::guest::StackLocal<core_runtime::ByteArrayRecord> digest;
  // The zero test comes first, and the bound is inclusive: exactly kMaxHashRounds rounds still
  // run. Rounds are unsigned, so a negative count passed in would be a huge one and be refused.
  const bool made = hasher != 0 && vdk::guest::Holds<foundation::RefCountedRecord>(hasher) &&
                    rounds <= kMaxHashRounds;
  if (made) {
    HashRepeatedly(digest.address(), hasher, job + offsetof(CallPayloadJobRecord, first), rounds);
  } else {
    // An empty array, so that the destroy at the end has a constructed one on this path too.
    core_runtime::ByteArrayInit(digest.address());
  }
  {
    // Held from the lookup to the completion: UnregisterPendingCall takes the same lock, so the
    // call found cannot be unregistered by another thread in between.
    const connections::MasterLockScope lock;
    const uint32_t call =
        LookUpPendingCall(remote_calls::GetPendingCallTable(), record.call_id);
    if (call != 0) {
      bool stored = false;
      if (made && vdk::guest::Holds<core_runtime::ByteArrayRecord>(result)) {
        core_runtime::ByteArrayAssign(result, digest.address());
        // The copy is judged by its length: if a 20-byte digest leaves the result at 0 bytes,
        // stored stays false and the call ends as failed.
        stored = core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(result)) ==
                 core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(digest.address()));
      }
      vdk::guest::StackLocal<foundation::FrameworkResult> outcome;
      foundation::StoreResult(outcome.address(),
                              stored ? foundation::kResultSuccess : foundation::kResultFailure);
      connections::CompletePendingCall(record.call_id, outcome.address());
    }
  }
  core_runtime::ByteArrayDestroy(digest.address());
  return 0;
}
VDK_GUEST_FUNCTION(kCallPayloadJobStepEntry, CallPayloadJobStep);

uint32_t CallPayloadJobDelete(uint32_t job, uint32_t flags) {
  vdk::guest::Enter<"CallPayloadJobDelete">();
  CallPayloadJobRecord& record = At<CallPayloadJobRecord>(job);
  // The field is cleared before the object is deleted, so the job no longer names it while its
  // destructor runs.
  const uint32_t owned = record.owned_object;
  record.owned_object = 0;
  if (owned != 0) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, owned, 1u);
  // The payload may be a secret (a posted derivation digests a password or a key): both copies
  // are wiped before their storage goes back.
  WipeAndDestroyBuffer(job + offsetof(CallPayloadJobRecord, second));
  WipeAndDestroyBuffer(job + offsetof(CallPayloadJobRecord, first));
  record.base.table = foundation::RefCountedTable();
  record.base.count = 0;
  // Only bit 0 counts: flags 1 or 3 free the storage, while 0, as CallPayloadJobDestroy passes,
  // leaves it to the caller.
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(job, core_runtime::AllocationCategory::kObject);
  // After a release this is only an address and must not be read through.
  return job;
}
VDK_GUEST_FUNCTION(kCallPayloadJobDeleteEntry, CallPayloadJobDelete);

}  // namespace tavo::online::serialisation
