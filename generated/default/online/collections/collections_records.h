// The framework collections' guest records, part 1 (online framework subsystem 45), one header
// per topic.
#pragma once

#include "online/collections/collections_pool_records.h"
