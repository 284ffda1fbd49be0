// The connections layer's public operations (online framework subsystem 49), one header per
// topic.
#pragma once
// The framework core: construction, scheduler runs, the master lock.
#include "online/connections/framework_core.h"

// The call context: construction, its state machine, registration and completion callbacks.
#include "online/connections/call_context.h"

// HTTP requests: construction, reset, preparations, the response callbacks and their bounds.
#include "online/connections/http_requests.h"

// HTTP calls: start, the perform job and thread, pumping, finished transfers.
#include "online/connections/http_transfers.h"
