// The framework collections' guest records, part 1 (online framework subsystem 45), one header
// per topic.
#pragma once

// Objects and results.
#include "online/collections/collections_objects_records.h"
