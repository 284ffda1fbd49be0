// The connections layer's records, one header per topic.
#pragma once
// The framework core and the job scheduler's members.
#include "online/connections/connections_core_records.h"

// The call context.
#include "online/connections/connections_call_records.h"

// The HTTP request and the response its caller receives.
#include "online/connections/connections_http_records.h"
