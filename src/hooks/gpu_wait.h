// The GPU wait throttle. The console's Direct3D waits for the GPU by calling its polling routine
// (guest 0x82316B40) over and over; on the host that spin would burn a core while the GPU
// emulation runs on other threads. M11GpuWaitStep, called by the routine after its prologue on
// every poll, lets the first 256 polls of a run (polls less than 0.2 ms apart) spin freely and
// turns the rest into sleeps of about 0.1 ms. TAVO_GPU_WAIT=spin keeps the plain busy-wait.
//
// Each run that slept is reported in the event file (event_log.h) as a kind-10 record when the
// next run begins: A the performance counter at the run's start, B the run's length in
// microseconds, C (min(sleeps, 0xFFFF) << 16) | min(longest sleep in microseconds, 0xFFFF).
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

namespace tavo::hooks {

// One poll of the calling guest thread. Reads and changes nothing in the context or guest memory.
void M11GpuWaitStep(vdk::PPCContext& ctx);

namespace testing {
// Tests only: reads TAVO_GPU_WAIT again at the next poll, clears the calling thread's run state
// and the process-wide sleep count.
void ResetGpuWait();
// Tests only: replaces the short sleep by a function of the test's (null restores the real one).
void SetGpuWaitSleep(void (*sleep)());
}  // namespace testing

}  // namespace tavo::hooks
