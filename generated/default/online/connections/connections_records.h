// The connections layer's records, one header per topic.
#pragma once
// The framework core and the job scheduler's members.
#include "online/connections/core/connections_core_records.h"

// The call context.
#include "online/connections/calls/connections_call_records.h"

// The owning object list and the state holder.
#include "online/connections/framework_objects/connections_list_records.h"

// The small framework objects.
#include "online/connections/framework_objects/connections_small_records.h"
// The HTTP request and the response its caller receives.
#include "online/connections/http/connections_http_records.h"
// The call jobs, reply records and the results of call completion.
#include "online/connections/calls/connections_jobs_records.h"
// The transport packet's wire vocabulary and the outgoing packet group.
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/stream_tables/connections_window_records.h"
// The network host base part, the port handler and its holder.
#include "online/connections/network_host/connections_host_records.h"
// The lifecycle service object.
#include "online/connections/service_objects/connections_service_object_records.h"
// The default address registry.
#include "online/connections/service_objects/connections_address_registry_records.h"
