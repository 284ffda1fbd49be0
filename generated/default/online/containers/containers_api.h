// The container layer's public operations (online framework subsystem 46), one header per
// topic.
#pragma once

// The containers' storage allocator.
#include "online/containers/container_allocator.h"
// Element rules, the byte-keyed table, call-size statistics.
#include "online/containers/byte_keyed_table.h"
#include "online/containers/call_size_statistics.h"
#include "online/containers/element_rules.h"
