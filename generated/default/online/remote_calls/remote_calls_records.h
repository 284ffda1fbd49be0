// The remote-call service's records (online framework subsystem 54), one header per topic.
#pragma once

// The framework root.
#include "online/remote_calls/remote_calls_root_records.h"
// The protocol registry's built-in server protocol.
#include "online/remote_calls/remote_calls_protocol_records.h"
// The thirty-method service's request endpoint.
#include "online/remote_calls/remote_calls_request_records.h"
// The per-instance object-registry variable.
#include "online/remote_calls/remote_calls_registry_records.h"

// The named list and the keyed named map.
#include "online/remote_calls/remote_calls_named_records.h"

// The service client.
#include "online/remote_calls/remote_calls_service_client_records.h"

// The server-session login's link between the session's call and the service client's login.
#include "online/remote_calls/remote_calls_session_login_records.h"
#include "online/remote_calls/session/session_records.h"
#include "online/remote_calls/web_requests/web_request_records.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/peer_links/peer_link_records.h"
#include "online/remote_calls/endpoint_links/endpoint_link_records.h"
#include "online/remote_calls/title_servers/title_server_records.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/remote_calls/client_tasks/client_task_records.h"
#include "online/remote_calls/client_tasks/exchange_task_records.h"
#include "online/remote_calls/fixed_account/fixed_account_records.h"
