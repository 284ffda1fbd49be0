// The connections layer's public operations (online framework subsystem 49), one header per
// topic.
#pragma once

// The call context: construction, its state machine, registration and completion callbacks.
#include "online/connections/call_context.h"
