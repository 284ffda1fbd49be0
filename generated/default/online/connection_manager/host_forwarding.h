// Operations that reach the calling thread's service host (slot 1) instead of holding it: the
// first step of an endpoint-list job, which shows the host's addresses to the platform hooks
// object, and the forwarding of an operation to the host's probe service.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The endpoint-list job's first step: under the host's address-list lock, the platform hooks
// object's host-addresses operation with the host's list and the job's candidates; then the job
// armed with ArmNextCallStep. Without a host only the arming. Bound at
// kEndpointListJobHostStepEntry.
void EndpointListJobHostStep(uint32_t job);
// The probe service's forwarding operation (slot 3) with (a, b, c): its result, 0 without a host
// or a probe service. `object` is not read.
uint32_t ForwardToProbeService(uint32_t object, uint32_t a, uint32_t b, uint32_t c);

}  // namespace tavo::online::connection_manager
