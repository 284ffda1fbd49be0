// The framework collections' guest records, part 1 (online framework subsystem 45), one header
// per topic.
#pragma once

// Container elements: the deadline queue's entries.
#include "online/collections/collections_storage_records.h"
