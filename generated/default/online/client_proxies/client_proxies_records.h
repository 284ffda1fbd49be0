// The records of the protocol data types and client proxies (online framework subsystem 52) as they lie in guest memory,
// one header per topic.
#pragma once
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/jobs/client_proxies_job_records.h"
#include "online/client_proxies/facilities/client_proxies_station_records.h"
#include "online/client_proxies/prototypes/client_proxies_registry_records.h"
#include "online/client_proxies/small_protocols/client_proxies_small_protocol_records.h"
#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
