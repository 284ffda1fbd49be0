// The core runtime's public operations (online framework subsystem 43), one header per topic.
#pragma once

// Allocation and locks.
#include "online/core_runtime/framework_allocator.h"
#include "online/core_runtime/framework_lock.h"
#include "online/core_runtime/library_memory.h"
#include "online/core_runtime/statistic_lists.h"
#include "online/core_runtime/locked_accessors.h"
#include "online/core_runtime/named_entry_table.h"
#include "online/core_runtime/curl_handles.h"
#include "online/core_runtime/http_transfer_group.h"
// Collections and values.
#include "online/core_runtime/intrusive_list.h"
#include "online/core_runtime/sequence_order.h"
#include "online/core_runtime/small_runtime_operations.h"
// Time and numbers.
#include "online/core_runtime/global_random.h"
#include "online/core_runtime/priority_randomiser.h"
// Cipher and state machines.
#include "online/core_runtime/keyed_transform.h"
#include "online/core_runtime/md5.h"
#include "online/core_runtime/state_machine_engine.h"
// Text.
#include "online/core_runtime/text_buffer_format.h"
// Rate meters and statistics.
#include "online/core_runtime/statistics_lock.h"
#include "online/core_runtime/rate_meter.h"
// Packets and received buffers.
#include "online/core_runtime/buffer_send.h"
#include "online/core_runtime/net_packet.h"
#include "online/core_runtime/received_buffer.h"
// Sockets.
#include "online/core_runtime/address_scheme.h"
#include "online/core_runtime/framework_socket.h"
#include "online/core_runtime/net_socket.h"
#include "online/core_runtime/network_startup.h"
#include "online/core_runtime/socket_operation_set.h"
// Asynchronous operations and instances.
#include "online/core_runtime/async_operation.h"
#include "online/core_runtime/instance_slot_tables.h"
#include "online/core_runtime/slot_event_table.h"
#include "online/core_runtime/worker_pool.h"
// Diagnostics: the float sample summary.
#include "online/core_runtime/float_sample_summary.h"
// HTTP transfers: named option setters.
#include "online/core_runtime/http_transfer_setters.h"
// Small members: record members, guarded tables, stored callbacks and short members.
#include "online/core_runtime/guarded_tables.h"
#include "online/core_runtime/record_members.h"
#include "online/core_runtime/small_members.h"
#include "online/core_runtime/stored_callback.h"
