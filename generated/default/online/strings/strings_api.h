// The strings-and-text subsystem's public operations (online framework subsystem 44), one header
// per topic.
#pragma once

// Allocation wrappers and deleting destructors.
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/memory/owning_holders.h"
#include "online/strings/memory/counted_reference_holders.h"
// Collections and values.
#include "online/strings/containers/intrusive_list_ranges.h"
#include "online/strings/containers/intrusive_list_identity.h"
#include "online/strings/events/queue_take_next.h"
#include "online/strings/containers/container_lookups.h"
#include "online/strings/containers/key_orderings.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/containers/sequence_map.h"
// Time and numbers.
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/wait_timer.h"
#include "online/strings/timing/rate_meter_adapters.h"
// Cipher and state machines.
#include "online/strings/crypto/keyed_cipher_entries.h"
#include "online/strings/crypto/hmac_md5.h"
#include "online/strings/registries/lifecycle_children.h"
// Text.
#include "online/strings/text/framework_string.h"
#include "online/strings/text/growable_buffer.h"
#include "online/strings/text/argument_splitting.h"
#include "online/strings/text/token_list.h"
// Objects and results: registry walks.
#include "online/strings/containers/container_walks.h"
#include "online/strings/registries/registry_walks.h"
// Objects and results: the process-wide registries and the stamped state record.
#include "online/strings/registries/framework_registries.h"
#include "online/strings/registries/stamped_state.h"
// Allocation and locks: the HTTP share locks and libcurl's set-up.
#include "online/strings/http/http_library_setup.h"
#include "online/strings/http/http_share_locks.h"
// Sockets: registered key pairs.
#include "online/strings/crypto/registered_keys.h"
// Packets: the packet delay line.
#include "online/strings/events/packet_delay_line.h"
// Asynchronous operations and instances: per-instance variables and slot registrations.
#include "online/strings/instances/per_instance_variables.h"
#include "online/strings/jobs/timed_operations.h"
#include "online/strings/jobs/job_queries.h"
#include "online/strings/events/event_adapters.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/events/slot_registration.h"
// Diagnostics: the diagnostic counters and the trace line header.
#include "online/strings/diagnostics/diagnostic_counters.h"
#include "online/strings/diagnostics/trace_line_header.h"
// Container accessors and address-keyed maps.
#include "online/strings/containers/address_maps.h"
#include "online/strings/containers/container_accessors.h"
