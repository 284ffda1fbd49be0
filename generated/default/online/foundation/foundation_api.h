// The foundation's public operations (online framework subsystem 42), one header per topic.
#pragma once

// Objects and results.
#include "online/foundation/framework_result.h"
#include "online/foundation/ref_counted.h"
