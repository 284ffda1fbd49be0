// The steps of a timed call operation (the endpoint-list job, connection_manager/
// endpoint_list_job_records.h): arming its time-out, arming its next queued step and the steps
// that end its call when the time-out fires or no step is left. A step runs with the operation
// as its only argument; arming replaces the operation's step record and sets its start time.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connections/connections_teardown_methods.h"

namespace tavo::online::connections {

// Whether the time-out must still be armed: true when the operation's call is no longer
// registered in the pending-call table (or there is no table), else its time-out switch.
bool TimeoutStillNeeded(uint32_t operation);
// When TimeoutStillNeeded: armed with CancelOperationCall. Otherwise left as it is.
void ArmCallTimeout(uint32_t operation);
// Armed with a copy of the first queued step record, which leaves the queue; with none left,
// armed with FailCallOnTimeout. Bound at the endpoint-list job's kArmNextCallStepEntry.
void ArmNextCallStep(uint32_t operation);
// The call to Cancelled {0x80010004}; the link's use ended and the link cleared when the
// operation holds one; the operation finished (state 5, its completion callback).
void CancelOperationCall(uint32_t operation);
// The call to Failed {0x80050002}, then the operation finished.
void FailCallOnTimeout(uint32_t operation);

}  // namespace tavo::online::connections
