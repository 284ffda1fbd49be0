// The endpoint-list job's inner loop over its working candidates (endpoint_list_job.h): re-planning
// the candidates and the time per attempt, giving the working addresses one peer id and handing
// them to the address probe service, picking the probed candidate with the smallest round trip,
// the time-boxed attempt on the current candidate and its check. Each step arms the next one or
// waits (state 1, kCandidatePollMs) to run again.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// How often a probe wait or an attempt in progress is looked at again.
inline constexpr uint32_t kCandidatePollMs = 100;

// The settings these steps read: the time per attempt when not 0 (else computed; default 0), and
// how long the probes are waited for (signed ms; default kDefaultProbeWaitMs). A framework reset
// restores both.
inline constexpr int32_t kDefaultProbeWaitMs = 2000;
uint32_t CandidateTimeoutOverride();
void SetCandidateTimeoutOverride(uint32_t ms);
int32_t ProbeWaitMs();
void SetProbeWaitMs(int32_t ms);

// Duplicates (by text) dropped from the candidates, in order; the slice computed; the host's
// first step armed.
void ReplanEndpointListJob(uint32_t job);
void ProbeCandidatesStep(uint32_t job);
void PickProbedCandidate(uint32_t job);
void AttemptCandidate(uint32_t job);
void CheckCandidateAttempt(uint32_t job);

}  // namespace tavo::online::connection_manager
