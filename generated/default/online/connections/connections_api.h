// The connections layer's public operations (online framework subsystem 49), one header per
// topic.
#pragma once
// The framework core: construction, scheduler runs, the master lock.
#include "online/connections/framework_core.h"

// The call context: construction, its state machine, registration and completion callbacks.
#include "online/connections/call_context.h"

// Slot singletons: registration into the instance singleton tables and removal, three classes.
#include "online/connections/slot_singletons.h"
