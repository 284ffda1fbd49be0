// The public operations of the connection manager (online framework subsystem 50), one header per
// topic.
#pragma once
#include "online/connection_manager/texts/string_record_operations.h"
// Endpoint addresses: the record's construction, parse, copy and accessors; its parameters; the
// text grammar.
#include "online/connection_manager/endpoint_address/address_grammar.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
// Option texts parsed into option sets.
#include "online/connection_manager/texts/option_set.h"

#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connection_manager/framework/json_allocation.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/connection_manager/connection/transport_connections.h"
// Address lists, address groups and candidate ordering, endpoint records.
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
// The hash result cache and the repeated hashing job.
#include "online/connection_manager/hashing/hash_result_cache.h"
#include "online/connection_manager/hashing/repeated_hash_job.h"
// A connection's packet send, connect and termination, time-outs and data send.
#include "online/connection_manager/connection/connection_send.h"
#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection/connection_timeouts.h"
#include "online/connection_manager/connection/connection_data_send.h"
#include "online/connection_manager/manager/connection_manager.h"
// The endpoint-list job and its candidate attempts.
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/endpoint_list_job/candidate_attempts.h"
// Endpoint records and the records call; call starters and the call expiry job.
#include "online/connection_manager/address_lists/endpoint_record_lists.h"
#include "online/connection_manager/calls/call_starters.h"
// Stream port bindings and the probe sender.
#include "online/connection_manager/streams/stream_port_bindings.h"
// The addressed endpoint.
#include "online/connection_manager/connection/addressed_endpoints.h"
// The address probe service and its probed-peer list.
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probed_peers.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service/address_selection.h"
#include "online/connection_manager/secure_addresses/qos_lookup_job.h"
// Secure-address resolution and the QoS lookup's start; the probe service's control datagrams and
// its retry and records call jobs.
#include "online/connection_manager/secure_addresses/secure_addresses.h"
#include "online/connection_manager/probe_service/control_datagrams.h"
#include "online/connection_manager/probe_service/probe_call_jobs.h"
// The transport connection's own queries, the stream's receive side and the connection's packet
// handling.
#include "online/connection_manager/connection/connection_queries.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/connection/connection_packet_handling.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
// The manager's datagram intake, packet dispatch and packet send; its update pass.
#include "online/connection_manager/traffic/packet_dispatch.h"
#include "online/connection_manager/traffic/manager_update.h"
// The endpoint-list job and its candidate attempts.
// Endpoint records and the records call; call starters and the call expiry job.
// The address probe service and its probed-peer list.
// The service host and its users, the platform hooks object, the network thread and its pump.
#include "online/connection_manager/service_host/platform_hooks.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/service_host/host_forwarding.h"
#include "online/connection_manager/streams/stream_connection_lookup.h"
// Stream address operations: the peer stream byte, Unconnected packets and raw datagrams handed
// over; the datagram port.
#include "online/connection_manager/streams/stream_addresses.h"
#include "online/connection_manager/streams/datagram_ports.h"
// The service host and its users, the platform hooks object, the network thread and its pump.
// The manager's datagram intake, packet dispatch and packet send; its update pass.
// Stream address operations: the peer stream byte, Unconnected packets and raw datagrams handed
// over; the datagram port.
// The local addresses and ports.
// The endpoint-list job's lookup of a call target, its request and its finish.
#include "online/connection_manager/endpoint_list_job/endpoint_list_lookup.h"
// The global address registry's uses: a released port's addresses withdrawn, the default local
// address of an object.
#include "online/connection_manager/manager/registry_addresses.h"
// The manager's network-host operations, its address-mapping member and the mapping operations.
#include "online/connection_manager/manager/host_address_mapping.h"
// The managed transfer: a request buffer posted to a web address through the shared HTTP
// client, its reply appended to a reply buffer.
#include "online/connection_manager/calls/managed_transfers.h"
