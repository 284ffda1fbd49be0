// The connections layer's public operations (online framework subsystem 49), one header per
// topic.
#pragma once
// The framework core: construction, scheduler runs, the master lock.
#include "online/connections/framework_core.h"
