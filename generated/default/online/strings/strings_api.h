// The strings-and-text subsystem's public operations (online framework subsystem 44), one header
// per topic.
#pragma once

// Allocation wrappers and deleting destructors.
#include "online/strings/allocation_wrappers.h"
// Collections and values.
#include "online/strings/intrusive_list_ranges.h"
#include "online/strings/queue_take_next.h"
#include "online/strings/container_lookups.h"
#include "online/strings/key_orderings.h"
#include "online/strings/ordered_tree_search.h"
// Time and numbers.
#include "online/strings/framework_clock.h"
#include "online/strings/wait_timer.h"
// Cipher and state machines.
#include "online/strings/keyed_cipher_entries.h"
#include "online/strings/lifecycle_children.h"
// Text.
#include "online/strings/framework_string.h"
#include "online/strings/growable_buffer.h"
// Objects and results: registry walks.
#include "online/strings/container_walks.h"
#include "online/strings/registry_walks.h"
// Objects and results: the process-wide registries and the stamped state record.
#include "online/strings/framework_registries.h"
#include "online/strings/stamped_state.h"
// Allocation and locks: the HTTP share locks.
#include "online/strings/http_share_locks.h"
// Sockets: registered key pairs.
#include "online/strings/registered_keys.h"
// Packets: the packet delay line.
#include "online/strings/packet_delay_line.h"
// Asynchronous operations and instances: per-instance variables and slot registrations.
#include "online/strings/per_instance_variables.h"
#include "online/strings/slot_registration.h"
// Diagnostics: the diagnostic counters and the trace line header.
#include "online/strings/diagnostic_counters.h"
#include "online/strings/trace_line_header.h"
