// The call payload job: the job that carries a posted call's id, an object it owns and two
// copies of the call's payload to the framework's worker.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/online_methods.h"

namespace tavo::online::serialisation {

struct CallPayloadJobRecord {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 owned_object;            // deleted (slot 0, flag 1) with the job
  foundation::PooledBufferView first;  // copy of the payload
  vdk::be_u32 reserved;
  vdk::be_u32 value_a;
  vdk::be_u32 value_b;
  foundation::PooledBufferView second;  // second copy of the payload
  vdk::be_u32 final_word;               // the poster's value
  vdk::Pad<8> pad;
};
VDK_RECORD_SIZE(CallPayloadJobRecord, 128);
VDK_RECORD_OFFSET(CallPayloadJobRecord, call_id, 56);
VDK_RECORD_OFFSET(CallPayloadJobRecord, first, 64);
VDK_RECORD_OFFSET(CallPayloadJobRecord, value_a, 88);
VDK_RECORD_OFFSET(CallPayloadJobRecord, second, 96);
VDK_RECORD_OFFSET(CallPayloadJobRecord, final_word, 116);

inline constexpr vdk::own::Block kPayloadJobMethods =
    MethodRun(48, MethodGroup::kAsyncAndInstances);
// Slot 0: the owned object deleted (its slot 0, flag 1), the second then the first buffer
// wiped and destroyed, the job left a bare reference-counted base (count 0), then with bit 0 of flags the
// job goes back (category 3). Returns the job. Its destructor body is CallPayloadJobDestroy.
inline constexpr vdk::guest::Entry<kPayloadJobMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kCallPayloadJobDeleteEntry;
// Slot 3: the run step (below).
inline constexpr vdk::guest::Entry<kPayloadJobMethods.Address(1), uint32_t(uint32_t)>
    kCallPayloadJobStepEntry;
uint32_t CallPayloadJobTable();
uint32_t CallPayloadJobDelete(uint32_t job, uint32_t flags);

// The kind (the operation's owner word) of a posted repeated digest.
inline constexpr uint32_t kDigestPayloadJobKind = 2;
// The run step. A job of the digest kind digests its first payload copy repeatedly
// (HashRepeatedly) with its owned object as the hasher for value A rounds, stores the digest in
// the ByteArray at value B, and ends the call of its id Succeeded ({0x00010001}); without a
// hasher, with more rounds than HashRepeatedly runs, or with a result outside guest memory the
// call ends Failed ({0x80010001}) and nothing is stored. A call no longer registered when the
// digest is ready (it ended first) is left as it is and nothing is stored. A job of any other
// kind does nothing.
// The base's end step then finishes the job. Returns 0.
uint32_t CallPayloadJobStep(uint32_t job);
inline void CallPayloadJobDestroy(uint32_t job) {
  CallPayloadJobDelete(job, 0);
}

// Builds the job in the caller's 128 bytes: the operation base (count 1, state New, `owner`),
// the call id, the owned object, two buffers of capacity 1024 each holding a copy of `payload`'s
// bytes, value A and B, reserved and final word 0. Returns the job. Alias:
// ConstructCallPayloadJob.
uint32_t CallPayloadJobInit(uint32_t job, uint32_t owner, uint32_t call_id, uint32_t owned_object,
                            uint32_t payload, uint32_t value_a, uint32_t value_b);
inline constexpr auto ConstructCallPayloadJob = &CallPayloadJobInit;

}  // namespace tavo::online::serialisation
