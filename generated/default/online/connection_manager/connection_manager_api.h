// The public operations of the connection manager (online framework subsystem 50), one header per
// topic.
#pragma once

#include "online/connection_manager/framework_root.h"
#include "online/connection_manager/framework_waits.h"
#include "online/connection_manager/json_allocation.h"
#include "online/connection_manager/thread_scopes.h"
