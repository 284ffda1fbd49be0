// The connections layer's public operations (online framework subsystem 49), one header per
// topic.
#pragma once
// The framework core: construction, scheduler runs, the master lock.
#include "online/connections/core/framework_core.h"

// The call context: construction, its state machine, registration and completion callbacks.
#include "online/connections/calls/call_context.h"

// Slot singletons: registration into the instance singleton tables and removal, three classes.
#include "online/connections/framework_objects/slot_singletons.h"

// The owning object list (clearing and teardown) and the state holder's deletion.
#include "online/connections/framework_objects/owning_object_list.h"

// Small framework objects: the text-slot table, word lists by key, the named-value snapshot, the
// boxed HTTP transfer handle, the service-reference holder's teardown.
#include "online/connections/framework_objects/small_framework_objects.h"
// HTTP requests: construction, reset, preparations, the response callbacks and their bounds.
#include "online/connections/http/http_requests.h"

// HTTP calls: start, the perform job and thread, pumping, finished transfers.
#include "online/connections/http/http_transfers.h"
// The core's worker pool: its threads, their loop and work step, the stop that joins them.
#include "online/connections/core/worker_pool.h"

// Pumping a core, its own instance's or another's.
#include "online/connections/core/core_pumping.h"

// Function threads' start and the process-wide priority shuffler.
#include "online/connections/core/priority_shuffler.h"

// The payload-filter switch and the reset of the service's kinds' filters.
#include "online/connections/payload_filters/kind_payload_filters.h"
// Call completion: by call id, from jobs and replies, the expiry and connection sweeps.
#include "online/connections/calls/call_completion.h"

// Call jobs and request start: the call, polling and owner jobs, a request on a network host.
#include "online/connections/calls/call_jobs.h"

// The transport packet's wire form: encoding and decoding one packet.
#include "online/connections/packets/transport_codec.h"
// Received datagrams cut into transport packets.
#include "online/connections/packets/datagram_decoding.h"
// The stream type's coarse clock and the grouping tests of queued packets.
#include "online/connections/packets/packet_grouping.h"
// The manager's pending-send list of outgoing packet groups.
#include "online/connections/packets/outgoing_groups.h"
// The service host's transforms published in the settings of the stream types it protects.
#include "online/connections/payload_filters/stream_type_transforms.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connections/stream_tables/type_eight_stream.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/packets/datagram_assembly.h"
#include "online/connections/keep_alive/keep_alive_packet.h"
#include "online/connections/network_host/transport_ports.h"
#include "online/connections/keep_alive/keep_alive_control.h"
#include "online/connections/framework_objects/object_teardown.h"
#include "online/connections/service_objects/lifecycle_service_object.h"
#include "online/connections/calls/timed_call_steps.h"
#include "online/connections/service_objects/address_registry.h"
#include "online/connections/stream_tables/stream_notifications.h"
#include "online/connections/framework_objects/auxiliary_record_setup.h"
