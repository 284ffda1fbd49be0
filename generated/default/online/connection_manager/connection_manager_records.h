// The records of the connection manager (online framework subsystem 50) as they lie in guest memory,
// one header per topic.
#pragma once
// The option set and its option records. (The endpoint address record is the shared objects'
// EndpointAddressRecord, shared_objects/network/shared_objects_address_records.h.)
#include "online/connection_manager/texts/option_set_records.h"

#include "online/connection_manager/framework/connection_manager_root_records.h"
#include "online/connection_manager/texts/connection_manager_string_records.h"
#include "online/connection_manager/transport_connection_records.h"
// Address groups, endpoint records and the locked address list.
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
// The hash result cache and the repeated hashing job.
#include "online/connection_manager/hashing/hash_cache_records.h"
// The probe sender.
#include "online/connection_manager/streams/stream_port_binding_records.h"
// The connection manager, its PortSockets and its SharedSocket member.
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job_records.h"
// The address probe service, its probed-peer list and the objects it talks to.
#include "online/connection_manager/probe_service/probe_service_records.h"
// The service host, its users and the platform hooks object.
#include "online/connection_manager/service_host/service_host_records.h"
// The secure-address resolver and the QoS lookup job; the retry and records call jobs.
#include "online/connection_manager/secure_addresses/secure_address_records.h"
#include "online/connection_manager/probe_service/probe_call_job_records.h"
// The datagram port.
#include "online/connection_manager/streams/datagram_port_records.h"
#include "online/connection_manager/manager/host_address_mapping_records.h"
