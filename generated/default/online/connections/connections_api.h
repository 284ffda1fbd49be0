// The connections layer's public operations (online framework subsystem 49), one header per
// topic.
#pragma once
// The framework core: construction, scheduler runs, the master lock.
#include "online/connections/framework_core.h"

// The call context: construction, its state machine, registration and completion callbacks.
#include "online/connections/call_context.h"

// The core's worker pool: its threads, their loop and work step, the stop that joins them.
#include "online/connections/worker_pool.h"

// Pumping a core, its own instance's or another's.
#include "online/connections/core_pumping.h"

// Function threads' start and the process-wide priority shuffler.
#include "online/connections/priority_shuffler.h"

// The payload-filter switch and the reset of the service's kinds' filters.
#include "online/connections/kind_payload_filters.h"
// Call completion: by call id, from jobs and replies, the expiry and connection sweeps.
#include "online/connections/call_completion.h"

// Call jobs and request start: the call, polling and owner jobs, a request on a network host.
#include "online/connections/call_jobs.h"
