// The core runtime's public operations (online framework subsystem 43), one header per topic.
#pragma once

// Allocation and locks.
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/core_runtime/allocation/library_memory.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/core_runtime/locks/locked_accessors.h"
#include "online/core_runtime/lists/named_entry_table.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/http/transfer_group.h"
// Collections and values.
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/lists/vector_accessors.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/smoothed_average.h"
// Time and numbers.
#include "online/core_runtime/time/clock_resolution.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/core_runtime/numbers/secure_random.h"
#include "online/core_runtime/threads/priority_randomiser.h"
// Cipher and state machines.
#include "online/core_runtime/cipher/keyed_transform.h"
#include "online/core_runtime/cipher/md5.h"
#include "online/core_runtime/machines/state_machine_engine.h"
// Text.
#include "online/core_runtime/text/buffer_format.h"
#include "online/core_runtime/text/string_wire_mode.h"
#include "online/core_runtime/text/utf8_forward.h"
// Rate meters and statistics.
#include "online/core_runtime/statistics/lock.h"
#include "online/core_runtime/statistics/rate_meter.h"
// Packets and received buffers.
#include "online/core_runtime/packets/bit_stream.h"
#include "online/core_runtime/packets/buffer_send.h"
#include "online/core_runtime/packets/datagram_delivery.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/packets/payload_limit.h"
#include "online/core_runtime/packets/received_buffer.h"
// Sockets.
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/core_runtime/sockets/framework_socket.h"
#include "online/core_runtime/sockets/ip_address_object.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/network_startup.h"
#include "online/core_runtime/sockets/operation_set.h"
// Asynchronous operations and instances.
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/instances/shared_service.h"
#include "online/core_runtime/threads/worker_pool.h"
// Diagnostics: the float sample summary.
#include "online/core_runtime/statistics/float_sample_summary.h"
// HTTP transfers: named option setters.
#include "online/core_runtime/http/transfer_setters.h"
// Small members: record members, guarded tables, stored callbacks, the small classes and the
// members of their own.
#include "online/core_runtime/locks/guarded_tables.h"
#include "online/core_runtime/members/class_tables.h"
#include "online/core_runtime/members/default_methods.h"
#include "online/core_runtime/members/empty_bases.h"
#include "online/core_runtime/members/inner_forwarder.h"
#include "online/core_runtime/members/provider_request.h"
#include "online/core_runtime/members/record_members.h"
#include "online/core_runtime/members/ref_holder.h"
#include "online/core_runtime/members/stored_callback.h"
#include "online/core_runtime/members/strategy_slot.h"
#include "online/core_runtime/members/trace_output.h"
