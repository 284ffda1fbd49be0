// The message serialisation layer's public operations (online framework subsystem 48), one
// header per topic.
#pragma once

// The calling thread's last system error and selected instance.
#include "online/serialisation/instances/system_error.h"
// The message stream: typed values on the wire.
#include "online/serialisation/streams/message_stream.h"
// The call message: construction, reset, the length header and length-prefixed blocks.
#include "online/serialisation/messages/call_message.h"
// Connection messages: queueing on an owner, guarded forwarding.
#include "online/serialisation/messages/connection_messages.h"
// Fragment reassembly, bounded per connection.
#include "online/serialisation/messages/fragment_reassembly.h"
// Message hand-off: delivery to a connection's handler, payload appends, buffer filters.
#include "online/serialisation/messages/message_handoff.h"
// Typed values and counted strings on the message stream.
#include "online/serialisation/streams/stream_values.h"
// The hasher family: checksum, MD5, the keyed base, the digest fold (HMAC-MD5: strings/crypto/hmac_md5.h).
#include "online/serialisation/crypto/hashers.h"
// Signatures, repeated hashing, the default key and protected texts.
#include "online/serialisation/crypto/message_signatures.h"
// Byte arrays of random bytes from the secure source.
#include "online/serialisation/crypto/random_bytes.h"
// The transform stage: in-place forward and reverse transforms with byte counters.
#include "online/serialisation/codecs/transform_stage.h"
// The bit stream: values packed bit by bit, byte blocks.
#include "online/serialisation/streams/bit_stream.h"
// The pausable stopwatch.
#include "online/serialisation/timing/pausable_stopwatch.h"
// The link layer: the delivery queue, the network condition queues, the address mapping table,
// the packet relay, the datagram socket and keyed datagram sending.
#include "online/serialisation/links/delivery_queue.h"
#include "online/serialisation/links/condition_queues.h"
#include "online/serialisation/links/address_mapping.h"
#include "online/serialisation/links/packet_relay.h"
#include "online/serialisation/links/datagram_socket.h"
#include "online/serialisation/links/datagram_sending.h"
// Registered statistics and their registry.
#include "online/serialisation/statistics/registered_statistics.h"
// The receive reorder buffer.
#include "online/serialisation/messages/reorder_buffer.h"
// The keyed stream cipher object, its holders and the keyed-hasher holder.
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/serialisation/crypto/cipher_holders.h"
// Payload codecs, in-place transforms and transformed texts.
#include "online/serialisation/codecs/payload_codecs.h"
// The HTTP clients, their transfer tables and registry, the shared HTTP state's holder.
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/http_transfer_table.h"
#include "online/serialisation/http/shared_record_holder.h"
#include "online/serialisation/timing/elapsed_timers.h"
#include "online/serialisation/timing/window_waits.h"
#include "online/serialisation/instances/thread_joins.h"
// The singleton tables of the framework's instances, the instances and the slot readers.
#include "online/serialisation/instances/singleton_tables.h"
// Per-thread values and the per-thread queries.
#include "online/serialisation/instances/per_thread_values.h"
// Per-instance values as the calling thread reads them.
#include "online/serialisation/instances/per_instance_values.h"
// The remote-call service object's hooks and settings.
#include "online/serialisation/calls/service_hooks.h"
// The call payload job.
#include "online/serialisation/calls/call_payload_job.h"
// Loop pacing and bound-member jobs.
#include "online/serialisation/timing/loop_pacing.h"
// The framework core's teardown and waits, small deleting destructors.
#include "online/serialisation/teardown/core_teardown.h"
// The pending-call table.
#include "online/serialisation/calls/pending_calls.h"
// Operations under the master lock, the locked object set, framework access points.
#include "online/serialisation/master_lock/master_lock_operations.h"
#include "online/serialisation/master_lock/locked_object_set.h"
#include "online/serialisation/http/framework_access.h"
// The derived-result cache's lookup.
#include "online/serialisation/registries/derived_results.h"
// Snapshots of the rate-meter registry: serials, meters by name.
#include "online/serialisation/statistics/meter_registry_queries.h"
// Addressed targets, named record pairs and other small records.
#include "online/serialisation/registries/small_records.h"
// Handler registries, owning maps and small keyed records.
#include "online/serialisation/registries/handler_registries.h"
// Named registrations and the process-wide name registry.
#include "online/serialisation/registries/named_registrations.h"
// The named table of owned records.
#include "online/serialisation/registries/owned_record_table.h"
// Small destructors, forwarders and the empty virtual operation.
#include "online/serialisation/teardown/small_destructors.h"
