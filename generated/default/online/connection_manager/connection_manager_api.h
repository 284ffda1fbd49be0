// The public operations of the connection manager (online framework subsystem 50), one header per
// topic.
#pragma once
#include "online/connection_manager/string_records.h"
// Endpoint addresses: the record's construction, parse, copy and accessors; its parameters; the
// text grammar.
#include "online/connection_manager/address_grammar.h"
#include "online/connection_manager/address_parameters.h"
#include "online/connection_manager/endpoint_address.h"
// Option texts parsed into option sets.
#include "online/connection_manager/option_set.h"

#include "online/connection_manager/framework_root.h"
#include "online/connection_manager/framework_waits.h"
#include "online/connection_manager/json_allocation.h"
#include "online/connection_manager/thread_scopes.h"
#include "online/connection_manager/transport_connections.h"
// Address lists, address groups and candidate ordering, endpoint records.
#include "online/connection_manager/address_lists.h"
#include "online/connection_manager/address_groups.h"
// The hash result cache and the repeated hashing job.
#include "online/connection_manager/hash_result_cache.h"
#include "online/connection_manager/repeated_hash_job.h"
// A connection's packet send, connect and termination, time-outs and data send.
#include "online/connection_manager/connection_send.h"
#include "online/connection_manager/connection_connect.h"
#include "online/connection_manager/connection_timeouts.h"
#include "online/connection_manager/connection_data_send.h"
#include "online/connection_manager/connection_manager.h"
// The endpoint-list job and its candidate attempts.
#include "online/connection_manager/endpoint_list_job.h"
#include "online/connection_manager/candidate_attempts.h"
// Endpoint records and the records call; call starters and the call expiry job.
#include "online/connection_manager/endpoint_records.h"
#include "online/connection_manager/call_starters.h"
// Stream port bindings and the probe sender.
#include "online/connection_manager/stream_port_bindings.h"
// The addressed endpoint.
#include "online/connection_manager/addressed_endpoints.h"
// The address probe service and its probed-peer list.
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probed_peers.h"
#include "online/connection_manager/probe_service.h"
#include "online/connection_manager/address_selection.h"
#include "online/connection_manager/qos_lookup_job.h"
// Secure-address resolution and the QoS lookup's start; the probe service's control datagrams and
// its retry and records call jobs.
#include "online/connection_manager/secure_addresses.h"
#include "online/connection_manager/control_datagrams.h"
#include "online/connection_manager/probe_call_jobs.h"
// The transport connection's own queries, the stream's receive side and the connection's packet
// handling.
#include "online/connection_manager/connection_queries.h"
#include "online/connection_manager/stream_demultiplexing.h"
#include "online/connection_manager/connection_packet_handling.h"
#include "online/connection_manager/transport_object_teardown.h"
// The manager's datagram intake, packet dispatch and packet send; its update pass.
#include "online/connection_manager/packet_dispatch.h"
#include "online/connection_manager/manager_update.h"
// The endpoint-list job and its candidate attempts.
// Endpoint records and the records call; call starters and the call expiry job.
// The address probe service and its probed-peer list.
// The service host and its users, the platform hooks object, the network thread and its pump.
#include "online/connection_manager/platform_hooks.h"
#include "online/connection_manager/service_host.h"
#include "online/connection_manager/network_thread.h"
#include "online/connection_manager/local_addresses.h"
#include "online/connection_manager/host_forwarding.h"
#include "online/connection_manager/stream_connection_lookup.h"
// Stream address operations: the peer stream byte, Unconnected packets and raw datagrams handed
// over; the datagram port.
#include "online/connection_manager/stream_addresses.h"
#include "online/connection_manager/datagram_ports.h"
// The service host and its users, the platform hooks object, the network thread and its pump.
// The manager's datagram intake, packet dispatch and packet send; its update pass.
// Stream address operations: the peer stream byte, Unconnected packets and raw datagrams handed
// over; the datagram port.
// The local addresses and ports.
// The endpoint-list job's lookup of a call target, its request and its finish.
#include "online/connection_manager/endpoint_list_lookup.h"
// The global address registry's uses: a released port's addresses withdrawn, the default local
// address of an object.
#include "online/connection_manager/registry_addresses.h"
// The manager's network-host operations, its address-mapping member and the mapping operations.
#include "online/connection_manager/host_address_mapping.h"
// The managed transfer: a request buffer posted to a web address through the shared HTTP
// client, its reply appended to a reply buffer.
#include "online/connection_manager/managed_transfers.h"
