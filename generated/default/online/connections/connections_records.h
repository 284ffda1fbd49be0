// The connections layer's records, one header per topic.
#pragma once

// The call context.
#include "online/connections/connections_call_records.h"
