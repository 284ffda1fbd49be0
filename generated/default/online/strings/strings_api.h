// The strings-and-text subsystem's public operations (online framework subsystem 44), one header
// per topic.
#pragma once

// Allocation wrappers and deleting destructors.
#include "online/strings/allocation_wrappers.h"
#include "online/strings/owning_holders.h"
#include "online/strings/counted_reference_holders.h"
// Collections and values.
#include "online/strings/intrusive_list_ranges.h"
#include "online/strings/intrusive_list_identity.h"
#include "online/strings/queue_take_next.h"
#include "online/strings/container_lookups.h"
#include "online/strings/key_orderings.h"
#include "online/strings/ordered_tree_search.h"
#include "online/strings/sequence_map.h"
// Time and numbers.
#include "online/strings/framework_clock.h"
#include "online/strings/wait_timer.h"
#include "online/strings/rate_meter_adapters.h"
// Cipher and state machines.
#include "online/strings/keyed_cipher_entries.h"
#include "online/strings/hmac_md5.h"
#include "online/strings/lifecycle_children.h"
// Text.
#include "online/strings/framework_string.h"
#include "online/strings/growable_buffer.h"
#include "online/strings/argument_splitting.h"
#include "online/strings/token_list.h"
// Objects and results: registry walks.
#include "online/strings/container_walks.h"
#include "online/strings/registry_walks.h"
// Objects and results: the process-wide registries and the stamped state record.
#include "online/strings/framework_registries.h"
#include "online/strings/stamped_state.h"
// Allocation and locks: the HTTP share locks and libcurl's set-up.
#include "online/strings/http_library_setup.h"
#include "online/strings/http_share_locks.h"
// Sockets: registered key pairs.
#include "online/strings/registered_keys.h"
// Packets: the packet delay line.
#include "online/strings/packet_delay_line.h"
// Asynchronous operations and instances: per-instance variables and slot registrations.
#include "online/strings/per_instance_variables.h"
#include "online/strings/timed_operations.h"
#include "online/strings/job_queries.h"
#include "online/strings/event_adapters.h"
#include "online/strings/kind_settings.h"
#include "online/strings/slot_registration.h"
// Diagnostics: the diagnostic counters and the trace line header.
#include "online/strings/diagnostic_counters.h"
#include "online/strings/trace_line_header.h"
// Container accessors and address-keyed maps.
#include "online/strings/address_maps.h"
#include "online/strings/container_accessors.h"
