// The records of the connection manager (online framework subsystem 50) as they lie in guest memory,
// one header per topic.
#pragma once
#include "online/connection_manager/connection_manager_string_records.h"
