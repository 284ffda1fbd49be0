// The framework collections' public operations, part 1 (online framework subsystem 45), one
// header per topic.
#pragma once

// Lookups of the connection layer.
#include "online/collections/connection_lookups.h"
// Id tables and object-holding maps.
#include "online/collections/id_tables.h"
