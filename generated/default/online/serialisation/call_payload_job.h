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
// destroyed, the job left a bare reference-counted base (count 0), then with bit 0 of flags the
// job goes back (category 3). Returns the job. Its destructor body is CallPayloadJobDestroy.
inline constexpr vdk::guest::Entry<kPayloadJobMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kCallPayloadJobDeleteEntry;
uint32_t CallPayloadJobTable();
uint32_t CallPayloadJobDelete(uint32_t job, uint32_t flags);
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
