// The framework collections' public operations, part 1 (online framework subsystem 45), one
// header per topic.
#pragma once

// Time and numbers: the interval timer and timed operation completion.
#include "online/collections/interval_timer.h"
#include "online/collections/timed_operation_completion.h"
