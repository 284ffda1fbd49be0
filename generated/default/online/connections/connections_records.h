// The connections layer's records, one header per topic.
#pragma once
// The framework core and the job scheduler's members.
#include "online/connections/connections_core_records.h"

// The call context.
#include "online/connections/connections_call_records.h"

// The call jobs, reply records and the results of call completion.
#include "online/connections/connections_jobs_records.h"
