// The QoS lookup job (secure_address_records.h: QosLookupJob): a scheduled operation that serves
// one call: it starts the console's QoS lookup of its endpoint records (StartQosLookup), then every
// 50 ms applies the results to the records until one is selected (the call succeeds), the lookup
// cannot start (0x80010001) or the deadline passes (0x8001000B); a call that ended or was
// cancelled finishes the job at its next step. A finished job releases the console's result.
// Its key slots are wiped when it goes.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// An operation of the job's class (reference count 1, owner word `owner`) serving `call_id` over
// the record list `endpoints` (not owned), deadline now + timeout (-1: none), completion word 0,
// no result, the key slots zeroed. Returns the job.
uint32_t ConstructQosLookupJob(uint32_t job, uint32_t owner, uint32_t call_id, uint32_t endpoints,
                               int32_t timeout_ms);
// The job's step (run by the job scheduler).
uint32_t QosLookupJobStep(uint32_t job);
// The job's results applied to its records (ApplyQosResultsTo); nothing without a result.
void ApplyQosResults(uint32_t job);
// The deleting destructor: the console result released, the key slots wiped, the base destroyed,
// then with bit 0 of flags the block goes back (category 3). Returns the job.
uint32_t DeleteQosLookupJob(uint32_t job, uint32_t flags);

}  // namespace tavo::online::connection_manager
