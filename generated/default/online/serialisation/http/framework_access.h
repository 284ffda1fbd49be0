// Small entry points to shared framework state: the process-wide shared HTTP state (made on
// first use, kept while anyone holds it), the root's auxiliary object, and two questions about
// the core's worker pool that decide how a caller waits.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/text/strings_text_records.h"

namespace tavo::online::serialisation {

// A parameter object's slot 1: (parameter, value, address of the further arguments) -> result.
inline constexpr uint32_t kTransferParameterSetSlot = 1;

// The reference-counted holder of the shared HTTP state.
struct SharedHttpHolderRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 state;  // SharedHttpStateRecord, or 0 when it could not be had
};
VDK_RECORD_SIZE(SharedHttpHolderRecord, 12);

// Three strings and a word, then the HTTP transfer registry.
struct SharedHttpStateRecord {
  strings::FrameworkString first;
  vdk::be_u32 word;
  strings::FrameworkString second;
  strings::FrameworkString third;
};
VDK_RECORD_SIZE(SharedHttpStateRecord, 16);
inline constexpr uint32_t kSharedHttpRegistryOffset = 16;
// The transfer registry's map from a kind to its parameter object (a WordMapElement map).
inline constexpr uint32_t kTransferRegistryParametersOffset = 16;

// The holder's class, construction and destruction are the shared record holder's (the HTTP
// clients' serialisation/http/shared_record_holder.h); these are its process-wide acquisition and its
// users' entry points.

// The current holder with one reference for the caller; made (with its state) when there is
// none. 0 when the holder cannot be had.
uint32_t AcquireSharedHttpState();
// Releases one reference of the current holder; the last one destroys it and clears the global.
void ReleaseSharedHttpState();
// The current holder or 0, no reference taken.
uint32_t PeekSharedHttpState();
// Forwards a parameter to the holder's transfer registry: the parameter object's slot 1 result
// for (value, arguments), or 0 when none is registered for `type_id`.
uint32_t SetSharedHttpParameter(uint32_t holder, uint32_t type_id, uint32_t value,
                                uint32_t arguments);
// The live root's auxiliary object (its ThreadScopeRegistry, connection_manager/framework/thread_scopes.h),
// or 0.
uint32_t GetRootAuxObject();
// True when the core's worker pool runs and the caller is not the core's worker thread (also
// WorkersServeCurrentInstance, connection_manager/framework/framework_waits.h).
bool CanWaitForWorker();
// Runs one scheduler step (deadline 0, no flags) when the core's worker pool is stopped.
void PumpWithoutWorker();

}  // namespace tavo::online::serialisation
