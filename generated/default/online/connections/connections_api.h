// The connections layer's public operations (online framework subsystem 49), one header per
// topic.
#pragma once
// The framework core: construction, scheduler runs, the master lock.
#include "online/connections/framework_core.h"

// The call context: construction, its state machine, registration and completion callbacks.
#include "online/connections/call_context.h"

// Call completion: by call id, from jobs and replies, the expiry and connection sweeps.
#include "online/connections/call_completion.h"

// Call jobs and request start: the call, polling and owner jobs, a request on a network host.
#include "online/connections/call_jobs.h"
