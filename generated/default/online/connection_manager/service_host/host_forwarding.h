// Operations that reach the calling thread's service host (slot 1) instead of holding it: the
// first step of an endpoint-list job, which shows the host's addresses to the platform hooks
// object, the forwarding of an operation to the host's probe service and the driver of its probe
// rounds.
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

// The calling thread's host's probe service and connection manager (0 without a host or the
// member), and an attempt through the platform hooks (StartAttempt): bound at the probe
// service's kCurrentProbeServiceEntry and the endpoint-list job's kHostConnectionManagerEntry and
// kStartCandidateAttemptEntry.
uint32_t CurrentHostProbeService();
uint32_t CurrentHostConnectionManager();
void StartCandidateAttempt(uint32_t call, uint32_t address, uint32_t owner);

// The probe rounds' driver, run by every cycle of the manager's transport (the network thread's
// loop and PumpTransportOnce): under the master lock, when `manager` is the calling thread's
// host's manager and the host has a probe service, that service's round holder is updated (a
// ProbeRoundHolder on the host's reference, slot 1: RunProbeRound). The round's own next-round
// time keeps it to one round per ProbeRoundIntervalMs however often the cycle runs; the host
// takes its reference back under the same lock before it deletes the service.
void RunHostProbeRound(uint32_t manager);

}  // namespace tavo::online::connection_manager
